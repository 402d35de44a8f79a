/*
 * Turns the user's choices into an ordered copy list, and expands the group entries in it against
 * a directory. The list depends on the choices alone; the disk is read only when a group is
 * expanded. Entries that is_group accepts have the pattern form group_members expects.
 */
#include "setup/install_plan.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace tb {

std::vector<PlanEntry> install_plan(const InstallChoices& choices) {
    std::vector<PlanEntry> plan = {
        {"tb-plot", "", true, false},
        {"tb-rude", "", true, false},
        {"tb-vaze", "", true, false},
        {"hostlink", "", true, false},
        // The command-line tools, device configuration examples and the
        // demonstration plot: the system runs without them.
        {"tb-export", "", false, false},
        {"zavi2dad", "", false, false},
        {"dadtool", "", false, false},
        {"tb-prpl.*", "", false, false},
        {"tb-hpgl.exa", "", false, false},
        {"tb-doc.exa", "", false, false},
        {"calcomp.*", "", false, false},
        {"longaxis.cfg", "", false, false},
        {"tb-plot.dat", "", true, false},
        {"demoplot.tbx", "", false, false},
    };
    // Exactly one font entry is added, and either way it is installed as tb-plot.fnt.
    if (choices.national_font) {
        plan.push_back({"tb-plot.nor", "tb-plot.fnt", true, false});
    } else {
        plan.push_back({"tb-plot.fnt", "", true, false});
    }
    // The plotter table: a configured one in the target is kept.
    if (!choices.lan_server) plan.push_back({"tb-plot.cfg", "", false, true});
    if (choices.later_host) {
        plan.push_back({"tb-plot.882", "tb-plot.lib", true, false});
    } else {
        plan.push_back({"tb-plot.lib", "", true, false});
    }
    return plan;
}

bool is_group(const PlanEntry& entry) {
    return entry.source.size() >= 2 && entry.source.compare(entry.source.size() - 2, 2, ".*") == 0;
}

std::vector<std::string> group_members(const std::string& directory, const std::string& pattern) {
    // The last two characters are cut unchecked, so the pattern must end in ".*": "calcomp.*"
    // gives "calcomp".
    const std::string stem = pattern.substr(0, pattern.size() - 2);
    std::vector<std::string> names;
    std::error_code ec;
    // An unreadable directory gives an empty list; an error midway ends the loop with the names
    // found so far.
    for (std::filesystem::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // The dot is compared too: "calcomp.cfg" belongs to "calcomp", "calcomp2.cfg" does not.
        if (name != stem && name.compare(0, stem.size() + 1, stem + ".") != 0) continue;
        std::error_code type_ec;
        // A separate error code keeps one failed type check from ending the whole scan.
        if (!it->is_regular_file(type_ec)) continue;
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace tb
