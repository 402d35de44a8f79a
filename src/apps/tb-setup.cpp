// tb-setup: installs TB-PLOT from the distribution directory (TB_DIST, else
// the directory tb-setup lies in) into a directory that the user names.
#include <sys/stat.h>

#include <cstdlib>

#include "setup/installer.hpp"

int main() {
    tb::SetupIo io;
    io.env = [](const char* name) { return static_cast<const char*>(std::getenv(name)); };
    io.umask_bits = ::umask(0);
    ::umask(io.umask_bits);
    return tb::run_setup(io, tb::distribution_directory(io.env));
}
