// tb-vaze run in-process: its own scratch directory with PATH naming only
// "bin" inside it, keys from a script (Enter after its end), console output
// into a file, the screen kept at every wait for input, and the hand-over to
// tb-plot recorded instead of executed.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "common/exit_request.hpp"
#include "dad/byte_source.hpp"
#include "dad/reader.hpp"
#include "dad/writer.hpp"
#include "frontend/vaze_app.hpp"
#include "platform/console.hpp"
#include "platform/text_screen.hpp"
#include "support/files.hpp"
#include "support/home_test.hpp"

namespace tb::test {

namespace fs = std::filesystem;

inline std::string row_text(const TextScreen& s, int row, int col = 0, int count = TextScreen::kCols) {
    return s.text(col, row, count);
}

// A bordered row of an 80-column window holding TEXT.
inline std::string inner(const std::string& text) {
    std::string s = text;
    s.resize(78, ' ');
    return "║" + s + "║";
}

// A DAD file: a spool header of 23 zeros, then pages of the given size
// (0.1 mm), numbered from 1, each with one line; the last page ends the plot.
inline std::string dad_plot(int pages = 1, int width = 4200, int height = 2970) {
    std::string out;
    dad::RecordWriter w(out);
    w.write(dad::kSpoolHeader, std::vector<int32_t>(23, 0));
    for (int p = 1; p <= pages; ++p) {
        w.write(dad::kPageStart, {p});
        w.write(dad::kPlotSize, {width, height});
        w.write(dad::kPolyline, {0, 0, 100, 100});
        w.write(dad::kPageEnd, {p == pages ? 1 : 0});
    }
    return out;
}

// The records of a DAD file as read_raw gives them (opcode, items).
struct RawRecord {
    int16_t opcode;
    std::vector<int32_t> items;
};
inline std::vector<RawRecord> dad_records(const fs::path& p) {
    const std::string bytes = read_file(p);
    dad::MemorySource src(bytes);
    dad::RecordReader reader(src);
    dad::Record r;
    std::vector<RawRecord> out;
    while (reader.read_raw(r) == dad::ReadStatus::record)
        out.push_back({r.opcode, std::vector<int32_t>(r.args.begin(), r.args.begin() + r.count)});
    return out;
}

// The records of a DAD file after its spool header, one line each as
// "opcode item item ...", for comparing a whole converted file at once.
inline std::vector<std::string> records_after_header(const fs::path& p) {
    std::vector<std::string> out;
    const auto records = dad_records(p);
    for (std::size_t i = 1; i < records.size(); ++i) {
        std::string line = std::to_string(records[i].opcode);
        for (int32_t v : records[i].items) line += " " + std::to_string(v);
        out.push_back(line);
    }
    return out;
}

class VazeTest : public HomeTest {
protected:
    // Runs tb-vaze with ARGS (after the program name) on KEYS (terminal
    // bytes; "\n" is Enter) and gives its exit status.
    int run(const std::vector<std::string>& args, const std::string& keys = "") {
        int in[2];
        if (::pipe(in) != 0) std::abort();
        if (::write(in[1], keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) std::abort();
        ::close(in[1]);
        const int out = ::open((home_ / "console.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int status = -1;
        waits_.clear();
        exec_.reset();
        {
            Console console(in[0], out);
            frontend::VazeState state(console);
            state.on_input_wait = [this](const TextScreen& s) { waits_.push_back(s); };
            state.exec = [this](const std::string& name, const std::vector<std::string>& a, std::string* why) {
                std::vector<std::string> call{name};
                call.insert(call.end(), a.begin(), a.end());
                exec_ = call;
                if (exec_fails_) *why = "not found";
                return !exec_fails_;
            };
            diagnostics_.clear();
            state.diagnostic = [this](std::string_view line) { diagnostics_.emplace_back(line); };
            if (converter_) {
                state.converter_available = [] { return true; };
                state.convert = converter_;
            }
            std::vector<std::string> argv{"tb-vaze"};
            argv.insert(argv.end(), args.begin(), args.end());
            try {
                status = frontend::run_vaze(state, argv);
            } catch (const ExitRequest& r) {
                status = r.status;
            }
            final_ = console.screen();
        }
        ::close(in[0]);
        ::close(out);
        output_ = read_file(home_ / "console.out");
        return status;
    }

    // Runs the command window (no mode word) on KEYS.
    int dialogue(const std::string& keys) { return run({}, keys); }

    // The screens at waits whose top row shows TITLE.
    std::vector<TextScreen> with_title(std::string_view title) const {
        std::vector<TextScreen> out;
        for (const TextScreen& s : waits_)
            if (row_text(s, 0).find(title) != std::string::npos) out.push_back(s);
        return out;
    }
    // The texts of the Error Windows shown, row 1 to 3 joined.
    std::vector<std::string> errors() const {
        std::vector<std::string> out;
        for (const TextScreen& s : with_title(" TAMBRIX PLOT Error Window ")) out.push_back(row_text(s, 2));
        return out;
    }

    void set_cfg(const std::string& text) const { write_file(home_ / "tb-plot.cfg", text); }

    // The spool header values the hand-over left in FILE.
    std::vector<int32_t> header_of(const fs::path& file) const {
        const auto records = dad_records(file);
        if (records.empty() || records[0].opcode != dad::kSpoolHeader) return {};
        return records[0].items;
    }

    std::vector<TextScreen> waits_;
    TextScreen final_;
    std::string output_;
    std::vector<std::string> diagnostics_;           // the lines beside the console texts
    std::optional<std::vector<std::string>> exec_;  // program name, then its arguments
    bool exec_fails_ = false;
    std::function<frontend::ConversionOutcome(frontend::ConversionJob&)> converter_;
};

// The spool header values with the given ones set (index, value).
inline std::vector<int32_t> header(std::initializer_list<std::pair<int, int32_t>> set) {
    std::vector<int32_t> v(23, 0);
    for (auto [i, x] : set) v[static_cast<std::size_t>(i)] = x;
    return v;
}

}  // namespace tb::test
