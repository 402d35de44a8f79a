// tb-setup: the installation dialogue. It asks for the drive and directory,
// creates the directory when the user agrees, asks which file variants to
// install, copies the programs and data files from the distribution directory
// and ends with instructions.
#pragma once
#include <sys/types.h>

#include <cstdio>
#include <string>

#include "setup/install_plan.hpp"
#include "setup/target_path.hpp"

namespace tb {

struct SetupIo {
    std::FILE* in = stdin;
    std::FILE* out = stdout;
    EnvLookup env;
    mode_t umask_bits = 022;
};

// The distribution directory: the setting TB_DIST, else the directory that
// holds the running program.
std::string distribution_directory(const EnvLookup& env);

// The installed data directory to copy data files from when the
// distribution directory lacks them (an installation under a prefix keeps
// its programs in bin and its data in share/tb-plot); empty with TB_DIST set.
std::string distribution_data_directory(const EnvLookup& env);

// Runs the whole dialogue; returns the exit status. A file missing from
// SOURCE_DIRECTORY is taken from DATA_DIRECTORY when that is not empty.
int run_setup(SetupIo& io, const std::string& source_directory, const std::string& data_directory = {});

}  // namespace tb
