// What a plot's output ports wrote, kept by the engine for its report after
// the plot, and whether the plot's files are to be kept at all.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "devices/pen_path/plot_statistics.hpp"

namespace tb {

struct WrittenOutput {
    std::string path;     // the file or device
    uint64_t bytes = 0;
    int pages = 0;        // page ends seen while it was open
    bool device = false;  // a printer or serial device, not a file
    bool kept = true;     // false: a file dropped because the plot failed
    int job = 0;          // a print server's job number (path: its queue)
};

struct PlotOutputs {
    // Cleared by the engine when the plot is refused, aborted or fails: the
    // file ports then drop their files at close, leaving what stood before.
    bool keep = true;
    // Counted by the engine before each end_page.
    int pages_ended = 0;
    // Bytes handed to every port so far, and whether one is a device.
    uint64_t bytes_sent = 0;
    bool sending_to_device = false;
    std::vector<WrittenOutput> written;
    // A pen plotter's figures, one entry per page ended.
    std::vector<PageStatistics> pen_plotter_pages;
    // Told after every block written (the engine's progress line).
    std::function<void()> on_block;
    // A diagnostic line for standard error (no line end).
    std::function<void(const std::string&)> note;
    // A line about the port's handshake for the driver trace, when one is
    // kept (no line end).
    std::function<void(const std::string&)> trace;
    // The title of a print server's job: the plot file's name.
    std::string job_title;

    void say(const std::string& line) const {
        if (note) note(line);
    }
};

}  // namespace tb
