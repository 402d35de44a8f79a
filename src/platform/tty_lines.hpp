// The calls a serial port makes on a tty's settings and modem lines, behind
// one small interface, so that a test can see the flags and play the lines
// that a pseudo-terminal does not have.
#pragma once
#include <termios.h>

namespace tb {

class TtyLines {
public:
    virtual ~TtyLines() = default;
    // As tcgetattr / tcsetattr: 0 or -1 with errno.
    virtual int get_settings(int fd, termios& settings) = 0;
    virtual int set_settings(int fd, int when, const termios& settings) = 0;
    // The modem lines (TIOCM_* bits) as TIOCMGET; -1 where the tty has none.
    virtual int modem_lines(int fd, int& lines) = 0;
    // Raises the given output lines (TIOCM_DTR, TIOCM_RTS); -1 where it cannot.
    virtual int raise_lines(int fd, int lines) = 0;
};

// The system's own calls.
TtyLines& system_tty_lines();

}  // namespace tb
