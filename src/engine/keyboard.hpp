// The keyboard check between records: Escape interrupts the plot.
#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace tb::engine {

struct Engine;

// When the keyboard is looked at between records: after the first record,
// then every kRecords records or kInterval, whichever comes first (the clock
// read every kClockEvery records), so that a keyboard on a terminal costs
// the interpreter little and Escape still stops a plot at once.
class KeyPolling {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr uint32_t kRecords = 1024;
    static constexpr uint32_t kClockEvery = 32;
    static constexpr auto kInterval = std::chrono::milliseconds(20);

    // True when this record is to be followed by a look at the keyboard.
    bool due() {
        if (++since_ >= kRecords || !started_) return restart();
        if (since_ % kClockEvery != 0) return false;
        return Clock::now() - last_ >= kInterval ? restart() : false;
    }

private:
    bool restart() {
        started_ = true;
        since_ = 0;
        last_ = Clock::now();
        return true;
    }
    bool started_ = false;
    uint32_t since_ = 0;
    Clock::time_point last_{};
};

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
