// tb-setup: installs TB-PLOT from the distribution directory (TB_DIST, else
// the directory tb-setup lies in) into a directory that the user names.
#include <sys/stat.h>

#include <cstdlib>

#include "common/program_info.hpp"
#include "setup/installer.hpp"

// Gathers what the installer needs from the process, namely its environment and its file mode
// mask, into a SetupIo and leaves the questions and the copying to run_setup.
constexpr tb::ProgramInfo kInfo{"tb-setup", R"(Usage: tb-setup

Installs TB-PLOT from a distribution directory into a directory that it
asks for (drive letter and directory name), then asks for the host
release, a LAN installation and the character set. Answers are read as
words from standard input, so they may be piped:
  printf 'c TB-PLOT y y n n n\n' | tb-setup

Settings: TB_DIST (the distribution directory; default: the directory
tb-setup lies in, with the data files of ../share/tb-plot beside it
where it lacks them), TB_DRIVE_X (the directory that drive letter X stands
for; default: HOME), HOME (see tb-setup(1)).

Exit status: 0 installed, or the creation of the directory declined;
1 the answers ran out, or the directory cannot be created; 2 an argument
given.
)"};

int main(int argc, char** argv) {
    const tb::ProgramArgs cl = tb::read_command_line(argc, argv, kInfo);
    if (cl.exit_status) return *cl.exit_status;
    if (cl.args.size() > 1) return tb::refuse_operands(kInfo, "it asks its questions on standard input.");
    tb::SetupIo io;
    // Gives null for a variable that is not set, so users of env must allow for that.
    io.env = [](const char* name) { return static_cast<const char*>(std::getenv(name)); };
    // The mask can only be read by setting it: with a mask of 022 this call returns 022 and leaves
    // 0, and the next call puts 022 back. Create no file between the two.
    io.umask_bits = ::umask(0);
    ::umask(io.umask_bits);
    return tb::run_setup(io, tb::distribution_directory(io.env), tb::distribution_data_directory(io.env));
}
