#include "config/config_file.hpp"

#include <algorithm>
#include <cstdlib>
#include <cerrno>
#include <memory>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/file_handle.hpp"
#include "common/path_search.hpp"
#include "common/regular_file.hpp"
#include "common/replacement_file.hpp"
#include "common/write_all.hpp"

namespace tb {

namespace fs = std::filesystem;

namespace {

std::string store_error(const std::string& path, int err) {
    return "Failed to store TB-PLOT.CFG in " + path + ": " + std::strerror(err) + "\n";
}

// The whole of F into TEXT; false with errno set on a read error.
bool read_stream(std::FILE* f, std::string& text) {
    text.clear();
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    if (std::ferror(f)) {
        if (errno == 0) errno = EIO;
        return false;
    }
    return true;
}

bool read_contents(const std::string& path, std::string& text) {
    FilePtr f(fopen_regular_file(path, "r"));
    return f && read_stream(f.get(), text);
}

// Gives the message for the first entry that cannot be stored, or nothing when all can. Names that
// mean "no file" pass, since render_plotter_table leaves them out. A name such as "my plot" is
// refused: the reader takes one token and would read back "my".
std::optional<std::string> unstorable_entry(const PlotterTable& table) {
    int count = std::clamp<int>(table.count, 0, kMaxPlotters);
    for (int i = 0; i < count; ++i) {
        const std::string& name = table.entries[static_cast<std::size_t>(i)].config_name;
        if (!names_no_config(name) && !valid_config_name(name))
            return "Plotter " + std::to_string(i + 1) +
                   ": the device configuration file name must be one word of at most 63 characters.\n";
    }
    return std::nullopt;
}

// The first candidate of the data search that exists is the table: opened
// when it is a regular file, else refused (REFUSED set) rather than skipped
// or waited on, so the user learns why it is not used.
FilePtr open_table(std::string& found, std::string& refused, bool with_installed_default = true) {
    const std::string data_dir =
        with_installed_default ? installed_data_directory(running_program()) : std::string();
    for (const auto& candidate : data_search_candidates(kConfigFileName, std::getenv("PATH"), data_dir)) {
        std::string why;
        FilePtr f(fopen_regular_file(candidate, "r", &why));
        if (!f && errno == ENOENT) continue;
        found = candidate;
        if (!f) refused = "TB-PLOT.CFG cannot be read from " + candidate + ": " + why + ".\n";
        return f;
    }
    return nullptr;
}

}  // namespace

std::optional<std::string> locate_config_file() {
    std::string found, refused;
    if (!open_table(found, refused)) return std::nullopt;
    return found;
}

LoadResult load_plotter_table(PlotterTable& table) {
    std::string found, refused;
    FilePtr f = open_table(found, refused);
    if (!refused.empty()) return LoadResult{LoadStatus::Invalid, found, {}, refused};
    if (!f) return LoadResult{LoadStatus::NotFound, {}, {}, {}};
    LoadResult r = read_plotter_table(f.get(), table);
    r.path = found;
    return r;
}

EntryLoad load_plotter_entry(int n, PlotterEntry& entry) {
    std::string found, refused;
    FilePtr f = open_table(found, refused);
    if (!refused.empty()) return EntryLoad{EntryStatus::Invalid, found, {}, refused};
    if (!f) return EntryLoad{EntryStatus::NotFound, {}, {}, {}};
    EntryLoad r = read_plotter_entry(f.get(), n, entry);
    r.path = found;
    return r;
}

ConfigFile::ConfigFile(std::string path, std::string contents) : contents_(std::move(contents)) {
    std::error_code ec;
    fs::path abs = fs::absolute(path, ec);
    path_ = ec ? std::move(path) : abs.lexically_normal().string();
}

LoadResult ConfigFile::load(PlotterTable& table) const {
    FilePtr f(std::fopen(path_.c_str(), "r"));
    if (!f) return LoadResult{LoadStatus::NotFound, path_, {}, {}};
    LoadResult r = read_plotter_table(f.get(), table);
    r.path = path_;
    return r;
}

StoreResult ConfigFile::store(const PlotterTable& table) {
    if (auto why = unstorable_entry(table)) return StoreResult{false, *why};
    // Stores into one directory wait for each other from the look at the
    // file until the new one is in place (a directory that cannot be read
    // cannot be locked: the look alone is made there).
    const fs::path dir = fs::path(path_).parent_path();
    Fd lock(::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (lock.get() >= 0 && ::flock(lock.get(), LOCK_EX) != 0 && errno != ENOLCK)
        return StoreResult{false, store_error(path_, errno)};
    std::string now;
    if (!read_contents(path_, now)) return StoreResult{false, store_error(path_, errno)};
    if (now != contents_)
        return StoreResult{false, "TB-PLOT.CFG in " + path_ + " was changed by another program since it was read.\n"};
    // Written beside the file and renamed over it (a link followed, the mode
    // kept): the old table stays whole until the new one is.
    const std::string text = render_plotter_table(table);
    ReplacementFile file;
    if (!file.create(path_, kept_file_mode(path_)) || !write_all(file.fd(), text))
        return StoreResult{false, store_error(path_, errno)};
    const int fd = file.commit();
    if (fd < 0 || ::close(fd) != 0) return StoreResult{false, store_error(path_, errno)};
    contents_ = text;
    return StoreResult{};
}

LoadResult open_for_update(PlotterTable& table, std::optional<ConfigFile>& file) {
    // The installation's default table is no user's to edit: without a
    // table of one's own, a new one is offered in the current directory.
    std::string found, refused, contents;
    FilePtr f = open_table(found, refused, false);
    if (!refused.empty()) return LoadResult{LoadStatus::Invalid, found, {}, refused};
    if (!f) return LoadResult{LoadStatus::NotFound, {}, {}, {}};
    // The table is taken from the very bytes a store compares with.
    if (!read_stream(f.get(), contents))
        return LoadResult{LoadStatus::Invalid, found, {}, "TB-PLOT.CFG cannot be read from " + found + ": " +
                                                             std::strerror(errno) + ".\n"};
    LoadResult r = parse_plotter_table(contents, table);
    r.path = found;
    if (r.status == LoadStatus::Loaded) file.emplace(found, std::move(contents));
    return r;
}

StoreResult create_default(PlotterTable& table, std::optional<ConfigFile>& file) {
    PlotterTable fresh = default_plotter_table();
    const std::string text = render_plotter_table(fresh);
    ConfigFile created(kConfigFileName);
    // Written unnamed and given its name only when complete, and only where
    // no file stands: a kill leaves no half table.
    ReplacementFile out;
    if (!out.create(created.path()) || !write_all(out.fd(), text))
        return StoreResult{false, store_error(created.path(), errno)};
    const int fd = out.commit_new();
    if (fd < 0 || ::close(fd) != 0) return StoreResult{false, store_error(created.path(), errno)};
    table = fresh;
    file.emplace(created.path(), text);
    return StoreResult{};
}

}  // namespace tb
