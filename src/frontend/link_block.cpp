/*
 * Handles the option block at the head of a host file, the lines up to and including END.
 * read_option_block() measures it, apply_option_line() turns single lines into option changes, and
 * blank_option_block() rewrites the block as COM lines in a replacement file. The later passes
 * re-read the measured number of lines and must stop at the measured offset, so a file that no
 * longer matches is refused. A DEV line yields a DeviceRequest, which changes the options when
 * apply_device_request() accepts it.
 */
#include "frontend/link_block.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "common/file_handle.hpp"
#include "common/replacement_file.hpp"
#include "frontend/plot_file.hpp"
#include "winkit/line_scan.hpp"

namespace tb::frontend {

namespace {

bool starts(std::string_view line, std::string_view word) { return line.substr(0, word.size()) == word; }

// A paper size from two characters "A4".."A0" (LETTER R for roll feed): 1..5, else 0.
int16_t paper_size(char letter, char digit, char wanted) {
    if (letter != wanted || digit < '0' || digit > '4') return 0;
    // A4 gives 5 - 4 = 1 and A0 gives 5 - 0 = 5.
    return static_cast<int16_t>(5 - (digit - '0'));
}

// The values are scanned in a fixed order: an unused integer, the device word, a number and the
// host port. The number is read for each device, though just SCREEN and SLAVE use it, because the
// port comes after it.
DeviceRequest device_line(std::string_view values) {
    LineScan scan(values);
    scan.integer();  // not used
    const std::string word = scan.word().value_or("");
    const int16_t n = scan.integer().value_or(0);
    const std::optional<int16_t> p = scan.integer();

    DeviceRequest d;
    d.kind = DeviceRequest::Device;
    d.host_port = p;
    // Characters five and six carry the paper: CALCA3 gives size 2, and ZETAR1 gives size 4 on a
    // roll. In a shorter word they are NUL, which matches no paper letter.
    const char c5 = word.size() > 4 ? word[4] : '\0';
    const char c6 = word.size() > 5 ? word[5] : '\0';
    // Stores real zeros, which apply_device_request() copies over the current options; an empty
    // value would leave those as they are.
    auto no_paper = [&] {
        d.roll = 0;
        d.paper_index = 0;
    };
    if (starts(word, "SCREEN")) {
        d.device_type = n == 1 ? 1 : 0;
        no_paper();
    } else if (starts(word, "PLOTTER") || starts(word, "HP7")) {
        d.device_type = 2;
        d.uses_port = true;
        no_paper();
    } else if (starts(word, "CALC")) {
        d.device_type = 3;
        d.uses_port = true;
        d.roll = 0;
        if (const int16_t size = paper_size(c5, c6, 'A')) d.paper_index = size;
    } else if (starts(word, "ZETA")) {
        d.device_type = 4;
        d.uses_port = true;
        if (const int16_t size = paper_size(c5, c6, 'A')) {
            d.paper_index = size;
            d.roll = 0;
        } else if (const int16_t size_on_roll = paper_size(c5, c6, 'R')) {
            d.paper_index = size_on_roll;
            d.roll = 1;
        }
    } else if (starts(word, "PRINTER")) {
        d.device_type = 5;
        d.uses_port = true;
        no_paper();
    } else if (starts(word, "DOC") || starts(word, "PDF")) {
        d.device_type = 6;
        d.uses_port = true;
        no_paper();
    } else if (starts(word, "SLAVE")) {
        d.kind = DeviceRequest::Slave;
        d.slave_plotter = n;
    } else {
        // An unknown word selects device type 0, as SCREEN does with a number other than 1.
        d.device_type = 0;
        no_paper();
    }
    return d;
}

// Copies the month names from the line as they stand, up to its line end.
void month_names(std::string_view values, Options& o) {
    const std::size_t end = std::min(values.find_first_of("\r\n"), kMonthNamesLength);
    const std::string_view names = values.substr(0, std::min(end, values.size()));
    // Overwrites just the characters given: a line with 10 characters of names replaces the first
    // 10 and keeps the rest of the earlier text.
    o.month_names.replace(0, names.size(), names);
}

}  // namespace

int16_t host_port_index(int p) {
    static constexpr int16_t kPorts[] = {5, 3, 4, 0, 1, 2};
    return p >= 0 && p <= 5 ? kPorts[p] : -1;
}

bool apply_device_request(const DeviceRequest& d, Options& o) {
    // A missing port becomes -1 and is refused like one outside 0..5. The test comes before the
    // first assignment, so a refused request leaves the options untouched. A device that uses no
    // port is accepted with port -1.
    const int16_t port = d.uses_port ? host_port_index(d.host_port.value_or(-1)) : int16_t{-1};
    if (d.uses_port && port < 0) return false;
    o.plotter_number = 0;
    o.device_type = d.device_type;
    o.port = port;
    if (d.roll) o.roll = *d.roll;
    if (d.paper_index) o.paper_index = *d.paper_index;
    return true;
}

void apply_option_line(std::string_view line, Options& o, DeviceRequest* device) {
    // Cleared for each line, so a request from an earlier DEV line cannot be taken for this one's.
    if (device) *device = DeviceRequest{};
    const std::string_view values = from_char(line, 4);
    // These are prefix tests, so WIN SIZ must come before WIN and ROT OFF before ROT, or the
    // shorter word would catch both. A value that does not scan leaves its option unchanged, and a
    // line with an unknown word changes nothing.
    if (starts(line, "PAG")) {
        if (auto v = scan_integer(values)) o.page = *v;
    } else if (starts(line, "WIN SIZ")) {
        LineScan scan(from_char(line, 8));
        if (auto x = scan.real()) o.window_x = *x;
        if (auto y = scan.real()) o.window_y = *y;
    } else if (starts(line, "WIN")) {
        LineScan scan(values);
        if (auto x = scan.integer()) o.window_nx = *x;
        if (auto y = scan.integer()) o.window_ny = *y;
    } else if (starts(line, "AUT")) {
        // Shares its field with SCA, so whichever of the two lines comes later wins.
        o.scale = kAutoscale;
    } else if (starts(line, "SCA")) {
        if (auto v = scan_real(values)) o.scale = *v;
    } else if (starts(line, "COP")) {
        if (auto v = scan_integer(values)) o.copies = *v;
    } else if (starts(line, "DEV")) {
        if (device) *device = device_line(values);
    } else if (starts(line, "PLA")) {
        if (auto v = scan_integer(values)) o.placement = *v;
    } else if (starts(line, "ROT OFF")) {
        o.rotation = 0;
    } else if (starts(line, "ROT")) {
        o.rotation = 1;
    } else if (starts(line, "MON")) {
        month_names(values, o);
    }
}

// Keeps the line's length and line end, so the drawing after the block stays at the same byte
// offset. "PAG 2\r\n" becomes "COM", two spaces and "\r\n", still 7 bytes; a two-character line
// becomes "CO".
std::string comment_line(std::string_view line) {
    std::size_t body = line.size();
    if (body > 0 && line[body - 1] == '\n') --body;
    if (body > 0 && line[body - 1] == '\r') --body;
    std::string out(body, ' ');
    out.replace(0, std::min<std::size_t>(3, body), std::string_view("COM").substr(0, std::min<std::size_t>(3, body)));
    out += line.substr(body);
    return out;
}

OptionBlock read_option_block(std::FILE* f) {
    OptionBlock block;
    std::rewind(f);
    std::string line;
    bool ended = false;
    while (read_host_line(f, line)) {
        if (begins_with_nocase(line, "GLO")) break;
        // An unterminated line is not counted or examined further, so an END without its newline
        // does not close the block.
        if (line.back() != '\n') {
            block.newline_missing = true;
            break;
        }
        ++block.lines;
        if (starts(line, "END")) {
            ended = true;
            break;
        }
    }
    std::clearerr(f);
    if (ended) {
        block.end_offset = std::ftell(f);
    } else {
        // Without its END line nothing tells a block from the drawing: the
        // file is taken as having none, and nothing of it is blanked.
        block.lines = 0;
        block.end_offset = 0;
    }
    // Leaves the stream at the first line after the block, or at the start of the file when there
    // is none.
    std::fseek(f, block.end_offset, SEEK_SET);
    return block;
}

// TAKE has already seen lines by the time a mismatch shows, so the caller must discard its results
// when this returns false. A block of no lines succeeds at offset 0.
bool for_each_block_line(std::FILE* f, const OptionBlock& block, const std::function<void(std::string_view)>& take) {
    std::rewind(f);
    std::string line;
    for (long n = 0; n < block.lines; ++n) {
        if (!read_host_line(f, line)) return false;
        take(line);
    }
    return std::ftell(f) == block.end_offset;
}

bool copy_blanked(std::FILE* in, const OptionBlock& block, std::FILE* out) {
    bool ok = true;
    const bool whole = for_each_block_line(in, block, [&](std::string_view line) {
        const std::string blank = comment_line(line);
        // The callback cannot stop the loop, so after a short write it skips the remaining writes.
        ok = ok && std::fwrite(blank.data(), 1, blank.size(), out) == blank.size();
    });
    if (!whole || !ok) return false;
    // The line pass has left IN just past the block, and the drawing is copied from there
    // unchanged.
    std::vector<char> buffer(1 << 20);
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), in)) > 0;)
        if (std::fwrite(buffer.data(), 1, n, out) != n) return false;
    // fread() returns 0 both at the end and on an error, and ferror() tells them apart.
    return !std::ferror(in);
}

bool blank_option_block(const std::string& path, const OptionBlock& block) {
    // The copy replaces the file whatever its permissions: one the user may
    // not write is left alone, as writing it in place would.
    if (::access(path.c_str(), W_OK) != 0) return false;
    FilePtr in(std::fopen(path.c_str(), "rb"));
    if (!in) return false;
    ReplacementStream out;
    if (!out.create(path, kept_file_mode(path))) return false;
    if (!copy_blanked(in.get(), block, out.get())) {
        // Saved first because abandon() may change errno. A block that no longer matches may set
        // no errno at all, and EIO then stands in.
        const int err = errno ? errno : EIO;
        out.abandon();
        errno = err;
        return false;
    }
    return out.commit();
}

}  // namespace tb::frontend
