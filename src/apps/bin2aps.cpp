// bin2aps NAME: converts the DAD plot file NAME into the APS transfer text
// NAME.aps.
#include <cstdio>
#include <string>
#include <vector>

#include "aps/programs.hpp"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
    return tb::aps::run_bin2aps(args, stdout);
}
