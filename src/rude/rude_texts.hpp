// The fixed texts of tb-rude: its window titles, prompts, error texts and
// closing messages, written exactly as they stand.
#pragma once
#include <array>
#include <string_view>

namespace tb::rude {

inline constexpr std::string_view kBannerTitle = " TAMBRIX RUDE, Version 1.1 ";
inline constexpr std::string_view kWarningTitle = " TAMBRIX RUDE Warning Window ";
inline constexpr std::string_view kErrorTitle = " TAMBRIX RUDE Error Window ";
inline constexpr std::string_view kHelpTitle = " TAMBRIX RUDE Help Window ";
inline constexpr std::string_view kDeviceTitle = " TAMBRIX RUDE Device Window ";

inline constexpr std::string_view kBannerText =
    "\n  TAMBRIX RUDE - the system plotter configuration program\n\n"
    "  Adds, changes and removes the plotters of TB-PLOT.CFG.\n"
    "  Type HELP or ? for the list of commands.\n\n";
inline constexpr std::string_view kCompatibleText = "  Compatible with TAMBRIX-PLOT Version 2.2 or later.\n";


// Error codes of the command loop. kNoErrorText: a dialog window could not
// be opened, and the Error Window says only that the command was ignored.
enum ErrorCode : int {
    kNoErrorText = -1,
    kNotRecognised = 0,
    kNumberOutOfRange = 1,
    kNumberExpected = 2,
    kTableFull = 3,
    kBadDeviceType = 4,
    kBadPort = 5,
    kBadPageSize = 6,
    // A device configuration file name that cannot be stored as one word of
    // at most 63 characters.
    kBadConfigName = 7,
};

inline constexpr std::array<std::string_view, 8> kErrorTexts{
    "  \n  Input error          : input not recognised\n",
    "  \n  Input error          : plotter number out of range\n",
    "  \n  Input error          :  number expected\n",
    "  \n  Error ADDing plotter :  no space available in configuration table\n",
    "  \n  Device error         :  invalid device type selected\n",
    "  \n  Device error         :  invalid output port selected\n",
    "  \n  Device error         :  invalid page size selected\n",
    "  \n  Device error         :  invalid configuration file name\n"
    "                          (one word of at most 63 characters, no blanks)\n",
};

// The text for CODE, empty for a code without one.
constexpr std::string_view error_text(int code) {
    return code >= 0 && code < static_cast<int>(kErrorTexts.size()) ? kErrorTexts[static_cast<std::size_t>(code)]
                                                                      : std::string_view{};
}

inline constexpr std::array<std::string_view, 12> kHelpLines{
    "  Available commands are :\n\n",
    "  HELp / ?          Lists available commands\n",
    "  ADD               Adds new plotter to the configuration table\n",
    "  DELete n          Removes plotter specified by index n from the\n",
    "                    configuration table and renumbers other plotters\n",
    "                    above it to retain sequential indexing\n",
    "  MODify n          allows the contents table entry n to be modified\n",
    "  DISplay           Lists plotters currently on the system\n",
    "  QUIt              Aborts program and returns to DOS\n",
    "  END               Ends command input section and stores any changes\n",
    "                    in the configuration file\n\n",
    "  Press any key to continue .....",
};

// The creation dialog.
inline constexpr std::string_view kNotFoundText =
    "\n  Unable to find system configuration file\n"
    "  TB-PLOT.CFG. O.K. to create one in the current\n"
    "  DOS directory ? (y = yes, n = no) .....";
inline constexpr std::string_view kDefaultChosenText =
    "\n  Default configuration (Plotter 1 = C.G.A.,"
    "  E.G.A. or V.G.A.) selected.\n\n";

// Field dialogs.
inline constexpr std::string_view kDeviceTypePrompt = "  Enter device type index ---> ";
inline constexpr std::string_view kPortPrompt = "  Enter output port index ---> ";
inline constexpr std::string_view kPageSizePrompt = "  Enter page size index ---> ";
inline constexpr std::string_view kRollPrompt = "\n  Roll feed or cut sheet (Enter R or C) ---> ";
inline constexpr std::string_view kConfigWantedPrompt = "\n  Configuration file required ? (y = yes, n = no) ---> ";
inline constexpr std::string_view kConfigNamePrompt = "\n\n  Enter configuration file name ---> ";

// The Device Window: the plotter list (plotter_list_lines), then this.
inline constexpr std::string_view kDeviceListEnd = "\n  Press any key to continue .....";

// On the console, after the windows are gone.
inline constexpr std::string_view kAbortedByUser = "\n\nProgram aborted by user - returning to DOS.\n\n";
inline constexpr std::string_view kCreateFailed = "\n\nFailed to create configuration file - returning to DOS.\n\n";
inline constexpr std::string_view kSavedPart1 = "\n\nNew parameters saved in configuration file -";
inline constexpr std::string_view kSavedPart2 = " returning to DOS.\n\n";

}  // namespace tb::rude

namespace tb::rude {

// Ends that the fixed texts above do not cover: a TB-PLOT.CFG that cannot be
// read as a plotter table, and a table that cannot be stored.
inline constexpr std::string_view kUnreadableHeading = "  \n  TB-PLOT.CFG cannot be used as it stands:\n  ";
inline constexpr std::string_view kUnreadableAdvice = "  The file is left unchanged.\n\n";
inline constexpr std::string_view kUnreadableEnd = "Program aborted - TB-PLOT.CFG left unchanged - returning to DOS.\n\n";
inline constexpr std::string_view kNotSaved =
    "The new parameters were NOT saved; TB-PLOT.CFG is as it was - returning to DOS.\n\n";

}  // namespace tb::rude
