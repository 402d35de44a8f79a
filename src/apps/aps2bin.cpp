// aps2bin NAME: converts the APS transfer text NAME back into the DAD plot
// file NAME.dad.
#include <cstdio>
#include <string>
#include <vector>

#include "aps/programs.hpp"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
    return tb::aps::run_aps2bin(args, stdout);
}
