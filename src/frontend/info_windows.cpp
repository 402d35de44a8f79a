// The information windows: help, option review, the plotter list, the host
// file's header, the file warning and the credits.
#include <cstdio>

#include "common/plotter_codes.hpp"
#include "frontend/vaze_parts.hpp"
#include "frontend/vaze_texts.hpp"

namespace tb::frontend {

namespace {

constexpr int kLastRow = 24;
constexpr int kHelpAttr = 0x2F;
constexpr int kReviewAttr = 0x70;
constexpr int kDeviceAttr = 0x3F;
constexpr int kHeaderAttr = 0x71;
constexpr int kWarningAttr = 0x60;

}  // namespace

// Real numbers go into the window texts as strings made here, with six decimals: 297 becomes
// "297.000000". The buffer holds even the largest double, which needs 309 digits before the point,
// plus a sign, the point and the six decimals.
std::string real_text(double v) {
    char buf[512];
    std::snprintf(buf, sizeof buf, "%f", v);
    return buf;
}

void show_help(VazeState& s) {
    show_full_width(s.kit, 0, kLastRow, kHelpAttr, kHelpTitle, s.on_input_wait, [&](Window* w) {
        for (std::string_view line : kHelpLines) s.kit.wputs(w, line);
    });
}

void show_review(VazeState& s) {
    // The review opens its window itself, so it has to leave on null before anything is written;
    // hold_and_close at the end is its counterpart.
    Window* w = open_full_width(s.kit, 0, kLastRow, kReviewAttr, kReviewTitle);
    if (!w) return;
    WindowKit& k = s.kit;
    const Options& o = s.options;
    k.wputs(w, kReviewHeading);
    // Plot width and height belong to the selected file, so without one both lines are replaced by
    // fixed texts and the numbers in the options are not shown.
    if (!s.file.selected()) {
        k.wputs(w, kReviewNoFile);
        k.wputs(w, kReviewNoSize);
    } else {
        k.wprintf(w, kReviewFile, s.file.name());
        k.wprintf(w, kReviewSize, real_text(o.plot_width), real_text(o.plot_height));
    }
    k.wprintf(w, kReviewDevice, device_type_name(o.device_type));
    // The same paper index is looked up in one of two name lists; roll decides which.
    k.wprintf(w, kReviewPaper, o.roll == 1 ? roll_paper_name(o.paper_index) : paper_name(o.paper_index));
    k.wprintf(w, kReviewPort, port_name(o.port));
    // Plotter numbers count from 1 and entries from 0, so plotter 3 shows entries[2]. A number
    // outside 1..kMaxPlotters, such as the 0 that apply_device_request sets, shows the first
    // entry's name.
    std::string_view config = s.table.entries[0].config_name;
    if (o.plotter_number >= 1 && o.plotter_number <= kMaxPlotters)
        config = s.table.entries[static_cast<std::size_t>(o.plotter_number - 1)].config_name;
    // For a name of blanks only the search returns npos; the min turns that into the full length,
    // since removing more characters than the view has is undefined.
    config.remove_prefix(std::min(config.find_first_not_of(' '), config.size()));
    k.wprintf(w, kReviewConfig, config);
    if (o.window_x > 0 && o.window_y > 0) {
        k.wprintf(w, kReviewWindowSize, real_text(o.window_x), real_text(o.window_y));
        // One window is named only when both numbers are positive; a 0 in either means all
        // windows.
        if (o.window_nx > 0 && o.window_ny > 0)
            k.wprintf(w, kReviewWindowOne, o.window_nx, o.window_ny, o.windows_across, o.windows_down);
        else
            k.wprintf(w, kReviewWindowAll, o.windows_across, o.windows_down);
    } else {
        k.wputs(w, kReviewNoWindowSize);
        k.wputs(w, kReviewNoWindowNumber);
    }
    if (o.page > 0) k.wprintf(w, kReviewPage, o.page);
    else k.wputs(w, kReviewNoPage);
    if (o.copies > 1) k.wprintf(w, kReviewCopies, o.copies);
    else k.wputs(w, kReviewNoCopies);
    // The sign carries the meaning: 2.5 is a factor, exactly 0 is kAutoscale, and a negative value
    // such as kScaleNotSet is no request.
    if (o.scale > 0) k.wprintf(w, kReviewScale, real_text(o.scale));
    else if (o.scale == 0) k.wputs(w, kReviewAutoscale);
    else k.wputs(w, kReviewNoScale);
    k.wputs(w, o.rotation == 1 ? kReviewRotation : kReviewNoRotation);
    // The range test guards the array index: placement 9 reads element 8, and kPlacementNotSet
    // (-1) goes to the other branch.
    if (o.placement >= 1 && o.placement <= 9)
        k.wprintf(w, kReviewPlacement, kPlacementNames[static_cast<std::size_t>(o.placement - 1)]);
    else
        k.wputs(w, kReviewNoPlacement);
    k.wputs(w, kReviewEnd);
    hold_and_close(k, w, s.on_input_wait);
}

void show_devices(VazeState& s) {
    show_full_width(s.kit, 0, kLastRow, kDeviceAttr, kDeviceTitle, s.on_input_wait, [&](Window* w) {
        // Names come from the file: shown as they stand, never read as markup.
        for (const std::string& line : plotter_list_lines(s.table)) s.kit.wputs_plain(w, kDeviceAttr, line);
        s.kit.wputs(w, kDeviceListEnd);
    });
}

void show_header(VazeState& s) {
    show_full_width(s.kit, 0, kLastRow, kHeaderAttr, kHeaderTitle, s.on_input_wait, [&](Window* w) {
        s.kit.wputs(w, kHeaderStart);
        // header_lines returns nothing unless a host file is open, so the window then holds just
        // the start and end texts.
        for (const std::string& line : s.file.header_lines()) s.kit.wputs(w, line);
        s.kit.wputs(w, kHeaderEnd);
    });
}

void show_file_warning(VazeState& s) {
    show_full_width(s.kit, 0, 10, kWarningAttr, kWarningTitle, s.on_input_wait, [&](Window* w) {
        s.kit.wputs(w, kFileWarning);
        s.kit.wputs(w, kPressAnyKey);
    });
}

void show_credits(VazeState& s) {
    show_full_width(s.kit, 0, kLastRow, kHelpAttr, kCreditsTitle, s.on_input_wait, [&](Window* w) {
        s.kit.wputs(w, kCreditsText);
        s.kit.wputs(w, kPressAnyKey);
    });
}

}  // namespace tb::frontend
