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
};

}  // namespace tb
