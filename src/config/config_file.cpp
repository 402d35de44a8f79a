#include "config/config_file.hpp"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "common/file_handle.hpp"
#include "common/path_search.hpp"
#include "common/replacement_file.hpp"
#include "common/write_all.hpp"

namespace tb {

namespace fs = std::filesystem;

namespace {

std::string store_error(const std::string& path, int err) {
    return "Failed to store TB-PLOT.CFG in " + path + ": " + std::strerror(err) + "\n";
}

// Writes, syncs and closes FD; on failure errno tells why and FD is closed.
bool write_and_close(int fd, const std::string& text) {
    bool ok = write_all(fd, text) && ::fsync(fd) == 0;
    int err = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    errno = err;
    return ok;
}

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

}  // namespace

std::optional<std::string> locate_config_file() {
    std::string found;
    FilePtr f(path_search_open(kConfigFileName, "r", &found));
    if (!f) return std::nullopt;
    return found;
}

LoadResult load_plotter_table(PlotterTable& table, bool with_installed_default) {
    std::string found;
    FilePtr f(path_search_open(kConfigFileName, "r", &found, with_installed_default));
    if (!f) return LoadResult{LoadStatus::NotFound, {}, {}, {}};
    LoadResult r = read_plotter_table(f.get(), table);
    r.path = found;
    return r;
}

EntryLoad load_plotter_entry(int n, PlotterEntry& entry) {
    std::string found;
    FilePtr f(path_search_open(kConfigFileName, "r", &found));
    if (!f) return EntryLoad{EntryStatus::NotFound, {}, {}, {}};
    EntryLoad r = read_plotter_entry(f.get(), n, entry);
    r.path = found;
    return r;
}

ConfigFile::ConfigFile(std::string path) {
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

StoreResult ConfigFile::store(const PlotterTable& table) const {
    if (auto why = unstorable_entry(table)) return StoreResult{false, *why};
    // Written beside the file and renamed over it (a link followed, the mode
    // kept): the old table stays whole until the new one is.
    ReplacementFile file;
    if (!file.create(path_, kept_file_mode(path_)) || !write_all(file.fd(), render_plotter_table(table)))
        return StoreResult{false, store_error(path_, errno)};
    const int fd = file.commit();
    if (fd < 0 || ::close(fd) != 0) return StoreResult{false, store_error(path_, errno)};
    return StoreResult{};
}

LoadResult open_for_update(PlotterTable& table, std::optional<ConfigFile>& file) {
    // The installation's default table is no user's to edit: without a
    // table of one's own, a new one is offered in the current directory.
    LoadResult r = load_plotter_table(table, false);
    if (r.status == LoadStatus::Loaded) file.emplace(r.path);
    return r;
}

StoreResult create_default(PlotterTable& table, std::optional<ConfigFile>& file) {
    PlotterTable fresh = default_plotter_table();
    ConfigFile created(kConfigFileName);
    int fd = ::open(created.path().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return StoreResult{false, store_error(created.path(), errno)};
    if (!write_and_close(fd, render_plotter_table(fresh))) {
        int err = errno;
        ::unlink(created.path().c_str());
        return StoreResult{false, store_error(created.path(), err)};
    }
    table = fresh;
    file.emplace(created);
    return StoreResult{};
}

}  // namespace tb
