/*
 * Passes each call straight to termios or ioctl on the descriptor, so results and errno reach the
 * caller unchanged.
 */
#include "platform/tty_lines.hpp"

#include <sys/ioctl.h>

namespace tb {

namespace {

class SystemTtyLines : public TtyLines {
public:
    int get_settings(int fd, termios& settings) override { return tcgetattr(fd, &settings); }
    int set_settings(int fd, int when, const termios& settings) override { return tcsetattr(fd, when, &settings); }
    int modem_lines(int fd, int& lines) override { return ioctl(fd, TIOCMGET, &lines); }
    // TIOCMBIS sets just the bits given; the other modem lines keep their state.
    int raise_lines(int fd, int lines) override { return ioctl(fd, TIOCMBIS, &lines); }
};

}  // namespace

TtyLines& system_tty_lines() {
    static SystemTtyLines lines;  // stateless
    return lines;
}

}  // namespace tb
