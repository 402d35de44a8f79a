// How a serial line is driven: speed, character size, parity and the way
// the plotter paces the host.
#pragma once

namespace tb {

enum class SerialFlow {
    XonXoff,  // XON/XOFF from the plotter, handled in this program
    RtsCts,   // the kernel's hardware flow control on RTS/CTS
    DtrDsr,   // output held while the plotter's DSR is low
    None,     // sent unpaced
};
enum class SerialParity { None, Even, Odd };

struct LineSettings {
    int baud = 9600;
    int bits = 8;
    SerialParity parity = SerialParity::None;
    SerialFlow flow = SerialFlow::XonXoff;
    // The line's pace in bytes a second; 0: what the baud rate, size and
    // parity give (a test sets its own).
    double bytes_per_second = 0;

    double pace() const {
        if (bytes_per_second > 0) return bytes_per_second;
        const int bits_per_byte = 1 + bits + (parity == SerialParity::None ? 0 : 1) + 1;
        return static_cast<double>(baud) / bits_per_byte;
    }
};

}  // namespace tb
