// The option block that the host writes at the head of a link-mode file:
// lines PAG, WIN SIZ, WIN, AUT, SCA, COP, DEV, PLA, ROT, MON, ended by END.
// Each line of the block is taken into the options and then blanked into a
// COM line of the same length, so that the converter and any later run
// ignore it.
#pragma once
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/options.hpp"

namespace tb::frontend {

// What a DEV line asks for: a device of its own, or plotter n of
// TB-PLOT.CFG (SLAVE).
struct DeviceRequest {
    enum Kind { None, Device, Slave } kind = None;
    int16_t device_type = 0;
    bool uses_port = false;         // the port comes from p
    std::optional<int16_t> host_port;  // p as the host numbers its ports; absent when not given
    std::optional<int16_t> roll;    // absent: left as it is
    std::optional<int16_t> paper_index;
    int16_t slave_plotter = 0;      // Slave: n
};

// Puts a Device request into OPTIONS (plotter number 0, device type, port,
// paper). False, changing nothing, when the device needs a port and p is
// missing or not one of the host's six ports (0 to 5).
bool apply_device_request(const DeviceRequest& device, Options& options);

// Applies one option line to OPTIONS. A DEV line is not applied: it is
// returned in *DEVICE (kind None for every other line).
void apply_option_line(std::string_view line, Options& options, DeviceRequest* device);

// The host's port number p as a port index: 0 file, 1..2 com1..2, 3..5
// lpt1..3; -1 for any other p.
int16_t host_port_index(int p);

// The line blanked into a comment of the same length in bytes: "COM", then
// blanks, then the line end as it was ("\n" or "\r\n"). A line shorter than
// three characters before its end keeps its length: "COM" is cut.
std::string comment_line(std::string_view line);

struct BlockLine {
    long offset = 0;   // where the line starts in the file
    std::string text;  // as read, line end included
};

struct OptionBlock {
    std::vector<BlockLine> lines;  // the lines to take and blank, in order; the last is END
    bool newline_missing = false;  // a line without a line end stopped the reading
    long end_offset = 0;           // the position after the block (0 without one)
};

// Reads the block from the start of F without changing the file and leaves
// F at its end. The block is every line up to and including the first line
// that begins with END. When no such line comes before the first GLO line,
// the end of the file or a line without a line end (newline_missing), the
// file has no block: no lines, end offset 0.
OptionBlock read_option_block(std::FILE* f);

// Blanks every line of BLOCK in the file and flushes it. False when a write
// fails.
bool blank_option_block(std::FILE* f, const OptionBlock& block);

}  // namespace tb::frontend
