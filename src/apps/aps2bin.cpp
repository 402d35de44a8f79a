// aps2bin NAME: converts the APS transfer text NAME back into the DAD plot
// file NAME.dad.
#include <cstdio>
#include <string>
#include <vector>

#include "aps/programs.hpp"
#include "common/program_info.hpp"

constexpr tb::ProgramInfo kInfo{"aps2bin", R"(Usage: aps2bin NAME

Converts the APS transfer text NAME (NAME.aps when NAME has no extension)
back into the DAD plot file NAME.dad, with an empty spool header in front
when the records have none.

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
        tb::named_file_exists(kInfo, name, {tb::aps::has_extension(name) ? name : name + ".aps"});
    }
    return tb::aps::run_aps2bin(args, stdout);
}
