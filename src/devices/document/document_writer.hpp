// The three document formats behind one small interface: the document
// driver tracks pens and positions and hands each writer whole paths in
// integer device units (1/UNIT mm, x to the right, y down the page).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "devices/document/document_config.hpp"

namespace tb {

// Where a writer's bytes go; false once the output failed (the writer then
// stops producing).
using DocumentBytes = std::function<bool(std::string_view)>;

struct DocumentPage {
    int32_t width = 0, height = 0;  // device units
    double width_mm = 0, height_mm = 0;
    double units_per_mm = 40;
    Rgb background{255, 255, 255};
    // Pens 0..15 as drawn: colour and line width in device units.
    std::array<Rgb, DocumentConfig::kPens> colours{};
    std::array<double, DocumentConfig::kPens> widths{};
};

// What a document says about itself (PDF Info, SVG title).
struct DocumentInfo {
    std::string title;    // the plot file's name
    std::string creator;  // "tb-export 1.0"
};

class DocumentWriter {
public:
    virtual ~DocumentWriter() = default;
    virtual void begin_page(const DocumentPage& page) = 0;
    // Lines from here on are drawn with PEN (0..15), joined round.
    virtual void set_pen(int pen) = 0;
    // A new line starts at (x, y); only followed by line_to.
    virtual void move_to(int32_t x, int32_t y) = 0;
    virtual void line_to(int32_t x, int32_t y) = 0;
    // The rectangle x0 <= x <= x1, y0 <= y <= y1 (device units, may be
    // fractional at its edges) filled in PEN's colour.
    virtual void fill_rect(double x0, double y0, double x1, double y1, int pen) = 0;
    // Throws std::runtime_error when the page cannot be made (not for a
    // failed write: DocumentBytes tells the caller of those).
    virtual void end_page() = 0;
    // The document's tail, after its last page.
    virtual void finish() = 0;
};

std::unique_ptr<DocumentWriter> make_pdf_writer(DocumentBytes out, DocumentInfo info);
std::unique_ptr<DocumentWriter> make_svg_writer(DocumentBytes out, DocumentInfo info);
// RESOLUTION dots per inch; the page is DocumentPage's size in pixels,
// rounded up.
std::unique_ptr<DocumentWriter> make_png_writer(DocumentBytes out, int resolution);

// Pixels across LENGTH_MM at RESOLUTION dots per inch: rounded up, so that
// nothing of the page is cut off.
int64_t document_pixels(double length_mm, int resolution);

}  // namespace tb
