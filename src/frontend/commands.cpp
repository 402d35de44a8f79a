// The command language of the command window: every command, its limits
// and what an error does to the options.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "common/plotter_codes.hpp"
#include "frontend/vaze_parts.hpp"
#include "frontend/vaze_texts.hpp"
#include "winkit/line_scan.hpp"

namespace tb::frontend {

namespace {

enum class Command {
    Help, Review, Display, Who, Label, File, Quit, Autoscale, Scale, Place, Window, Page, Copies, Size,
    Rotate, On, End, None,
};

// Tested in this order; ON on two letters, ? on one, the rest on three.
Command match_command(std::string_view line) {
    static constexpr CommandWord<Command> kWords[] = {
        {"HEL", Command::Help},      {"?", Command::Help},      {"REV", Command::Review},
        {"DIS", Command::Display},   {"WHO", Command::Who},     {"LAB", Command::Label},
        {"FIL", Command::File},      {"QUI", Command::Quit},    {"AUT", Command::Autoscale},
        {"SCA", Command::Scale},     {"PLA", Command::Place},   {"WIN", Command::Window},
        {"PAG", Command::Page},      {"COP", Command::Copies},  {"SIZ", Command::Size},
        {"ROT", Command::Rotate},    {"ON", Command::On},       {"END", Command::End},
    };
    return match_command_word(line, kWords, Command::None);
}

// Stands for success. command_loop tests for it before it asks error_text for a message.
constexpr int kNoError = -1;

// An Error Window as one line: the command as typed, then the window's
// text with its lines joined and their leading blanks dropped.
std::string rejected_line_report(std::string_view line, std::string_view text) {
    // Typing "sca 0" with the text "  Bad\n  value\n" gives "sca 0" in quotes and a colon, then "
    // Bad value - command ignored". Lines that are empty or all blanks add nothing.
    std::string out = "\"" + std::string(line) + "\":";
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view part = text.substr(at, end - at);
        const std::size_t first = part.find_first_not_of(' ');
        if (first != std::string_view::npos) out += " " + std::string(part.substr(first));
        // Steps past the line end. After a last line without one, this goes beyond the text's size
        // and ends the loop.
        at = end + 1;
    }
    return out + " - command ignored\n";
}

int file_command(VazeState& s, std::string_view line) {
    // The first word is the command itself and is read only to get past it, as in the other
    // commands that scan their line.
    LineScan scan(line);
    scan.word();
    const std::optional<std::string> name = scan.word();
    // The warning comes while the old file is still selected. That file is closed before the new
    // name is tried, so a failed FILe does not fall back to it.
    if (s.file.selected()) {
        show_file_warning(s);
        s.file.close();
    }
    // Whatever the outcome, even without a name, a FILe command starts the
    // plot's requests afresh; after an error no plot file is selected.
    if (!name) {
        s.options.forget_file_requests();
        return kFilenameExpected;
    }
    const Selection selected = select_plot_file(s, *name);
    s.options.forget_file_requests();
    switch (selected) {
        case Selection::Selected: return kNoError;
        case Selection::NotFound: return kFileNotFound;
        case Selection::NameTooLong: return kNameTooLongError;
        case Selection::NotPlotFile: return kNotPlotfile;
    }
    return kNoError;
}

int on_command(VazeState& s, std::string_view line) {
    LineScan scan(line);
    scan.word();
    const std::optional<int16_t> n = scan.integer();
    if (!n) return kNumberExpected;
    PlotterSelection p;
    const bool in_range = select_plotter(s.table, *n, p);
    // The selection is put into the options even when the number is out of range, so a rejected ON
    // can still change the plotter in use. Only a missing number leaves it alone.
    s.options.use_plotter(p);
    return in_range ? kNoError : kPlotterOutOfRange;
}

int scale_command(VazeState& s, std::string_view line) {
    LineScan scan(line);
    scan.word();
    const std::optional<double> f = scan.real();
    // A missing number keeps the earlier scale, while one out of range clears it: after "SCA 2", a
    // bare "SCA" leaves 2 but "SCA 200" leaves the scale not set.
    if (!f) return kNumberExpected;
    if (*f >= 0.01 && *f <= 100.0) {
        s.options.scale = *f;
        return kNoError;
    }
    s.options.scale = kScaleNotSet;
    return kScaleOutOfRange;
}

int copies_command(VazeState& s, std::string_view line) {
    LineScan scan(line);
    scan.word();
    const std::optional<int16_t> n = scan.integer();
    if (!n) return kNumberExpected;
    // 0 is accepted. A negative number is an error and also puts the count back to 0.
    if (*n >= 0) {
        s.options.copies = *n;
        return kNoError;
    }
    s.options.copies = 0;
    return kBadCopies;
}

int rotate_command(VazeState& s, std::string_view line) {
    LineScan scan(line);
    scan.word();
    const std::optional<std::string> word = scan.word();
    // ROTate without a word means on. Any word that begins with neither ON nor OFF turns rotation
    // off and is reported as well.
    if (!word || begins_with_nocase(*word, "ON")) {
        s.options.rotation = 1;
        return kNoError;
    }
    s.options.rotation = 0;
    return begins_with_nocase(*word, "OFF") ? kNoError : kNotRecognised;
}

int page_command(VazeState& s, std::string_view line) {
    // Cleared before any check, so every failure leaves no page requested. This differs from SCAle
    // and PLAce, which keep the old value when the number is missing.
    s.options.page = 0;
    if (!s.file.selected()) return kNeedsPlotfile;
    LineScan scan(line);
    scan.word();
    const std::optional<int16_t> n = scan.integer();
    if (!n) return kNumberExpected;
    if (!s.file.has_page(*n)) return kPageNotFound;
    s.options.page = *n;
    return kNoError;
}

int place_command(VazeState& s, std::string_view line) {
    LineScan scan(line);
    scan.word();
    const std::optional<int16_t> n = scan.integer();
    if (!n) return kNumberExpected;
    // As with SCAle, a number outside 1 to 9 also drops the placement set before.
    if (*n >= 1 && *n <= 9) {
        s.options.placement = *n;
        return kNoError;
    }
    s.options.placement = kPlacementNotSet;
    return kPlacementOutOfRange;
}

// Windows needed to cover LENGTH with windows of SIZE.
int16_t window_count(double length, double size) {
    constexpr double kMost = std::numeric_limits<int16_t>::max();
    // A length of 1000 with size 300 gives 3 whole windows, and as 900 is less than 1000 a fourth
    // is added; a length of 900 gives exactly 3. The count is capped at 32767 before the cast,
    // where a larger value would not fit. SIZE must be above zero, which the caller's minimum of
    // 30 ensures.
    const double n = std::trunc(length / size);
    return static_cast<int16_t>(std::min(n * size < length ? n + 1 : n, kMost));
}

int window_size_command(VazeState& s, std::string_view line) {
    if (!s.file.selected()) return kNeedsPlotfile;
    LineScan scan(line);
    scan.word();
    // The second word is SIZe, already recognised by window_command.
    scan.word();
    const std::optional<double> x = scan.real();
    const std::optional<double> y = scan.real();
    if (!x || !y) return kNumberExpected;
    Options& o = s.options;
    // A window may not be larger than the plot, so a plot under 30 in either direction accepts no
    // size at all. A plot of 1000 by 600 with windows of 300 by 300 gets 4 across and 2 down.
    if (*x >= 30.0 && *x <= o.plot_width && *y >= 30.0 && *y <= o.plot_height) {
        o.window_x = *x;
        o.window_y = *y;
        // A window number chosen earlier belongs to the old division of the plot, so a new size
        // drops it.
        o.window_nx = o.window_ny = 0;
        o.windows_across = window_count(o.plot_width, *x);
        o.windows_down = window_count(o.plot_height, *y);
        return kNoError;
    }
    // A refused size also drops the one set before, and with both counts at 0 no window number
    // passes the range check until a size is accepted.
    o.window_x = o.window_y = 0.0;
    o.window_nx = o.window_ny = 0;
    o.windows_across = o.windows_down = 0;
    return kWindowSizeOutOfRange;
}

int window_number_command(VazeState& s, std::string_view line) {
    if (!s.file.selected()) return kNeedsPlotfile;
    LineScan scan(line);
    scan.word();
    const std::optional<int16_t> nx = scan.integer();
    const std::optional<int16_t> ny = scan.integer();
    if (!nx || !ny) return kNumberExpected;
    Options& o = s.options;
    // Numbers start at 1 and are bounded by the counts that WINdow SIZe worked out, so the size
    // has to be set first.
    if (*nx >= 1 && *nx <= o.windows_across && *ny >= 1 && *ny <= o.windows_down) {
        o.window_nx = *nx;
        o.window_ny = *ny;
        return kNoError;
    }
    o.window_nx = o.window_ny = 0;
    return kWindowNumberOutOfRange;
}

int window_command(VazeState& s, std::string_view line) {
    // The number is tried on a scanner of its own, and the words are read from the start by a
    // fresh one. "WIN 2 1" picks a window, "WIN SIZE 300 300" sets the size, and anything else is
    // not recognised.
    LineScan as_number(line);
    as_number.word();
    if (as_number.integer()) return window_number_command(s, line);
    LineScan as_words(line);
    as_words.word();
    const std::optional<std::string> second = as_words.word();
    if (second && begins_with_nocase(*second, "SIZ")) return window_size_command(s, line);
    return kNotRecognised;
}

// The paper size dialog of the CalComp and ZETA plotters.
int size_command(VazeState& s) {
    Options& o = s.options;
    const bool zeta = o.device_type == 4;
    if (o.device_type != 3 && !zeta) return kSizeNotAvailable;
    Window* w = open_full_width(s.kit, 0, 10, 0x3F, kPageSizeTitle);
    if (!w) return kSizeWindowFailed;
    const std::string_view papers[] = {paper_name(1), paper_name(2), paper_name(3), paper_name(4), paper_name(5)};
    write_choices(s.kit, w, kPaperSizePrompt, papers);
    const std::optional<int16_t> n = scan_integer(read_line(s.kit, w, kLineSize, s.on_input_wait));
    // An answer that is not 1 to 5 closes the window and leaves paper and roll as they were.
    if (!n || *n < 1 || *n > 5) {
        s.kit.wclose(w);
        return kPaperOutOfRange;
    }
    int error = kNoError;
    if (zeta) {
        // Moves the paper list out of the way and returns to the top left corner for the second
        // question.
        s.kit.wscroll(w, 10);
        s.kit.wsetpos(w, 0, 0);
        s.kit.wputs(w, kRollPrompt);
        const std::string answer = read_line(s.kit, w, kLineSize, s.on_input_wait);
        // An empty answer becomes a null character, which matches neither letter and so counts as
        // an error.
        const char c = answer.empty() ? '\0' : answer[0];
        if (c == 'R' || c == 'r') o.roll = 1;
        else if (c == 'C' || c == 'c') o.roll = 0;
        else error = kPaperOutOfRange;
    }
    // The paper is stored whatever came of the roll question; after a bad answer there, only the
    // roll setting keeps its old value.
    o.paper_index = *n;
    s.kit.wclose(w);
    return error;
}

// Carries out LINE; the error code, or kNoError.
int run_command(VazeState& s, Command command, std::string_view line) {
    switch (command) {
        case Command::Help: show_help(s); return kNoError;
        case Command::Review: show_review(s); return kNoError;
        case Command::Display: show_devices(s); return kNoError;
        case Command::Who: show_credits(s); return kNoError;
        case Command::Label:
            if (!s.file.selected()) return kNeedsPlotfile;
            // The kind is asked only once a file is known to be selected. A DAD file has no header
            // to show.
            if (s.file.kind() == PlotKind::Dad) return kNoHeader;
            show_header(s);
            return kNoError;
        case Command::File: return file_command(s, line);
        // Nothing is done here: command_loop itself compares the command with Quit to end the
        // dialogue.
        case Command::Quit: return kNoError;
        case Command::Autoscale: s.options.scale = kAutoscale; return kNoError;
        case Command::Scale: return scale_command(s, line);
        case Command::Place: return place_command(s, line);
        case Command::Window: return window_command(s, line);
        case Command::Page: return page_command(s, line);
        case Command::Copies: return copies_command(s, line);
        case Command::Size: return size_command(s);
        case Command::Rotate: return rotate_command(s, line);
        case Command::On: return on_command(s, line);
        case Command::End: return kNoError;
        case Command::None: break;
    }
    return kNotRecognised;
}

}  // namespace

// Hands run_command_loop a callback that carries out one line and returns the error text, if any,
// and whether to stop. The callback holds S by reference and is used only during this call.
bool command_loop(VazeState& s) {
    const CarryOut carry_out = [&s](const std::string& line) {
        const Command command = match_command(line);
        const int error = run_command(s, command, line);
        const auto text = error == kNoError ? std::nullopt : std::optional(error_text(error));
        // Nothing is drawn when standard output is not a terminal: the
        // Error Window's text goes to the diagnostic lines instead.
        if (text && !s.console.output_is_terminal()) diagnose(s, rejected_line_report(line, *text));
        // Only QUIt sets the second field. END is accepted without error but does not set it.
        return LineOutcome{text, command == Command::Quit};
    };
    return run_command_loop(s.kit, s.windows.command, kLineSize, kErrorTitle, s.on_input_wait, carry_out);
}

}  // namespace tb::frontend
