// The fatal boxes that the plotter drivers show when their port fails. Each
// prints its lines, closes the port where the driver does, and ends the
// program with exit status 2 by throwing ExitRequest.
#pragma once

namespace tb {

class Console;
class OutputPort;

enum class ErrorBoxStyle {
    Plain,       // printed where the cursor is, no key wait
    ClearAndKey  // screen cleared first, "Press any key" wait at the end
};

// write_port or close_port failed: "Error writing to output device" ...; the
// port is abandoned (its file dropped, the previous one left as it was) and
// its path and the reason go to the plot's diagnostics.
[[noreturn]] void output_error_box(Console& console, OutputPort& port, ErrorBoxStyle style);

// open_port failed: "Failed to open output data file" ... The overload with
// the port names its path and the reason in the plot's diagnostics.
[[noreturn]] void open_failure_box(Console& console, ErrorBoxStyle style);
[[noreturn]] void open_failure_box(Console& console, OutputPort& port, ErrorBoxStyle style);

// A read-back answer did not come in time. The serial line is given back.
[[noreturn]] void read_timeout_box(Console& console, OutputPort& port);

}  // namespace tb
