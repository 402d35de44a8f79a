// A fake engine for the rendering services: it records what is drawn and
// offers a plot transform of integer scale, plus a small interpreter that
// runs plot records through the renderer and the library machine.
#pragma once
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/exit_request.hpp"
#include "dad/byte_source.hpp"
#include "dad/reader.hpp"
#include "dad/text_form.hpp"
#include "render/font_file.hpp"
#include "render/render_host.hpp"
#include "render/renderer.hpp"

namespace tb::render::testing {

struct Segment {
    int32_t x1, y1, x2, y2;
    friend bool operator==(const Segment&, const Segment&) = default;
};

inline std::ostream& operator<<(std::ostream& os, const Segment& s) {
    return os << "(" << s.x1 << "," << s.y1 << ")-(" << s.x2 << "," << s.y2 << ")";
}

class FakeHost : public RenderHost {
public:
    // Plot to device: device = plot * scale + origin (scale_y may be negative).
    int32_t scale_x = 1, scale_y = 1, origin_x = 0, origin_y = 0;
    bool valid = true;
    Box clip{-1000000, -1000000, 1000000, 1000000};

    std::vector<Segment> lines;        // the line primitive, plot units
    std::vector<Segment> device;       // move_to + draw_to pairs, device units
    std::vector<Segment> text_edges;   // record_text_edge, device units
    std::vector<std::string> events;   // styles, areas, text flag, in order
    std::vector<std::string> messages;
    std::vector<int32_t> line_types;   // the line type in force for each line
    bool collecting = false;
    bool text_flag = false;
    std::function<void(dad::ByteSource*)> on_source;

    void line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
        lines.push_back({x1, y1, x2, y2});
        line_types.push_back(style_.back());
    }
    void push_line_style(int32_t type, int32_t width) override {
        style_.push_back(type);
        events.push_back("style " + std::to_string(type) + " " + std::to_string(width));
    }
    void pop_line_style() override {
        if (style_.size() > 1) style_.pop_back();
        events.push_back("style back");
    }
    void area_start(int32_t pattern, int32_t pen) override {
        collecting = true;
        events.push_back("area start " + std::to_string(pattern) + " " + std::to_string(pen));
    }
    void area_end() override {
        collecting = false;
        events.push_back(text_flag ? "area end (text)" : "area end");
    }
    bool area_collecting() const override { return collecting; }
    void begin_private_area() override {
        saved_collecting_.push_back(collecting);
        collecting = false;
        events.push_back("private area");
    }
    void end_private_area() override {
        collecting = saved_collecting_.back();
        saved_collecting_.pop_back();
        events.push_back("area restored");
    }
    void record_text_edge(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
        text_edges.push_back({x1, y1, x2, y2});
    }
    Point to_device(int32_t x, int32_t y) const override {
        return {x * scale_x + origin_x, y * scale_y + origin_y};
    }
    bool transform_valid() const override { return valid; }
    DeviceMatrix device_matrix() const override {
        return {static_cast<double>(scale_x), 0, 0, static_cast<double>(scale_y)};
    }
    Box device_clip() const override { return clip; }
    void move_to(int32_t x, int32_t y) override { pen_ = {x, y}; }
    void draw_to(int32_t x, int32_t y) override {
        device.push_back({pen_.x, pen_.y, x, y});
        pen_ = {x, y};
    }
    void set_text_being_drawn(bool on) override {
        text_flag = on;
        events.push_back(on ? "text on" : "text off");
    }
    void set_record_source(dad::ByteSource* memory) override {
        if (on_source) on_source(memory);
    }
    void print_message(const std::string& text) override { messages.push_back(text); }
    void fail(const std::vector<std::string>& lines, int status) override {
        failed_lines = lines;
        throw ExitRequest{status};
    }
    std::vector<std::string> failed_lines;

private:
    std::vector<int32_t> style_{1};
    std::vector<bool> saved_collecting_;
    Point pen_;
};

// One glyph of a test font: strokes of glyph points (a, b); a point
// {kStrokeCommand, c} is a command.
struct TestGlyph {
    int code;
    int16_t advance, x_ref, y_ref;
    std::vector<std::pair<int16_t, int16_t>> words;  // without the final glyph end
};

