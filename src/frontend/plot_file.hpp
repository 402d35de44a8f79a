// The plot file that the options are for: a DAD file open for binary update,
// or a host (ZAVI) file open for reading, or for update in link mode; and
// the searches that tb-vaze makes in it before the hand-over.
#pragma once
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tb::frontend {

enum class PlotKind : int16_t { None = 0, Zavi = 1, Dad = 2 };

// Plot file names are held in at most this many characters, any added
// extension included.
inline constexpr std::size_t kMaxPlotFileName = 63;

// The extension: the name's last path component from its first ".", or empty.
std::string_view extension_of(std::string_view name);
// NAME with its extension replaced by (or, without one, extended by) EXT.
std::string with_extension(std::string_view name, std::string_view ext);
// A link file's name: NAME, with ".tbx" appended when it has no extension.
std::string link_file_name(std::string_view typed_name);
// The names PlotFile::open tries for a typed name, in order.
std::vector<std::string> plot_file_names(std::string_view typed_name);

struct PlotSize {
    double width = 0.0, height = 0.0;  // mm
};

enum class OpenStatus { Opened, NotFound, NameTooLong };

class PlotFile {
public:
    PlotFile() = default;
    ~PlotFile() { close(); }
    PlotFile(const PlotFile&) = delete;
    PlotFile& operator=(const PlotFile&) = delete;

    // Opens the file a user names: without an extension NAME.dad for binary
    // update, else NAME.tbx for reading; an extension of exactly ".dad" for
    // binary update; any other for reading as a host file. Closes whatever
    // was open first. Only regular files are taken: a FIFO or a device is
    // NotFound at once.
    OpenStatus open(std::string_view typed_name);
    // After NotFound: "NAME: REASON" for the first name tried that is there
    // but could not be opened (a FIFO, a directory, no permission); empty
    // when none of the names was there.
    const std::string& open_failure() const { return open_failure_; }
    // Link mode: link_file_name(NAME) for update as a host file.
    OpenStatus open_link_file(std::string_view typed_name);
    // Takes over a DAD file open for update (the converter's output).
    void adopt_dad(int fd, std::string name);

    void close();
    PlotKind kind() const { return kind_; }
    bool selected() const { return kind_ != PlotKind::None; }
    const std::string& name() const { return name_; }
    // The open host file (kind Zavi), or null.
    std::FILE* host() const { return host_; }
    // Hands the open host file to the converter, which closes it.
    std::FILE* release_host();
    // The open DAD file (kind Dad), or -1.
    int dad_fd() const { return dad_fd_; }

    // The plot size: a DAD file's first plot size record (opcode 21) before
    // its final page end; a host file's next GLO line from the current
    // position, which is restored.
    std::optional<PlotSize> find_plot_size();
    // Whether page N exists: a DAD page start (17) with N, or a host file's
    // PA line with N, searched from the start; a host file's position is
    // restored.
    bool has_page(int n);
    // A DAD file whose first record is a spool header of 23 values.
    bool has_spool_header() const;
    // The header lines of a host file: the leading lines that begin with CO,
    // each from its fourth character; the position is restored.
    std::vector<std::string> header_lines();

private:
    bool open_dad(const std::string& name);
    bool open_host(const std::string& name, bool update);
    // open_regular_file with ACCESS; a failure of a file that is there is
    // kept as open_failure when it is the first.
    int open_regular(const std::string& name, int access);

    PlotKind kind_ = PlotKind::None;
    std::string name_;
    std::string open_failure_;
    std::FILE* host_ = nullptr;
    int dad_fd_ = -1;
};

// Host files are read in lines of at most 255 characters, the line end
// included when it fits; a longer line comes in pieces.
inline constexpr std::size_t kHostLineMax = 255;

// The next line of a host file into LINE; false at the end of the file.
bool read_host_line(std::FILE* f, std::string& line);

// Reads lines from the current position until one begins with GLO (any
// case), skipping the text lines of PO records, and restores the position.
std::optional<PlotSize> find_host_sheet(std::FILE* f);

// The plot size of a DAD file on FD, read from its start.
std::optional<PlotSize> find_dad_plot_size(int fd);

}  // namespace tb::frontend
