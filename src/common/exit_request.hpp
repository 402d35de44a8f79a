// A fatal condition ends a program with an exit status by unwinding to main(),
// so that destructors give back the terminal, the serial port and the screen.
#pragma once
#include <stdexcept>

namespace tb {

struct ExitRequest {
    int status;
};

// Thrown where an operation cannot go on; the message is for the user.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace tb
