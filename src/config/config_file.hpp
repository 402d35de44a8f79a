// TB-PLOT.CFG on disk: finding it, loading it, and storing it without ever
// leaving a half-written file behind.
#pragma once
#include <optional>
#include <string>

#include "config/config_reader.hpp"
#include "config/plotter_table.hpp"

namespace tb {

// The name every program looks for, in the current directory, then along PATH.
inline constexpr const char kConfigFileName[] = "tb-plot.cfg";

// The PATH search for tb-plot.cfg: the name that opened for reading, if any.
std::optional<std::string> locate_config_file();

// tb-vaze: the whole table. tb-plot: the entry of plotter N. The search
// ends with the installation's default table.
LoadResult load_plotter_table(PlotterTable& table);
EntryLoad load_plotter_entry(int n, PlotterEntry& entry);

struct StoreResult {
    bool ok = true;
    std::string error;  // when !ok: the line to show, ending in "\n"
};

// The file that tb-rude edits: it remembers where TB-PLOT.CFG was found (as
// an absolute path) so that the table is written back there, and what it
// held when it was read, so that a store never writes away what another
// program stored meanwhile.
class ConfigFile {
public:
    explicit ConfigFile(std::string path, std::string contents = {});

    const std::string& path() const { return path_; }

    LoadResult load(PlotterTable& table) const;

    // Writes TABLE to a temporary file in the same directory, syncs it and
    // renames it over the file, so the file holds either the old table or the
    // new one. A symbolic link is kept and its target replaced; the file's
    // permission bits are kept. Fails, changing nothing, when an entry's name
    // cannot be stored (valid_config_name), when the file no longer holds
    // what it held when read (another program stored into it; the check and
    // the rename are made under an advisory lock on the file's directory
    // where it can be read, so two stores cannot both pass it), or when the
    // write fails.
    StoreResult store(const PlotterTable& table);

private:
    std::string path_;
    std::string contents_;  // what the file held when read or last stored
};

// tb-rude start-up: locate and load a table of the user's own (not the
// installation's default). FILE is set when the status is Loaded.
LoadResult open_for_update(PlotterTable& table, std::optional<ConfigFile>& file);

// tb-rude, when no file was found: creates tb-plot.cfg in the current
// directory holding one screen plotter ("1\n0 -1 0\n"), and on success sets
// TABLE to that table and FILE to the new file. An existing file of that name
// is never overwritten.
StoreResult create_default(PlotterTable& table, std::optional<ConfigFile>& file);

}  // namespace tb