inline Font make_font(std::initializer_list<TestGlyph> glyphs) {
    Font f;
    f.strokes = {kStrokeCommand, kGlyphEnd};  // codes without a glyph
    for (auto& g : f.glyphs) g = {0, 0, 12000, 12000};
    for (const TestGlyph& g : glyphs) {
        f.glyphs[static_cast<size_t>(g.code)] = {static_cast<int16_t>(f.strokes.size()), g.advance, g.x_ref, g.y_ref};
        for (auto [a, b] : g.words) {
            f.strokes.push_back(a);
            f.strokes.push_back(b);
        }
        f.strokes.push_back(kStrokeCommand);
        f.strokes.push_back(kGlyphEnd);
    }
    return f;
}

// What the small interpreter saw of a record it did not hand to the renderer.
struct Seen {
    int16_t opcode;
    std::vector<int32_t> args;
    std::string text;
};

// Runs plot records (dadtool text form) through a renderer: the library
// records, text, symbols and attributes go to the renderer; everything else
// is noted in `seen`. The reader switches to the library memory and back as
// the machine asks. Reading stops at a page end or the end of the records.
class MiniPlot {
public:
    FakeHost host;
    Renderer renderer{host};
    std::vector<Seen> seen;
    std::vector<std::string> drawn_texts;  // text records, as read

    MiniPlot() {
        host.on_source = [this](dad::ByteSource* memory) {
            reader_.set_source(memory ? *memory : static_cast<dad::ByteSource&>(file_));
        };
        reader_.set_context(&renderer.record_context());
    }

    // Loads a library given in the text form; false when it did not load.
    bool load_library(const std::string& source) {
        std::string bytes = assemble(source);
        auto failure = renderer.library().load_bytes(bytes);
        EXPECT_FALSE(failure.has_value());
        return renderer.library().loaded();
    }

    // Returns the number of records read (the final page end included).
    int run(const std::string& source, int limit = 10000) {
        plot_ = assemble(source);
        file_.reset(std::span(reinterpret_cast<const unsigned char*>(plot_.data()), plot_.size()));
        reader_.set_source(file_);
        int n = 0;
        auto r = std::make_unique<dad::Record>();
        while (n < limit) {
            dad::ReadStatus s = reader_.read(*r);
            if (s != dad::ReadStatus::record) {
                EXPECT_EQ(s, dad::ReadStatus::end) << reader_.error().message;
                break;
            }
            ++n;
            if (r->opcode == dad::kPageEnd) break;
            dispatch(*r);
        }
        return n;
    }

    static std::string assemble(const std::string& source) {
        std::string out;
        dad::AssembleError error;
        EXPECT_TRUE(dad::assemble(source, out, error)) << "line " << error.line << ": " << error.message;
        return out;
    }

    // The records of one opcode that the interpreter saw.
    std::vector<Seen> of(int16_t opcode) const {
        std::vector<Seen> v;
        for (const Seen& s : seen)
            if (s.opcode == opcode) v.push_back(s);
        return v;
    }

private:
    void dispatch(const dad::Record& r) {
        switch (r.opcode) {
            case dad::kText:
                drawn_texts.emplace_back(r.text.data());
                [[fallthrough]];
            case dad::kArc:
            case dad::kSymbol:
            case dad::kTextAttributes:
            case dad::kSymbolAttributes:
            case dad::kFont:
            case dad::kCall:
            case dad::kReturn:
            case dad::kPush:
            case dad::kTextArgument:
            case dad::kJumpIf:
            case dad::kSet:
            case dad::kAdd:
            case dad::kSubtract:
            case dad::kMultiply:
            case dad::kDivide: renderer.record(r); break;
            default: {
                auto a = r.arguments();
                seen.push_back({r.opcode, {a.begin(), a.end()}, std::string(r.text_bytes())});
            }
        }
    }

    std::string plot_;
    dad::MemorySource file_;
    dad::RecordReader reader_{file_};
};

}  // namespace tb::render::testing
