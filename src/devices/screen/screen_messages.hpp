// The screen preview's texts (code page 437), each an 80-column overlay line
// unless it says otherwise.
#pragma once
#include <string_view>

namespace tb::screen::text {

// Console lines when no graphics adapter is there.
constexpr std::string_view kNoAdapter = "No graphics apaptor detected.\n";
constexpr std::string_view kPlotAborted = "Plot aborted.\n\n";
constexpr std::string_view kPressAnyKey = "Press any key to continue....\n";

constexpr std::string_view kHelp1 =
    "      F1 = Help on/off, F2 = Overview, F3 / ENTER = Continue with next page     ";
constexpr std::string_view kHelp2 =
    "      F4 = Save view, F5 = Zoom, F6 = Restore view, F10 / ESC = Abort Plot      ";
constexpr std::string_view kViewSaved =
    "          Current view saved. F6 will restore it after further zooming.         ";
constexpr std::string_view kMouseCorner1 =
    "   Locate 1st corner of zoom window with mouse then press either mouse button.          ";
constexpr std::string_view kMouseCorner2 =
    "   Locate 2nd corner of zoom window with mouse then press either mouse button.          ";
constexpr std::string_view kInvalidPosition =
    "    INVALID CURSOR POSITION SELECTED. RE-ENTER POSITION.                        ";
// The arrows are code page 437 0x18, 0x19, 0x1A, 0x1B.
constexpr std::string_view kKeysCorner1 =
    "    Locate 1st corner of zoom window with cursor keys \x18 \x19 \x1A \x1B  then press ENTER       ";
constexpr std::string_view kKeysSpeed =
    "    Use F4 key to change cursor speed                                                      ";
constexpr std::string_view kKeysCorner2 =
    "    Locate 2nd corner of zoom window then press ENTER                                          ";

}  // namespace tb::screen::text
