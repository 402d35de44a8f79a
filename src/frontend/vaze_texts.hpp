// The fixed texts of tb-vaze: window titles, messages, error texts and the
// lines of the information windows, written exactly as they stand.
#pragma once
#include <array>
#include <string_view>

namespace tb::frontend {

// Window titles.
inline constexpr std::string_view kBannerTitle = " TAMBRIX PLOT, Version 2.2 ";
// The blanks at both ends belong to each window title.
inline constexpr std::string_view kErrorTitle = " TAMBRIX PLOT Error Window ";
inline constexpr std::string_view kPageSizeTitle = " TAMBRIX PLOT Page Size Window ";
inline constexpr std::string_view kHelpTitle = " TAMBRIX PLOT Help Window ";
inline constexpr std::string_view kReviewTitle = " TAMBRIX PLOT Option Review Window ";
inline constexpr std::string_view kDeviceTitle = " TAMBRIX PLOT Device Window ";
inline constexpr std::string_view kHeaderTitle = " TAMBRIX PLOT Plotfile Header Display Window ";
inline constexpr std::string_view kWarningTitle = " TAMBRIX PLOT Warning Window ";
inline constexpr std::string_view kCreditsTitle = " TAMBRIX PLOT Whodunnit Window ";

// The banner.
inline constexpr std::string_view kBannerText =
    "\n  TAMBRIX PLOT - the plot preparation and command front-end\n\n"
    "  Choose a plotfile and a plotter, set size, scale and placement,\n"
    "  then END to plot. Type HELP or ? for the list of commands.\n\n";
// One sentence runs over this line and the next, so the two are passed to open_main_windows
// together and in this order.
inline constexpr std::string_view kCompatibleLine1 =
    "  Compatible with all TAMBRIX plotfiles except 3300/4400 User\n";
inline constexpr std::string_view kCompatibleLine2 = "  Defined Symbols and *DRAW SHEET.\n";

// Shown in the command window only in restart mode, after any notices from reading the
// configuration file.
inline constexpr std::string_view kPlotCompleted = " Plot completed.\n\n";

// Console messages.
inline constexpr std::string_view kConfigNotFound1 = "\n\nSystem configuration file TB-PLOT.CFG not found.\n";
// The three texts are written one after another by report_config_missing; the first opens with
// blank lines and the last closes with one.
inline constexpr std::string_view kConfigNotFound2 = "TB-PLOT aborted - returning to DOS.\n\n";
inline constexpr std::string_view kConfigNotFound3 = "Run TB-RUDE to configure system.\n\n";
// Link mode writes this before it waits for a key, and the program ends once the key has come.
inline constexpr std::string_view kLinkKeyPrompt = "Press any key to continue...\n\n";
inline constexpr std::string_view kAbortedByUser = "\n\nProgram aborted by user - returning to DOS.\n\n";
// Leaving the command loop without a plot file is not a failure: run_interactive returns 0 after
// this text, as it does after QUIt.
inline constexpr std::string_view kNoPlotfile = "\n\nNo plotfile specified - returning to DOS.\n\n";
// Written only in start and restart modes, between the conversion and the hand-over to tb-plot.
inline constexpr std::string_view kStartingPlot = "\n\nStarting plot\n\n";
// The console gets only this general text; the reason why tb-plot did not start goes to the
// diagnostic lines, and the exit status is 1.
inline constexpr std::string_view kSchedulingError = "Scheduling error\n";

// The program's name and the word batch count as arguments too, so this appears when there are
// fewer than four.
inline constexpr std::string_view kBatchUsage = "Usage : tb-vaze batch <filename> <plotter no.>\n\n";
// Texts with conversions that go to console.print are plain C strings, while the fixed ones are
// string_views for console.write. The arguments at the call must match the conversions in number,
// type and order.
inline constexpr const char* kPlotterNotConfigured = "\nPlotter number %d not configured\n";
inline constexpr std::string_view kPlotAbortedBatchPlotter = "Plot aborted\n\n";
// Differs from the batch text above by its full stop, and from kPlotAborted by its blank line.
// Link mode also uses it when the DEV line has no usable port.
inline constexpr std::string_view kPlotAbortedLinkPlotter = "Plot aborted.\n\n";
inline constexpr std::string_view kPlotfileNotFound = "Plotfile not found.\n";
// Batch mode's answer when the file opens but no plot size is found in it; kPlotAborted follows.
inline constexpr std::string_view kPlotfileCorrupt = "Plotfile corrupt.\n";
inline constexpr std::string_view kPlotAborted = "Plot aborted.\n";

// Link mode prints this for an open that fails for any reason but an overlong name, which has its
// own text.
inline constexpr const char* kLinkOpenFailed = "Failed to open input file %s\n";
// A warning, not an end: link mode goes on to look for the sheet after writing it.
inline constexpr std::string_view kNewlineNotFound = "Newline not found\n";
// Ends link mode when no sheet size is found after the option block. The conversion has not begun
// by then, so the host file is unchanged.
inline constexpr std::string_view kLinkNotPlotfile = "Plotfile not in correct format.\n";

// Our own messages, for cases the original left open.
inline constexpr std::string_view kLinkUsage = "Usage : tb-vaze tbxlink <filename>\n\n";
// The limit of 63 is spelled out here and again in the last entry of kErrorTexts, so both must
// change together. An unscoped enumerator of this same name would clash, hence kNameTooLongError
// below.
inline constexpr const char* kNameTooLong = "Plotfile name %s is too long (at most 63 characters).\n";
// Used when the DEV line gave a port number that was refused; kLinkNoPort covers a line that gave
// none.
inline constexpr const char* kLinkBadPort = "\nPort number %d of the DEV line out of range 0 to 5\n";
// Covers a failure to reopen, blank or close the host file. It can appear only after the
// conversion has succeeded, and the plot is then not handed over.
inline constexpr const char* kLinkBlankFailed = "Failed to rewrite the option block of %s\n";
inline constexpr std::string_view kLinkNoPort = "\nDEV line without a port number\n";
// The file name comes first, then the reason from SpoolWrite::error.
inline constexpr const char* kSpoolWriteFailed = "Failed to write the spool header into %s: %s\n";
// Appended directly to the reader's error text with nothing between them, so that text has to end
// its own line.
inline constexpr std::string_view kConfigUnreadableEnd = "TB-PLOT aborted - returning to DOS.\n\n";

// Error codes of the command loop and the texts the Error Window shows.
enum ErrorCode : int {
    // Each value is the index of its text in kErrorTexts, so a new code goes at the end and its
    // text at the same position there.
    kNotRecognised = 0,
    kFileNotFound = 1,
    kNotPlotfile = 2,
    kPlotterOutOfRange = 3,
    kPortOutOfRange = 4,
    kPaperOutOfRange = 5,
    kScaleOutOfRange = 6,
    kBadCopies = 7,
    kNeedsPlotfile = 8,
    kPageNotFound = 9,
    kNumberExpected = 10,
    kFilenameExpected = 11,
    kWindowSizeOutOfRange = 12,
    kWindowNumberOutOfRange = 13,
    kPlacementOutOfRange = 14,
    kNoHeader = 15,
    kSizeNotAvailable = 16,
    kSizeWindowFailed = 17,
    // Our own: a plot file name that cannot be held.
    kNameTooLongError = 18,
};

// Indexed by ErrorCode. The text for code 8 is two adjacent literals joined into one entry; a
// comma between them would make 20 entries and not compile. An entry left out would compile, but
// would shift the later texts and leave the last one empty.
inline constexpr std::array<std::string_view, 19> kErrorTexts{
    "  \n  Input error     : input not recognised\n",
    "  \n  Plotfile error  : file not found\n",
    "  \n  Plotfile error  : file not in correct format for plotfile\n",
    "  \n  Device error    : plotter number out of range\n",
    "  \n  Device error    : comms. port index out of range\n",
    "  \n  Device error    : paper size index out of range\n",
    "  \n  Scaling error   : factor out of range 0.01 -> 100.0\n",
    "  \n  Copies error    : how many copies do you want ?\n",
    "  \n  Input error     : plotfile must be specified before\n"
    "                    using this command\n",
    "  \n  Input error     : requested page not found\n",
    "  \n  Input error     : number expected\n",
    "  \n  Plotfile error  : filename expected\n",
    "  \n  Window error    : window size(s) out of range\n",
    "  \n  Window error    : window number out of range\n",
    "  \n  Placement error : placement index out of range\n",
    "  \n  Label error     : B.P.S. plotfiles do not have a header\n",
    "  \n  Size error      : Command not available with this device\n",
    "  \n  Size error      : Command buggered\n",
    "  \n  Plotfile error  : file name too long (at most 63 characters)\n",
};

// The text for CODE, empty for a code without one.
constexpr std::string_view error_text(int code) {
    // The test for a negative code comes before the cast, which would turn -1 into a huge index.
    // Code 18 gives the last text; 19 and -1 give an empty one.
    return code >= 0 && code < static_cast<int>(kErrorTexts.size()) ? kErrorTexts[static_cast<std::size_t>(code)]
                                                                      : std::string_view{};
}

// The paper size dialog.
inline constexpr std::string_view kPaperSizePrompt = "\n  Enter paper size index ---> ";
// Both prompts end without a newline, so the answer is typed on the same line.
inline constexpr std::string_view kRollPrompt = "\n  Roll feed or cut sheet (Enter R or C) ---> ";

// The Help Window.
inline constexpr std::array<std::string_view, 21> kHelpLines{
    "  Available commands are :\n\n",
    "  FILe filename     This specifies the plotfile\n",
    "  ON n              Selects the output device (see DISplay)\n",
    "  WINdow SIZe x y   Sets window size in m.m.\n",
    "  WINdow nx ny      Sets window number\n",
    "  PLAce n           Specifies placement, where : n = 1 for top left,\n",
    "                    2 for centre left,..., 9 for bottom right\n",
    "  SCAle factor      Sets the scaling factor (values 0.01 -> 100.0)\n",
    "  AUToscale         Selects autoscaling\n",
    "  COPies n          Sets number of copies required\n",
    "  ROTate (ON/OFF)   Switches rotation on/off\n",
    "  PAGe n            Selects specific page for plotting\n",
    "  REView            Lists current option selections\n",
    "  HELp / ?          Lists available commands\n",
    "  DISplay           Lists plotters currently on the system\n",
    "  LABel             Displays plotfile header (not B.P.S. files)\n",
    "  QUIt              Aborts program and returns to DOS\n",
    "  SIZe              Selects paper size on CalComp and ZETA plotters\n",
    "  END               Ends command input section and commences\n",
    "                    plot rendering\n\n",
    "  Press any key to continue .....",
};

// The Option Review Window.
inline constexpr std::string_view kReviewHeading = "  Current user options are :\n\n";
// Many review lines come as alternatives for one row, a value or its absence. Their labels are
// padded so that the colons line up, and a new row needs the same width.
inline constexpr std::string_view kReviewNoFile =
    "  Plotfile name                    : Not Selected\n";
inline constexpr std::string_view kReviewNoSize = "  Plot Size (in m.m.)              : -\n\n";
// These formats are string_views, yet each spans a whole literal, so a terminating null follows
// its data. A shortened view would not have that.
inline constexpr std::string_view kReviewFile = "  Plotfile name                    : %s\n";
// Both sizes are %s, so the numbers must be turned into text before they are filled in.
inline constexpr std::string_view kReviewSize = "  Plot Size (in m.m.)              : %s x %s\n\n";
inline constexpr std::string_view kReviewDevice = "  Output device                    : %s\n";
inline constexpr std::string_view kReviewPaper = "  Page Size                        : %s\n";
inline constexpr std::string_view kReviewPort = "  Port to which device is attached : %s\n";
inline constexpr std::string_view kReviewConfig = "  Device configuration file        : %s\n\n";
inline constexpr std::string_view kReviewWindowSize = "  Window Size (in m.m.)            : %s x %s\n";
// Takes four integers, the chosen window before "of" and the window counts after it: 2, 1, 3, 2
// reads "2 1 of 3 2". The variant for all windows takes only the last pair.
inline constexpr std::string_view kReviewWindowOne = "  Window Number                    : %d %d of %d %d\n";
inline constexpr std::string_view kReviewWindowAll = "  Window Number                    : All of %d %d\n";
inline constexpr std::string_view kReviewNoWindowSize = "  Window Size (in m.m.)            : Not Set\n";
inline constexpr std::string_view kReviewNoWindowNumber = "  Window Number                    : -\n";
// Page numbers count from 1, as spool_values takes 0 to mean that no page was requested.
inline constexpr std::string_view kReviewPage = "  Requested Page                   : %d\n";
inline constexpr std::string_view kReviewNoPage = "  Requested Page                   : -\n";
inline constexpr std::string_view kReviewCopies = "  Number of Copies                 : %d\n";
inline constexpr std::string_view kReviewNoCopies = "  Number of Copies                 : None\n";
// The row has three forms: a factor already turned into text, autoscaling, or nothing set.
inline constexpr std::string_view kReviewScale = "  Scaling Factor                   : %s\n";
inline constexpr std::string_view kReviewAutoscale = "  Scaling Factor                   : Autoscale\n";
inline constexpr std::string_view kReviewNoScale = "  Scaling Factor                   : Not Set\n";
inline constexpr std::string_view kReviewNoRotation = "  Rotation                         : None\n";
// The angle is part of the text because rotation is only switched on or off.
inline constexpr std::string_view kReviewRotation = "  Rotation                         : 90 Degrees\n";
inline constexpr std::string_view kReviewNoPlacement = "  Placement                        : Not Set\n";
inline constexpr std::string_view kReviewPlacement = "  Placement                        : %s\n";
inline constexpr std::string_view kReviewEnd = "  \n  Press any key to continue .....";
// The order runs down each column, left to right, as in the help text for PLAce. Placement n is at
// index n - 1: 2 is "Centre Left" at index 1, and 9 is "Bottom Right" at index 8.
inline constexpr std::array<std::string_view, 9> kPlacementNames{
    "Top Left",  "Centre Left",  "Bottom Left",  "Top Centre",  "Centre Centre",
    "Bottom Centre", "Top Right", "Centre Right", "Bottom Right",
};

// The Device Window: the plotter list (plotter_list_lines), then this.
inline constexpr std::string_view kDeviceListEnd = "\n  Press any key to continue .....";

// The Plotfile Header Display Window.
inline constexpr std::string_view kHeaderStart = "\n\n";
// Ends without a newline, like the closing lines of the other windows that wait for a key.
inline constexpr std::string_view kHeaderEnd = "  \n  Press any key to continue .....";

// The Warning Window.
inline constexpr std::string_view kFileWarning =
    "\n  File warning : file already specified, together with\n"
    "  associated PAGE and WINDOW requests will be ignored.\n\n\n\n\n";

// The credits.
inline constexpr std::string_view kCreditsText =
    "\n\n  TAMBRIX PLOT, Version 2.2\n\n"
    "  Command front-end, plot engine, device drivers, host file\n"
    "  converter, window kit and configuration program were written\n"
    "  by the TAMBRIX PLOT development team.\n\n"
    "  Thanks to everyone who drew, plotted, tested and reported.\n\n\n";

}  // namespace tb::frontend
