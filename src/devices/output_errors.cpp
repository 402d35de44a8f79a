/*
 * Turns a failed open, a failed write or a timed-out read on a plotter port into console lines and
 * an ExitRequest with status 2. For open and write failures that come with a port, its target or
 * error text goes to the plot's outputs before the console lines. The style decides whether the
 * screen is cleared and a key awaited; the timeout box does both regardless.
 */
#include "devices/output_errors.hpp"

#include "common/exit_request.hpp"
#include "devices/port.hpp"
#include "platform/console.hpp"

namespace tb {

namespace {
constexpr const char* kPressKey = "Press any key to continue....\n";

// Beside the box, on standard error: the port's path and the system's reason.
void name_the_port(const OutputPort& port, const char* what) {
    // A port without outputs gets no diagnostic line; the console box still appears.
    PlotOutputs* out = port.outputs();
    if (!out) return;
    const std::string& why = port.error();
    // A destination in one of the named forms: "tb-plot: TB_COM1 serial:...: why".
    if (port.names_destination() && !why.empty()) {
        out->say("tb-plot: " + why);
        return;
    }
    // An empty error is replaced by the port's target, so the line still says which destination
    // failed.
    out->say(std::string("tb-plot: ") + what + " " + (why.empty() ? port.target() : why));
}
}  // namespace

void output_error_box(Console& console, OutputPort& port, ErrorBoxStyle style) {
    const bool interactive = style == ErrorBoxStyle::ClearAndKey;
    if (interactive) console.clear_text_screen();
    name_the_port(port, port.device_missing() ? "cannot open" : "cannot write");
    console.write("Error writing to output device\n");
    console.write("Plot aborted\n");
    console.write("Check device is online and has paper\n");
    console.write("loaded then replot\n");
    if (interactive) {
        console.write("\n");
        console.write(kPressKey);
    }
    // The port is given up before the key wait, so it is not held while the box waits for the
    // user.
    port.abandon_port();
    if (interactive) console.wait_key();
    throw ExitRequest{2};
}

void open_failure_box(Console& console, OutputPort& port, ErrorBoxStyle style) {
    name_the_port(port, "cannot open");
    // This overload ends in a throw, which keeps the noreturn promise here.
    open_failure_box(console, style);
}

void open_failure_box(Console& console, ErrorBoxStyle style) {
    const bool interactive = style == ErrorBoxStyle::ClearAndKey;
    if (interactive) console.clear_text_screen();
    console.write("Failed to open output data file\n");
    console.write("Plot aborted\n");
    if (interactive) {
        console.write(kPressKey);
        console.wait_key();
    }
    throw ExitRequest{2};
}

void read_timeout_box(Console& console, OutputPort& port) {
    console.clear_text_screen();
    console.write("\n\nPlotter Timed out on read operation\n");
    console.write("Check plotter is connected and online\n");
    console.write("then re-submit plot\n\n");
    console.write(kPressKey);
    console.wait_key();
    port.abandon_port();
    throw ExitRequest{2};
}

}  // namespace tb
