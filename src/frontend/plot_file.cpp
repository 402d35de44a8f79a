/*
 * Opens a plot file as a binary DAD descriptor or a host text stream, and searches it for its plot
 * size, a page or its header lines. open() turns a typed name into candidate names and tries them
 * in order; the kind that results decides how later searches read. Host searches go through
 * read_host_line, DAD searches record by record from offset 0.
 */
#include "frontend/plot_file.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/le.hpp"
#include "common/regular_file.hpp"
#include "dad/byte_source.hpp"
#include "dad/opcodes.hpp"
#include "dad/reader.hpp"
#include "winkit/line_scan.hpp"

namespace tb::frontend {

namespace {

// Keeps the search for a dot out of the directories: for "a.b/plot" this returns 4, and no dot
// follows, so the name has no extension.
std::size_t base_start(std::string_view name) {
    const std::size_t slash = name.find_last_of('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
}

// A PO record's text line count, read as "%lf %lf %d" from the fifth
// character; missing numbers read as 0.
long text_block_lines(std::string_view line) {
    LineScan scan(from_char(line, 4));
    scan.real();
    scan.real();
    const std::optional<int16_t> n = scan.integer();
    return n ? *n : 0;
}

// Reads the next record line (text lines of PO records skipped). False at the end.
bool next_record_line(std::FILE* f, std::string& line) {
    if (!read_host_line(f, line)) return false;
    // Text lines may begin with GLO or PA too, so they are consumed here, or the searches would
    // take them for records. A count of 0 or less skips nothing; if the file ends inside the text,
    // the PO line is still returned and the next call reports the end.
    if (begins_with_nocase(line, "PO")) {
        std::string text;
        for (long n = text_block_lines(line); n > 0; --n)
            if (!read_host_line(f, text)) break;
    }
    return true;
}

}  // namespace

std::string_view extension_of(std::string_view name) {
    const std::size_t dot = name.find('.', base_start(name));
    return dot == std::string_view::npos ? std::string_view{} : name.substr(dot);
}

std::string with_extension(std::string_view name, std::string_view ext) {
    const std::size_t dot = name.find('.', base_start(name));
    std::string out(dot == std::string_view::npos ? name : name.substr(0, dot));
    out += ext;
    return out;
}

bool read_host_line(std::FILE* f, std::string& line) {
    line.clear();
    // One lock for the line, not one for each character: option blocks and
    // host files run to millions of lines.
    ::flockfile(f);
    int c = 0;
    // The size is tested before a character is taken, so a full piece loses nothing: a line of 300
    // characters comes as 255 and then 45.
    while (line.size() < kHostLineMax && (c = getc_unlocked(f)) != EOF) {
        line.push_back(static_cast<char>(c));
        if (c == '\n') break;
    }
    ::funlockfile(f);
    return !line.empty();
}

std::optional<PlotSize> find_host_sheet(std::FILE* f) {
    const long start = std::ftell(f);
    std::string line;
    while (next_record_line(f, line)) {
        if (!begins_with_nocase(line, "GLO")) continue;
        LineScan scan(from_char(line, 4));
        // The first number is read only to step over it: "GLO 1 420 297" gives width 420 and
        // height 297.
        scan.real();
        PlotSize size;
        size.width = scan.real().value_or(0.0);
        size.height = scan.real().value_or(0.0);
        if (start >= 0) std::fseek(f, start, SEEK_SET);
        return size;
    }
    return std::nullopt;
}

std::optional<PlotSize> find_dad_plot_size(int fd) {
    dad::FileSource source(fd);
    if (!source.seek(0)) return std::nullopt;
    dad::RecordReader reader(source);
    dad::Record r;
    while (reader.read_raw(r) == dad::ReadStatus::record) {
        if (r.opcode == dad::kPlotSize) {
            const int32_t w = r.count > 0 ? r.args[0] : 0;
            const int32_t h = r.count > 1 ? r.args[1] : 0;
            // Sizes are stored in tenths of a millimetre; dividing by 10.0 keeps the fraction, so
            // 2975 becomes 297.5.
            return PlotSize{w / 10.0, h / 10.0};
        }
        if (dad::is_final_page_end(r)) break;
    }
    return std::nullopt;
}

std::vector<std::string> plot_file_names(std::string_view typed_name) {
    const std::string name(typed_name);
    if (extension_of(typed_name).empty()) return {name + ".dad", name + ".tbx"};
    return {name};
}

OpenStatus PlotFile::open(std::string_view typed_name) {
    // This clears name_, so typed_name must not be a view of it. It also drops open_failure_,
    // which then tells only of the names tried below.
    close();
    const std::vector<std::string> names = plot_file_names(typed_name);
    if (names.front().size() > kMaxPlotFileName) return OpenStatus::NameTooLong;
    // "plot.v2.dad" has the extension ".v2.dad" and so opens as a host file.
    for (const std::string& name : names)
        if (extension_of(name) == ".dad" ? open_dad(name) : open_host(name, false)) return OpenStatus::Opened;
    return OpenStatus::NotFound;
}

std::string link_file_name(std::string_view typed_name) {
    std::string name(typed_name);
    if (extension_of(name).empty()) name += ".tbx";
    return name;
}

OpenStatus PlotFile::open_link_file(std::string_view typed_name) {
    close();
    const std::string name = link_file_name(typed_name);
    if (name.size() > kMaxPlotFileName) return OpenStatus::NameTooLong;
    return open_host(name, true) ? OpenStatus::Opened : OpenStatus::NotFound;
}

int PlotFile::open_regular(const std::string& name, int access) {
    std::string why;
    const int fd = open_regular_file(name, &why, access);
    // errno must still be the one from open_regular_file here. ENOENT is passed over, so that a
    // missing NAME.dad does not hide why NAME.tbx could not be opened.
    if (fd < 0 && errno != ENOENT && open_failure_.empty()) open_failure_ = name + ": " + why;
    return fd;
}

bool PlotFile::open_dad(const std::string& name) {
    const int fd = open_regular(name, O_RDWR);
    if (fd < 0) return false;
    dad_fd_ = fd;
    kind_ = PlotKind::Dad;
    name_ = name;
    return true;
}

bool PlotFile::open_host(const std::string& name, bool update) {
    const int fd = open_regular(name, update ? O_RDWR : O_RDONLY);
    if (fd < 0) return false;
    std::FILE* f = ::fdopen(fd, update ? "r+" : "r");
    if (!f) {
        ::close(fd);
        return false;
    }
    host_ = f;
    kind_ = PlotKind::Zavi;
    name_ = name;
    return true;
}

// NAME is a copy of its own, so it outlives the close() even when it was taken from name(). FD
// belongs to this object from here on.
void PlotFile::adopt_dad(int fd, std::string name) {
    close();
    dad_fd_ = fd;
    kind_ = PlotKind::Dad;
    name_ = std::move(name);
}

void PlotFile::close() {
    if (host_) std::fclose(host_);
    if (dad_fd_ >= 0) ::close(dad_fd_);
    host_ = nullptr;
    dad_fd_ = -1;
    kind_ = PlotKind::None;
    name_.clear();
    open_failure_.clear();
}

std::FILE* PlotFile::release_host() {
    std::FILE* f = host_;
    // kind_ and name_ stay as they were, so kind Zavi can go with a null host_; that is why the
    // searches test both. Clearing host_ keeps close() from closing the stream a second time.
    host_ = nullptr;
    return f;
}

std::optional<PlotSize> PlotFile::find_plot_size() {
    if (kind_ == PlotKind::Dad) return find_dad_plot_size(dad_fd_);
    if (kind_ == PlotKind::Zavi && host_) return find_host_sheet(host_);
    return std::nullopt;
}

bool PlotFile::has_page(int n) {
    if (kind_ == PlotKind::Dad) {
        dad::FileSource source(dad_fd_);
        if (!source.seek(0)) return false;
        dad::RecordReader reader(source);
        dad::Record r;
        while (reader.read_raw(r) == dad::ReadStatus::record) {
            if (r.opcode == dad::kPageStart && r.count > 0 && r.args[0] == n) return true;
            if (dad::is_final_page_end(r)) break;
        }
        return false;
    }
    if (kind_ != PlotKind::Zavi || !host_) return false;
    const long start = std::ftell(host_);
    std::rewind(host_);
    bool found = false;
    std::string line;
    while (!found && next_record_line(host_, line))
        found = begins_with_nocase(line, "PA") && scan_integer(from_char(line, 4)) == n;
    // The search may have run to the end or met a read error; fseek alone would leave the error
    // flag set.
    std::clearerr(host_);
    if (start >= 0) std::fseek(host_, start, SEEK_SET);
    return found;
}

bool PlotFile::has_spool_header() const {
    if (kind_ != PlotKind::Dad) return false;
    unsigned char head[4];
    struct stat st {};
    // Opcode and count take 4 bytes and the 23 values 4 each, 96 in all. hand_over chooses between
    // overwriting and prepending by this answer, so the test must agree with the one in
    // write_spool_header.
    const int64_t need = 4 + 4 * dad::spool::kCount;
    if (::fstat(dad_fd_, &st) != 0 || st.st_size < need) return false;
    if (::pread(dad_fd_, head, sizeof head, 0) != static_cast<ssize_t>(sizeof head)) return false;
    return get_le16(head) == dad::kSpoolHeader && get_le16(head + 2) == dad::spool::kCount;
}

std::vector<std::string> PlotFile::header_lines() {
    std::vector<std::string> lines;
    if (kind_ != PlotKind::Zavi || !host_) return lines;
    const long start = std::ftell(host_);
    std::rewind(host_);
    std::string line;
    while (read_host_line(host_, line) && begins_with_nocase(line, "CO"))
        lines.emplace_back(from_char(line, 3));
    std::clearerr(host_);
    if (start >= 0) std::fseek(host_, start, SEEK_SET);
    return lines;
}

}  // namespace tb::frontend
