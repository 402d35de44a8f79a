// The keyboard check between records: Escape interrupts the plot.
#pragma once
#include <string>
#include <string_view>

namespace tb::engine {

struct Engine;

// Called after every record. True when the plot is to be aborted: Escape on
// a screen device, or Escape answered by Escape in the box on any other
// device. Other keys are dropped.
bool keyboard_check(Engine& e);

// The three boxes, in code page 437 (each line 50 characters and a line feed).
std::string interrupted_box();
std::string aborted_box();
std::string continuing_box();

// Code page 437 bytes as the UTF-8 a terminal or a log shows.
std::string cp437_text(std::string_view bytes);

}  // namespace tb::engine
