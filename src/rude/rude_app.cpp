// tb-rude's start-up, command loop and end.
#include "rude/rude_app.hpp"

#include <algorithm>
#include <filesystem>
#include <string>

#include "common/exit_request.hpp"
#include "rude/command_line.hpp"
#include "rude/rude_parts.hpp"
#include "rude/rude_texts.hpp"
#include "winkit/line_scan.hpp"

namespace tb::rude {

namespace {

constexpr int kWarningAttr = 0x60;
constexpr int kErrorAttr = 0x4F;
constexpr int kBannerBottom = 10;
constexpr int kExitFailure = 2;

// Ends the program: the screen given back, then MESSAGE on the console.
[[noreturn]] void leave(RudeState& s, std::string_view message, int status) {
    close_main_windows(s.kit, s.windows);
    s.console.write(message);
    throw ExitRequest{status};
}

// No TB-PLOT.CFG anywhere: offer to create the default one here.
void creation_dialog(RudeState& s) {
    Window* w = open_or_leave(s.kit, s.windows, 0, kBannerBottom, kWarningAttr, kExitFailure);
    s.kit.wtitle(w, kWarningTitle);
    s.kit.wputs(w, kNotFoundText);
    const std::string answer = read_line(s.kit, w, kLineSize, s.on_input_wait);
    if (answer.empty() || (answer[0] != 'y' && answer[0] != 'Y')) {
        s.kit.wclose(w);
        leave(s, kAbortedByUser, 0);
    }
    s.kit.wputs(w, kDefaultChosenText);
    s.kit.wputs(w, kPressAnyKey);
    hold_and_close(s.kit, w, s.on_input_wait);
    const StoreResult created = create_default(s.table, s.file);
    if (!created.ok) leave(s, std::string(kCreateFailed) + created.error, kExitFailure);
}

// PATH as an absolute path.
std::string absolute_path(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(path, ec);
    return ec ? path : full.lexically_normal().string();
}

// PATH in at most ROOM characters: its start cut off behind "..." when longer.
std::string fitted_path(const std::string& path, std::size_t room) {
    return path.size() <= room ? path : "..." + path.substr(path.size() - (room - 3));
}

// A damaged file is shown and left alone: editing a table that was only
// partly read would write the rest of it away at END. In the window the
// path keeps to one line, so that the heading does not scroll away.
[[noreturn]] void refuse_unreadable(RudeState& s, const LoadResult& r) {
    const std::string path = absolute_path(r.path);
    constexpr std::size_t kPathRoom = 78 - 2 - 2 - 1;  // the window's inner width less the indent, brackets, a blank
    show_full_width(s.kit, 0, kBannerBottom, kErrorAttr, kErrorTitle, s.on_input_wait, [&](Window* w) {
        s.kit.wputs(w, kUnreadableHeading);
        s.kit.wputs(w, r.error);
        s.kit.wputs(w, "  (" + fitted_path(path, kPathRoom) + ")\n");
        s.kit.wputs(w, kUnreadableAdvice);
        s.kit.wputs(w, kPressAnyKey);
    });
    leave(s, "\n\n" + r.error + "(" + path + ")\n" + std::string(kUnreadableEnd), kExitFailure);
}

void load_or_create(RudeState& s) {
    const LoadResult r = open_for_update(s.table, s.file);
    switch (r.status) {
        case LoadStatus::Loaded:
            for (const std::string& notice : r.notices) {
                s.kit.wputs(s.windows.command, "  ");
                s.kit.wputs(s.windows.command, notice);
            }
            break;
        case LoadStatus::Invalid:
            refuse_unreadable(s, r);
        case LoadStatus::NotFound:
            creation_dialog(s);
            break;
    }
}

// The plotter number of a DELete or MODify line ("%s %d"), or the error it gives.
bool plotter_number(const RudeState& s, std::string_view line, int& n, int& error) {
    LineScan scan(line);
    scan.word();
    const std::optional<int16_t> number = scan.integer();
    if (!number) return error = kNumberExpected, false;
    if (*number < 1 || *number > s.table.count) return error = kNumberOutOfRange, false;
    n = *number;
    return true;
}

// Carries out one command line. Returns false with ERROR set when it is rejected.
bool run_command(RudeState& s, Command command, std::string_view line, int& error) {
    PlotterTable& t = s.table;
    PlotterEntry entry;
    int n = 0;
    switch (command) {
        case Command::Help:
            show_help(s);
            return true;
        case Command::Display:
            show_devices(s);
            return true;
        case Command::Add:
            if (t.count >= kMaxPlotters) return error = kTableFull, false;
            if (!ask_entry(s, entry, error)) return false;
            t.entries[static_cast<std::size_t>(t.count++)] = entry;
            return true;
        case Command::Delete: {
            if (!plotter_number(s, line, n, error)) return false;
            auto first = t.entries.begin();
            std::move(first + n, first + t.count, first + (n - 1));
            t.entries[static_cast<std::size_t>(--t.count)] = PlotterEntry{};
            return true;
        }
        case Command::Modify:
            if (!plotter_number(s, line, n, error)) return false;
            if (!ask_entry(s, entry, error)) return false;
            t.entries[static_cast<std::size_t>(n - 1)] = entry;
            return true;
        case Command::Quit:
        case Command::End:
            return true;
        case Command::None:
            break;
    }
    return error = kNotRecognised, false;
}

// Returns true when the loop was left by QUIt.
bool command_loop(RudeState& s) {
    const CarryOut carry_out = [&s](const std::string& line) {
        const Command command = match_command(line);
        int error = kNotRecognised;
        const bool done = run_command(s, command, line, error);
        return LineOutcome{done ? std::nullopt : std::optional(error_text(error)), command == Command::Quit};
    };
    return run_command_loop(s.kit, s.windows.command, kLineSize, kErrorTitle, s.on_input_wait, carry_out);
}

// The file being edited, as an absolute path in the banner's bottom border,
// its start cut off when the border is too short for it.
void show_config_path(RudeState& s) {
    constexpr std::size_t kRoom = 74;  // the border's 78 inner cells less a blank each side and two more
    s.kit.wtitle(s.windows.banner, " " + fitted_path(s.file->path(), kRoom) + " ", 0, 0);
}

}  // namespace

int run_rude(RudeState& s) {
    open_main_windows(s.kit, s.windows, kBannerTitle, {kBannerText, kCompatibleText}, kExitFailure);
    load_or_create(s);
    show_config_path(s);
    const bool quit = command_loop(s);
    close_main_windows(s.kit, s.windows);
    if (quit) {
        s.console.write(kAbortedByUser);
        return 0;
    }
    const StoreResult stored = s.file->store(s.table);
    if (!stored.ok) {
        s.console.write("\n\n" + stored.error + std::string(kNotSaved));
        throw ExitRequest{kExitFailure};
    }
    s.console.write(kSavedPart1);
    s.console.write(kSavedPart2);
    return 0;
}

}  // namespace tb::rude
