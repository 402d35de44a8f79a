/*
 * Shows messages on the text screen and ends the run for the fatal ones. report takes the text
 * from message_lines and hands it either to show_message, which returns after a key, or to fail,
 * which throws ExitRequest with the status.
 */
#include "engine/messages.hpp"

#include "common/exit_request.hpp"
#include "platform/console.hpp"

namespace tb::engine {

void show_message(Console& console, const std::vector<std::string>& lines) {
    console.clear_text_screen();
    for (const std::string& l : lines) console.write(l);
    console.wait_key();
}

void fail(Console& console, const std::vector<std::string>& lines, int status) {
    show_message(console, lines);
    // Thrown only after the key, so the text has stayed on the screen until then.
    throw ExitRequest{status};
}

std::vector<std::string> message_lines(Message m) {
    std::string prompt(kPromptNumbered);
    switch (m) {
        case Message::ConfigNotFound: return {"Configuration file not found.\n", "Plot aborted.\n\n", prompt};
        case Message::PlotterNotInTable:
            return {"Requested plotter not in system table.\n", "Default device (plotter 1) selected.\n\n", prompt};
        case Message::PlotFileCorrupt: return {"Plotfile corrupt or invalid.\n", "Plot aborted.\n\n", prompt};
        case Message::LibraryNotOpened:
            return {"Failed to open specified library file.\n", "Plot aborted.\n\n", prompt};
        case Message::ShadingMemory: return {"Memory allocation failure for shading\n", "Plot aborted.\n\n", prompt};
    }
    // Reached only by a value outside the enumeration, as each case above returns.
    return {};
}

void report(Console& console, Message m) {
    if (m == Message::PlotterNotInTable)
        show_message(console, message_lines(m));
    else
        fail(console, message_lines(m), 2);
}

}  // namespace tb::engine
