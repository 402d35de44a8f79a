/*
 * Passes plot records to the text, symbol and library services, and puts off reading their files
 * until a record needs them. Start-up only sets flags or stores a loader; the first text, arc,
 * symbol or library record then triggers the load before it is carried out. Failures to load go
 * through one exit that ends the run.
 */
#include "render/renderer.hpp"

#include <utility>

#include "common/exit_request.hpp"
#include "dad/opcodes.hpp"

namespace tb::render {

void Renderer::fail(const LoadFailure& f) {
    host_.fail(f.lines, f.status);
    // Keeps the [[noreturn]] promise even with a host whose fail returns.
    throw ExitRequest{f.status};
}

void Renderer::load_fonts_and_symbols() {
    fonts_wanted_ = symbols_wanted_ = true;
}

void Renderer::need_fonts() {
    if (!fonts_wanted_) return;
    // Cleared before the load, so a failed read is not tried again.
    fonts_wanted_ = false;
    FontSet fonts;
    if (auto f = load_fonts(fonts)) fail(*f);
    text_.set_fonts(std::move(fonts));
    // A plot may select font 3 before its first text, while no fonts are loaded; font_asked_ kept
    // the 3, and it takes effect here.
    text_.select_font(font_asked_);
}

void Renderer::need_symbols() {
    if (!symbols_wanted_) return;
    symbols_wanted_ = false;
    SymbolFile symbols;
    if (auto f = load_symbols(symbols)) fail(*f);
    symbols_.set_file(std::move(symbols));
}

void Renderer::select_font(int32_t f) {
    font_asked_ = f;
    text_.select_font(f);
}

void Renderer::load_library(std::FILE* file) {
    if (!file) return;
    if (auto f = library_.load(file)) fail(*f);
}

void Renderer::free_fonts_and_symbols() {
    // Without clearing these, a later text or symbol would read the files again.
    fonts_wanted_ = symbols_wanted_ = false;
    text_.free_fonts();
    symbols_.free_file();
}

void Renderer::reset() {
    // Also puts font_asked_ back to 1, so a font chosen before the reset does not return when the
    // fonts are read later.
    select_font(1);
    library_.reset();
}

void Renderer::record(const dad::Record& r) {
    using namespace tb::dad;
    if (library_loader_ && r.opcode >= kCall && r.opcode <= kDivide) {
        // Taken first: a failure to load ends the run.
        const std::function<void()> load = std::move(library_loader_);
        // A moved-from std::function may still test true; the explicit null makes the load happen
        // once.
        library_loader_ = nullptr;
        load();
    }
    switch (r.opcode) {
        case kText:
            need_fonts();
            text_.draw(arg(r, 0), arg(r, 1), r.text_bytes());
            break;
        case kArc:
            // Arcs use the symbol file's circle table, so they need it even in a plot without
            // symbols.
            need_symbols();
            symbols_.arc(arg(r, 0), arg(r, 1), arg(r, 2), arg(r, 3), arg(r, 4), arg(r, 5), arg(r, 6));
            break;
        case kSymbol:
            need_symbols();
            symbols_.draw(arg(r, 0), arg(r, 1), arg(r, 2));
            break;
        case kTextAttributes:
            text_.set_attributes(arg(r, 0), arg(r, 1), arg(r, 2), arg(r, 3), arg(r, 4), arg(r, 5));
            break;
        case kSymbolAttributes: symbols_.set_attributes(arg(r, 0), arg(r, 1), arg(r, 2), arg(r, 3)); break;
        case kFont: select_font(arg(r, 0)); break;
        case kCall: library_.call(arg(r, 0), arg(r, 1), arg(r, 2)); break;
        case kReturn: library_.return_from_call(); break;
        case kPush: library_.push(r.arguments()); break;
        case kTextArgument: library_.text_argument(r.text_bytes()); break;
        case kJumpIf: library_.jump_if(arg(r, 0), arg(r, 1), arg(r, 2), arg(r, 3)); break;
        case kSet:
        case kAdd:
        case kSubtract:
        case kMultiply:
        case kDivide: library_.register_op(r.opcode, arg(r, 0), arg(r, 1)); break;
        default: break;
    }
}

}  // namespace tb::render
