// tb-plot's messages: shown on a cleared text screen, then a key is waited
// for; fatal ones end the run with their exit status.
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace tb {
class Console;
}

namespace tb::engine {

// The two forms of the key prompt.
inline constexpr std::string_view kPromptNumbered = "Press any key to continue ...\n";
inline constexpr std::string_view kPromptFile = "Press any key to continue...\n\n";

// Clears the text screen, writes the lines and waits for a key.
void show_message(Console& console, const std::vector<std::string>& lines);

// show_message, then ends the run with the status (throws ExitRequest).
[[noreturn]] void fail(Console& console, const std::vector<std::string>& lines, int status);

// The numbered messages of the start-up.
enum class Message {
    ConfigNotFound = 1,   // ends the run, status 2
    PlotterNotInTable = 2,  // the plot continues with plotter 1
    PlotFileCorrupt = 3,  // ends the run, status 2
    LibraryNotOpened = 4, // ends the run, status 2
    ShadingMemory = 5,    // ends the run, status 2
};

std::vector<std::string> message_lines(Message m);

// Shows a numbered message; those that end the run do so.
void report(Console& console, Message m);

}  // namespace tb::engine
