// Why a data file of the rendering services could not be loaded: the lines
// to show and the exit status with which the run ends.
#pragma once
#include <string>
#include <vector>

namespace tb::render {

struct LoadFailure {
    std::vector<std::string> lines;
    int status = 0;
};

}  // namespace tb::render
