// Arbitrary bytes as tb-doc.cfg: the reader either gives a set-up whose
// every value lies in its range, or a message naming the file and a line
// of the text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "devices/document/document_config.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const tb::DocumentConfigResult r = tb::parse_document_config(text, "tb-doc.cfg");
    using L = tb::DocumentLimits;
    if (!r.config) {
        if (r.error.rfind("tb-doc.cfg line ", 0) != 0 || r.error.back() != '\n') std::abort();
        const long line = std::strtol(r.error.c_str() + 16, nullptr, 10);
        long lines = 1;
        for (char c : text) lines += c == '\n';
        if (line < 1 || line > lines) std::abort();
        return 0;
    }
    const tb::DocumentConfig& c = *r.config;
    if (!r.error.empty()) std::abort();
    if (c.resolution < L::kMinResolution || c.resolution > L::kMaxResolution) std::abort();
    if (c.unit < L::kMinUnit || c.unit > L::kMaxUnit) std::abort();
    for (double side : {c.paper.width_mm, c.paper.height_mm})
        if (!(side >= L::kMinPaperMm && side <= L::kMaxPaperMm)) std::abort();
    for (const tb::DocumentPen& p : c.pens)
        if (!(p.width_mm >= L::kMinPenMm && p.width_mm <= L::kMaxPenMm)) std::abort();
    if (!(c.margin_mm >= L::kMinMarginMm && c.margin_mm <= L::kMaxMarginMm)) std::abort();
    // A pen not defined draws as a defined one or a default of pens 1..8.
    for (int p = 0; p < tb::DocumentConfig::kPens; ++p)
        if (!c.pen_defined[static_cast<std::size_t>(p)] && (p == 0 || p > 8) &&
            !(c.drawn_pen(p) == c.pens[static_cast<std::size_t>(p == 0 ? 8 : p - 8)]))
            std::abort();
    const tb::PaperSize page = c.page();
    if (c.landscape && (page.width_mm >= page.height_mm) != *c.landscape && page.width_mm != page.height_mm)
        std::abort();
    if (!c.landscape && c.paper_by_size && !(page == c.paper)) std::abort();
    return 0;
}
