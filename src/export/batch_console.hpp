// What the programs that run the engine without a screen share (tb-export,
// tb-cupsfilter): the data files found beside the program, and the engine's
// text screen kept in memory and passed on as plain lines afterwards.
#pragma once
#include <string>
#include <vector>

namespace tb::exporter {

// The data files (fonts, symbols, library) are looked for along PATH; the
// directory of the running program is put first, so that the files beside
// it are found wherever it is started from.
void put_own_directory_on_path();

// The text the engine wrote to the screen FD (a file read from its start),
// as lines without their line ends. Nothing was cleared and no key waited
// for, so the key prompts and blank lines are left out.
std::vector<std::string> screen_lines(int fd);

}  // namespace tb::exporter
