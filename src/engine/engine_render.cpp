/*
 * Gives the renderer its view of the engine and gives the engine its render services. Calls travel
 * in a loop: the interpreter hands a record to EngineRender, which passes it to the Renderer,
 * which draws back through Host into the engine's line, area and driver functions. Host and the
 * interpreter therefore work on the same drawing state, and Host keeps stacks so that a temporary
 * line style or edge store can be undone. Pushes and pops must pair up in last-in, first-out
 * order.
 */
#include "engine/engine_render.hpp"

#include <deque>
#include <string>
#include <vector>

#include "engine/areas.hpp"
#include "engine/engine.hpp"
#include "engine/interpreter.hpp"
#include "engine/line.hpp"
#include "engine/messages.hpp"
#include "platform/console.hpp"
#include "render/render_host.hpp"
#include "render/renderer.hpp"

namespace tb::engine {

namespace {

using namespace tb::dad;

// The engine seen from the rendering services.
class Host final : public render::RenderHost {
public:
    explicit Host(Engine& e) : e_(e) {}

    void line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override { engine::line(e_, x1, y1, x2, y2); }
    void push_line_style(int32_t type, int32_t width) override {
        styles_.push_back(e_.draw.style);
        set_line_style(e_, type, width);
    }
    // The whole saved struct comes back, dash phase included, so an interrupted dash pattern
    // resumes where it stood. A pop with nothing saved is ignored.
    void pop_line_style() override {
        if (styles_.empty()) return;
        e_.draw.style = styles_.back();
        styles_.pop_back();
    }
    void area_start(int32_t pattern, int32_t pen) override { engine::area_start(e_, pattern, pen); }
    void area_end() override { engine::area_end(e_); }
    bool area_collecting() const override { return e_.draw.area.collecting != 0; }
    // Sets the current area aside and starts with an empty store and collecting off, so edges
    // recorded meanwhile cannot mix with the outer area's. With two levels open, the first saved
    // state points to the engine's own store and the second to the first private one.
    void begin_private_area() override {
        areas_.push_back(e_.draw.area);
        stores_.emplace_back();
        e_.draw.area.collecting = 0;
        e_.draw.area.store = &stores_.back();
    }
    void end_private_area() override {
        if (areas_.empty()) return;
        // Restoring the state first moves the store pointer back to the outer level before the
        // private vector it pointed to is destroyed.
        e_.draw.area = areas_.back();
        areas_.pop_back();
        stores_.pop_back();
    }
    void record_text_edge(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
        // Text strokes arrive in device units, so they are clipped against the device box and not
        // the plot-unit window.
        const Box& c = e_.draw.device_clip;
        collect_segment(e_, c, x1, y1, x2, y2);
    }

    render::Point to_device(int32_t x, int32_t y) const override {
        Point p = engine::to_device(e_.xf, x, y);
        return {p.x, p.y};
    }
    bool transform_valid() const override { return e_.xf.state == kTransformValid; }
    render::DeviceMatrix device_matrix() const override {
        return {e_.desc.M11, e_.desc.M12, e_.desc.M21, e_.desc.M22};
    }
    Box device_clip() const override { return e_.draw.device_clip; }
    void move_to(int32_t x, int32_t y) override { e_.driver->move_to(x, y); }
    void draw_to(int32_t x, int32_t y) override { e_.driver->draw_to(x, y); }
    void set_text_being_drawn(bool on) override { e_.draw.text_being_drawn = on ? 1 : 0; }

    // A null source means the plot file, so a caller that switched to records in memory gets back
    // by passing null.
    void set_record_source(ByteSource* memory) override {
        if (memory)
            e_.reader.set_source(*memory);
        else
            e_.reader.set_source(e_.file);
    }

    void print_message(const std::string& text) override { e_.console.write(text); }
    void fail(const std::vector<std::string>& lines, int status) override { engine::fail(e_.console, lines, status); }

private:
    Engine& e_;
    std::vector<LineStyle> styles_;
    std::vector<AreaState> areas_;
    // Private edge stores, one per level; a deque keeps their addresses.
    std::deque<std::vector<Edge>> stores_;
};

// The engine's render services: a Renderer drawing through the engine as its
// host, with the library machine as the record reader's context while loaded.
class EngineRender final : public RenderServices {
public:
    explicit EngineRender(Engine& e) : host_(e), renderer_(host_) {}

    void load_fonts_and_symbols(Engine&) override { renderer_.load_fonts_and_symbols(); }
    void load_library(Engine& e, std::FILE* library) override {
        renderer_.load_library(library);
        // The context belongs to the renderer, so the reader must not keep this pointer after the
        // EngineRender is gone; free_library clears it.
        e.reader.set_context(&renderer_.record_context());
    }
    void want_library(Engine& e, std::function<void()> load) override {
        e.reader.set_context(&renderer_.record_context());
        renderer_.want_library(std::move(load));
    }
    void free_library(Engine& e) override {
        // The reader lets go of the context before the library behind it is freed.
        e.reader.set_context(nullptr);
        renderer_.free_library();
        renderer_.free_fonts_and_symbols();
    }
    void reset(Engine&) override { renderer_.reset(); }
    void record(Engine&, const Record& r) override { renderer_.record(r); }
    void text_attributes(Engine&, int32_t height, int32_t width, int32_t spacing, int32_t angle, int32_t slant,
                         int32_t pitch) override {
        renderer_.text_attributes(height, width, spacing, angle, slant, pitch);
    }
    void draw_text(Engine&, int32_t x, int32_t y, std::string_view text) override {
        renderer_.draw_text(x, y, text);
    }

private:
    // Declared before renderer_ because members are constructed in this order and the renderer is
    // given the host in its constructor.
    Host host_;
    render::Renderer renderer_;
};

}  // namespace

std::unique_ptr<RenderServices> make_engine_render(Engine& e) { return std::make_unique<EngineRender>(e); }

}  // namespace tb::engine
