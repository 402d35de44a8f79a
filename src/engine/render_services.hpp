// What the interpreter asks of the rendering services: stroke text, symbols
// and arcs, the subroutine library, and the loading of their data files.
// The engine owns one RenderServices; without text and symbol code the
// records are read and skipped (SkipRender).
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string_view>

#include "dad/record.hpp"

namespace tb::engine {

struct Engine;

class RenderServices {
public:
    virtual ~RenderServices() = default;

    // Start-up: the stroke font and the symbol file, loaded after open_device.
    // A failure ends the run (the services print its message and throw
    // ExitRequest).
    virtual void load_fonts_and_symbols(Engine& e) = 0;
    // Start-up: the library file, opened by the engine and closed after this.
    virtual void load_library(Engine& e, std::FILE* library) = 0;
    // Start-up: LOAD (which opens the library file and hands it to
    // load_library) is run when the plot first uses the library; a plot
    // without library calls never reads it. By default it is run at once.
    virtual void want_library(Engine& e, std::function<void()> load) {
        (void)e;
        load();
    }
    // The end of the run, before close_device: the library memory.
    virtual void free_library(Engine& e) = 0;

    // Drawing-state reset: font 1, library call depth 0 (back to the plot file).
    virtual void reset(Engine& e) = 0;

    // Records 2 (text), 3 (arc), 4 (symbol), 12 (text attributes),
    // 13 (symbol attributes), 18 (font) and 33 to 43 (library machine).
    virtual void record(Engine& e, const dad::Record& r) = 0;

    // What the engine itself draws as text: the window caption.
    virtual void text_attributes(Engine& e, int32_t height, int32_t width, int32_t spacing, int32_t angle,
                                 int32_t slant, int32_t pitch) = 0;
    virtual void draw_text(Engine& e, int32_t x, int32_t y, std::string_view text) = 0;
};

// Reads the records and draws nothing: for a build without text and symbols,
// and for measuring the engine alone.
class SkipRender final : public RenderServices {
public:
    void load_fonts_and_symbols(Engine&) override {}
    void load_library(Engine&, std::FILE*) override {}
    void want_library(Engine&, std::function<void()>) override {}
    void free_library(Engine&) override {}
    void reset(Engine&) override {}
    void record(Engine&, const dad::Record&) override {}
    void text_attributes(Engine&, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override {}
    void draw_text(Engine&, int32_t, int32_t, std::string_view) override {}
};

}  // namespace tb::engine
