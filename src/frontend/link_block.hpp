// The option block that the host writes at the head of a link-mode file:
// lines PAG, WIN SIZ, WIN, AUT, SCA, COP, DEV, PLA, ROT, MON, ended by END.
// Each line of the block is taken into the options and then blanked into a
// COM line of the same length, so that the converter and any later run
// ignore it. Blocks of any size are read and rewritten as streams.
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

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

// Where the block lies; its lines are read again from the file as they are
// needed, so memory does not grow with the block.
struct OptionBlock {
    long end_offset = 0;           // the position after the block (0 without one)
    long lines = 0;                // its lines, the END line included
    bool newline_missing = false;  // a line without a line end stopped the reading
};

// Finds the block from the start of F without changing the file and leaves
// F at its end. The block is every line up to and including the first line
// that begins with END. When no such line comes before the first GLO line,
// the end of the file or a line without a line end (newline_missing), the
// file has no block: no lines, end offset 0.
OptionBlock read_option_block(std::FILE* f);

// Reads the lines of BLOCK from the start of F, in order and with their
// line ends, handing each to TAKE; leaves F at the block's end. False when
// the file no longer holds them.
bool for_each_block_line(std::FILE* f, const OptionBlock& block, const std::function<void(std::string_view)>& take);

// Copies IN to OUT with every line of BLOCK blanked into its comment line
// and everything after the block as it is. False when a read or write fails.
bool copy_blanked(std::FILE* in, const OptionBlock& block, std::FILE* out);

// Replaces the file PATH by its copy with BLOCK blanked, written beside it
// and put in its place when complete: a run killed meanwhile leaves the file
// as it was. False with errno set on failure, the file then as it was.
bool blank_option_block(const std::string& path, const OptionBlock& block);

}  // namespace tb::frontend
