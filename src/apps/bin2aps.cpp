// bin2aps NAME: converts the DAD plot file NAME into the APS transfer text
// NAME.aps.
#include <cstdio>
#include <string>
#include <vector>

#include "aps/programs.hpp"
#include "common/program_info.hpp"

constexpr tb::ProgramInfo kInfo{"bin2aps", R"(Usage: bin2aps NAME

Converts the DAD plot file NAME (NAME.dad when NAME has no extension) into
the APS transfer text NAME.aps: printable characters, 72 to a line, CR LF.
aps2bin turns it back; tb-plot plots it directly.

Settings: none.

Exit status: 0 converted; 1 no name given; 2 an unknown option, the input
missing or unreadable, or the output cannot be written.
)"};

int main(int argc, char** argv) {
    const tb::ProgramArgs cl = tb::read_command_line(argc, argv, kInfo);
    if (cl.exit_status) return *cl.exit_status;
    const std::vector<std::string>& args = cl.args;
    // A missing input is also said the usual way; the conversion then
    // gives its own message and status.
    if (args.size() > 1) {
        const std::string& name = args[1];
        tb::named_file_exists(kInfo, name, {tb::aps::has_extension(name) ? name : name + ".dad"});
    }
    return tb::aps::run_bin2aps(args, stdout);
}
