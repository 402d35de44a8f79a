// The one error of the data builders: a message naming the file and line.
#pragma once
#include <string>

namespace tb::fontbuild {

struct BuildError {
    std::string message;
};

}  // namespace tb::fontbuild
