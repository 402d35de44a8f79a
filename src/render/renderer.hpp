// The rendering services as the engine uses them: the start-up loads of the
// font, symbol and library files, the drawing-state reset, and the records
// of text, arcs, symbols, their attributes, fonts and the library machine.
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string_view>

#include "dad/reader.hpp"
#include "dad/record.hpp"
#include "render/library_machine.hpp"
#include "render/render_host.hpp"
#include "render/stroke_text.hpp"
#include "render/symbols.hpp"

namespace tb::render {

class Renderer {
public:
    explicit Renderer(RenderHost& host) : host_(host), text_(host), symbols_(host), library_(host) {}
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Start-up, after open_device: tb-plot.fnt and tb-plot.dat, each found by
    // the PATH search, are wanted; each is read when the plot first draws
    // with it (a text; a symbol or an arc), so a plot without them starts at
    // once. A failure shows its message through the host and ends the run
    // (host.fail; ExitRequest).
    void load_fonts_and_symbols();
    // Reads what load_fonts_and_symbols asked for, now.
    void need_fonts();
    void need_symbols();
    // Start-up, after the drawing-state reset: the library file the engine
    // opened (and closes afterwards). A header or file it cannot use is
    // reported and the plot goes on without a library; no memory for the
    // machine's areas ends the run.
    void load_library(std::FILE* file);
    // Start-up: LOAD (which calls load_library) runs when the plot first
    // uses the library machine (records 33 to 43).
    void want_library(std::function<void()> load) { library_loader_ = std::move(load); }
    // End of the run: the library memory, then the fonts and symbols.
    void free_library() {
        library_loader_ = nullptr;
        library_.free();
    }
    void free_fonts_and_symbols();

    // Drawing-state reset: font 1; the library back at call depth 0 with an
    // empty stack, reading from the plot file.
    void reset();

    // Records 2, 3, 4, 12, 13, 18 and 33 to 43; others are ignored.
    void record(const dad::Record& r);

    // What the engine itself writes: the window caption.
    void text_attributes(int32_t height, int32_t width, int32_t spacing, int32_t angle, int32_t slant,
                         int32_t pitch) {
        text_.set_attributes(height, width, spacing, angle, slant, pitch);
    }
    void draw_text(int32_t x, int32_t y, std::string_view text) {
        need_fonts();
        text_.draw(x, y, text);
    }

    // The reader's context: computed arguments and text table entries.
    dad::RecordContext& record_context() { return library_; }

    StrokeText& text() { return text_; }
    Symbols& symbols() { return symbols_; }
    LibraryMachine& library() { return library_; }

private:
    [[noreturn]] void fail(const LoadFailure& f);
    // The font the plot asked for, chosen again once the fonts are read.
    void select_font(int32_t f);

    RenderHost& host_;
    bool fonts_wanted_ = false, symbols_wanted_ = false;
    std::function<void()> library_loader_;
    int32_t font_asked_ = 1;
    StrokeText text_;
    Symbols symbols_;
    LibraryMachine library_;
};

}  // namespace tb::render
