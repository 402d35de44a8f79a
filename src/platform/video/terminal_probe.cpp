/*
 * Finds out what a terminal can draw by writing it questions and picking the answers out of its
 * input. probe_terminal quiets the terminal, sends what terminal_questions builds, and collects
 * bytes in one buffer until parse_answers reports the device attributes or the time is up. The
 * buffer is parsed from its start after each read, so parse_answers needs no state and an answer
 * split between two reads is recognised once it is whole. The attributes question has to stay
 * last, because its answer ends both the parsing and the wait.
 */
#include "platform/video/terminal_probe.hpp"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include "common/write_all.hpp"
#include "platform/video/terminal_picture.hpp"

namespace tb::video {

namespace {

constexpr char kEsc = '\x1b';
// A 1 x 1 RGB image that the terminal checks and does not keep (a=q).
constexpr std::string_view kKittyQuery = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
constexpr std::string_view kSixelLimitQuery = "\x1b[?2;1;0S";
constexpr std::string_view kAttributesQuery = "\x1b[c";
constexpr std::string_view kSizeQuery = "\x1b[14t";
constexpr std::string_view kCellQuery = "\x1b[16t";

// The numbers of a CSI answer's parameters ("62;4;22").
std::vector<int> parameters(std::string_view text) {
    // Starts with one 0, so the list is never empty and a missing number reads as 0: "4;;800"
    // gives 4, 0, 800. Digits beyond the sixth are dropped, which keeps the value within int:
    // 1234567 gives 123456.
    std::vector<int> out{0};
    for (const char c : text) {
        if (c == ';')
            out.push_back(0);
        else if (c >= '0' && c <= '9' && out.back() < 100000)
            out.back() = out.back() * 10 + (c - '0');
    }
    return out;
}

}  // namespace

// Steps from one escape sequence to the next. One that is cut off at the end stops the walk, and
// what was found before it is returned.
TerminalAnswers parse_answers(std::string_view bytes) {
    TerminalAnswers a;
    size_t i = 0;
    while (i < bytes.size()) {
        if (bytes[i] != kEsc || i + 1 >= bytes.size()) {
            ++i;
            continue;
        }
        const char intro = bytes[i + 1];
        if (intro == '_') {  // APC ... ST: a kitty graphics answer
            const size_t end = bytes.find("\x1b\\", i + 2);
            if (end == std::string_view::npos) break;
            const std::string_view body = bytes.substr(i + 2, end - i - 2);
            // "Gi=31;OK" counts, with the id that kKittyQuery sent; an error text after the
            // semicolon leaves kitty false.
            const size_t semicolon = body.find(';');
            if (body.starts_with("G") && semicolon != std::string_view::npos &&
                body.substr(0, semicolon).find("i=31") != std::string_view::npos &&
                body.substr(semicolon + 1).starts_with("OK"))
                a.kitty = true;
            i = end + 2;
            continue;
        }
        // Another kind of sequence: only ESC and the byte after it are skipped, and the rest
        // passes as plain bytes.
        if (intro != '[') {
            i += 2;
            continue;
        }
        // Parameter and intermediate bytes run from 0x20 to 0x3F; the first byte outside that
        // range is the final one, which tells the answers apart.
        size_t j = i + 2;
        while (j < bytes.size() && static_cast<unsigned char>(bytes[j]) >= 0x20 &&
               static_cast<unsigned char>(bytes[j]) <= 0x3F)
            ++j;
        if (j >= bytes.size()) break;
        const std::string_view params = bytes.substr(i + 2, j - i - 2);
        const char final = bytes[j];
        // "?62;4;22" gives 62, 4, 22, and the 4 in second place sets sixel. Returning here means
        // that a kitty answer arriving later is not counted.
        if (final == 'c' && params.starts_with("?")) {
            a.attributes = true;
            const std::vector<int> list = parameters(params.substr(1));
            for (size_t k = 1; k < list.size(); ++k)  // the first is the terminal's class
                if (list[k] == 4) a.sixel = true;
            return a;
        }
        if (final == 'S' && params.starts_with("?")) {  // ? 2 ; status ; width ; height
            const std::vector<int> list = parameters(params.substr(1));
            // A status of 0 means success; with any other the limit stays unknown.
            if (list.size() == 4 && list[0] == 2 && list[1] == 0 && list[2] > 0 && list[3] > 0) {
                a.sixel_max_w = list[2];
                a.sixel_max_h = list[3];
            }
        }
        if (final == 't') {
            const std::vector<int> list = parameters(params);
            // Height comes before width: "4;800;1280" is a window 1280 wide, and "6;32;16" a cell
            // 16 wide and 32 high.
            if (list.size() == 3 && list[0] == 4 && list[1] > 0 && list[2] > 0) {
                a.height_px = list[1];
                a.width_px = list[2];
            } else if (list.size() == 3 && list[0] == 6 && list[1] > 0 && list[2] > 0) {
                a.cell_h = list[1];
                a.cell_w = list[2];
            }
        }
        i = j + 1;
    }
    return a;
}

std::string terminal_questions(bool graphics, bool size, bool tmux) {
    std::string out;
    if (graphics) out += for_terminal(kKittyQuery, tmux) + for_terminal(kSixelLimitQuery, tmux);
    // Inside tmux the outer window may be larger than the pane, so its pixel size would not fit
    // the pane's columns and rows.
    if (size) out += tmux ? tmux_passthrough(kCellQuery) : std::string(kSizeQuery);
    out += for_terminal(kAttributesQuery, tmux);
    return out;
}

bool may_probe(int in_fd, int out_fd, const EnvLookup& env) {
    const char* term = env("TERM");
    if (!term || !*term || std::strcmp(term, "dumb") == 0) return false;
    return ::isatty(in_fd) == 1 && ::isatty(out_fd) == 1;
}

// A TMUX that is set but empty counts as not inside.
bool inside_tmux(const EnvLookup& env) {
    const char* tmux = env("TMUX");
    return tmux && *tmux;
}

TerminalAnswers probe_terminal(int in_fd, int out_fd, bool graphics, bool size, bool tmux,
                               std::chrono::milliseconds timeout) {
    termios saved{};
    const bool have_modes = ::tcgetattr(in_fd, &saved) == 0;
    // If either mode is on, both are turned off; if neither is, or the modes cannot be read, the
    // terminal's settings are left alone.
    const bool cooked = have_modes && (saved.c_lflag & (ICANON | ECHO));
    if (cooked) {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        // Without line editing, a read returns as soon as one byte is there. The old values of
        // these slots come back with saved.
        quiet.c_cc[VMIN] = 1;
        quiet.c_cc[VTIME] = 0;
        ::tcsetattr(in_fd, TCSANOW, &quiet);
    }
    TerminalAnswers answers;
    if (write_all(out_fd, terminal_questions(graphics, size, tmux))) {
        using clock = std::chrono::steady_clock;
        // Fixed once, so that typed keys and interrupted calls cannot lengthen the wait.
        const clock::time_point end = clock::now() + timeout;
        std::string got;
        for (;;) {
            // Rounded up, so 0.4 ms left waits 1 ms instead of ending early as 0.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - clock::now()).count();
            if (left <= 0) break;
            pollfd p{in_fd, POLLIN, 0};
            const int r = ::poll(&p, 1, static_cast<int>(left));
            if (r < 0 && errno == EINTR) continue;
            // Time out, an error or a hang-up without input: the answers gathered so far stand.
            if (r <= 0 || !(p.revents & POLLIN)) break;
            char buf[256];
            const ssize_t n = ::read(in_fd, buf, sizeof buf);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (n <= 0) break;
            got.append(buf, static_cast<size_t>(n));
            answers = parse_answers(got);
            if (answers.attributes) break;
        }
    }
    // Every way out of the loop is a break and leads here. TCSANOW leaves unread input in place.
    if (cooked) ::tcsetattr(in_fd, TCSANOW, &saved);
    return answers;
}

}  // namespace tb::video
