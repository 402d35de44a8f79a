// What the installer copies, in order, for the user's three choices.
#pragma once
#include <string>
#include <vector>

namespace tb {

struct InstallChoices {
    bool later_host = false;     // host release 8.8.2 or later: the later library
    bool lan_server = false;     // a LAN fileserver: each workstation makes its own TB-PLOT.CFG
    bool national_font = false;  // the Danish/Norwegian character set
};

struct PlanEntry {
    std::string source;        // a name in the distribution directory, or STEM.* for a group
    std::string installed_as;  // the name in the target; empty: the source's own name
    bool required = true;      // the system cannot run without it
    bool keep_existing = false;  // an existing file of that name in the target stays
};

std::vector<PlanEntry> install_plan(const InstallChoices& choices);

// True when ENTRY stands for a group of files (STEM.*).
bool is_group(const PlanEntry& entry);

// Regular files of DIRECTORY that the group STEM.* takes: STEM itself and every
// STEM.EXT, sorted by name.
std::vector<std::string> group_members(const std::string& directory, const std::string& pattern);

}  // namespace tb
