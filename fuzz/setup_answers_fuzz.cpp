// Arbitrary bytes as the answers to tb-setup: drive, directory, whether to
// create it, the file variants, overwriting. The drives all stand for one
// scratch directory, emptied before every run, and the distribution
// directory holds a small copy of every file the plan may name.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz_scratch.hpp"
#include "setup/installer.hpp"

namespace {

std::string scratch_file(const char* name) { return tb::fuzz::scratch_path() + "/" + name; }

void make_disk() {
    tb::fuzz::fresh_directory("disk");
    for (const char* name : {"tb-plot", "tb-rude", "tb-vaze", "hostlink", "bin2aps", "tb-prpl.cfg", "tb-prpl.exa",
                             "tb-hpgl.exa", "calcomp.exa", "longaxis.cfg", "tb-plot.dat", "demoplot.tbx",
                             "tb-plot.fnt", "tb-plot.nor", "tb-plot.cfg", "tb-plot.lib", "tb-plot.882",
                             "tb-prplx.cfg", "calcomp"})
        tb::fuzz::write_text(std::string("disk/") + name, std::string("data of ") + name + "\n");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (tb::fuzz::enter_scratch_directory("setup")) make_disk();
    tb::fuzz::fresh_directory("drive");
    tb::fuzz::fresh_directory("home");
    const std::string drive = scratch_file("drive"), home = scratch_file("home");

    std::FILE* in = ::fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (size == 0) in = std::fopen("/dev/null", "rb");
    std::FILE* out = std::fopen("/dev/null", "wb");
    if (!in || !out) std::abort();
    tb::SetupIo io;
    io.in = in;
    io.out = out;
    io.env = [&](const char* name) -> const char* {
        if (std::strncmp(name, "TB_DRIVE_", 9) == 0) return drive.c_str();
        if (std::strcmp(name, "HOME") == 0) return home.c_str();
        return nullptr;
    };
    const int status = tb::run_setup(io, scratch_file("disk"));
    std::fclose(in);
    std::fclose(out);
    if (status < 0 || status > 2) std::abort();
    return 0;
}
