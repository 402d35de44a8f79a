// The document driver's configuration file (tb-doc.cfg): one keyword per
// line with its values, a word beginning with "#" that is not a colour
// starting a remark, keywords matched without
// regard to case over their length, up to a line "END" or the end of file.
//
//   FORMAT PDF|SVG|PNG
//   PAPER A4|A3|A2|A1|A0|LETTER|LEGAL     or   PAPER width height   (mm)
//   ORIENTATION LANDSCAPE|PORTRAIT         (a named paper is landscape
//                                          unless this says otherwise; a
//                                          width and height stay as given)
//   RESOLUTION dpi                         PNG dots per inch
//   UNIT n                                 device units per mm
//   PEN n [COLOUR #rrggbb] [WIDTH mm]      pens 0..15
//   BACKGROUND #rrggbb
//   MARGIN mm                              kept blank on every side
//   END
//
// Pens that the file does not define draw as the 8-pen HP-GL plotter draws
// them: pen 0 as pen 8, pens 9..15 as pens 1..7.
//
// Every value is range-checked; the first fault is reported with the file's
// name and the line's number and nothing of the file is used.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tb {

enum class DocumentFormat { Pdf, Svg, Png };

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

struct DocumentPen {
    Rgb colour;
    double width_mm = 0.25;
    bool operator==(const DocumentPen&) const = default;
};

struct PaperSize {
    double width_mm = 297, height_mm = 210;  // as given; orientation applied later
    bool operator==(const PaperSize&) const = default;
};

struct DocumentConfig {
    static constexpr int kPens = 16;  // engine pens 0..15

    DocumentFormat format = DocumentFormat::Pdf;
    PaperSize paper{210, 297};
    bool paper_by_size = false;  // given as width and height, not by name
    std::optional<bool> landscape;  // empty: as the paper says
    int resolution = 150;
    int unit = 40;
    double margin_mm = 0;
    std::array<DocumentPen, kPens> pens = default_pens();
    std::array<bool, kPens> pen_defined{};  // by a PEN line
    Rgb background{255, 255, 255};

    static std::array<DocumentPen, kPens> default_pens();
    // The page in millimetres with the orientation applied: the longer side
    // across for landscape, down for portrait; a paper given by its size
    // without an orientation as given.
    PaperSize page() const;
    // The pen that draws for engine pen P.
    const DocumentPen& drawn_pen(int p) const;
};

struct DocumentConfigResult {
    std::optional<DocumentConfig> config;
    std::string error;  // "tb-doc.cfg line 3: ...", when config is empty
};

// Reads TEXT (the contents of the file FILE_NAME, used in messages),
// starting from the defaults.
DocumentConfigResult parse_document_config(std::string_view text, std::string_view file_name);

// Paper names: "A4".."A0", "LETTER", "LEGAL" (any case), width and height
// in millimetres with the shorter side first; nullopt for other words.
std::optional<PaperSize> named_paper(std::string_view word);
// "pdf", "svg" or "png" in any case.
std::optional<DocumentFormat> format_from_word(std::string_view word);
// "pdf", "svg" or "png": the file name extension of a format.
const char* format_extension(DocumentFormat f);
// "application/pdf", "image/svg+xml" or "image/png": what a print server is told.
const char* format_mime_type(DocumentFormat f);
// "#rrggbb".
std::optional<Rgb> colour_from_word(std::string_view word);

// Limits shared by the file's keywords and tb-export's options.
struct DocumentLimits {
    static constexpr double kMinPaperMm = 10, kMaxPaperMm = 5000;
    static constexpr int kMinResolution = 10, kMaxResolution = 2400;
    static constexpr int kMinUnit = 4, kMaxUnit = 1000;
    static constexpr double kMinMarginMm = 0, kMaxMarginMm = 100;
    static constexpr double kMinPenMm = 0.01, kMaxPenMm = 20;
    static constexpr double kMaxPixels = 20000;  // PNG pixels along either side
};

}  // namespace tb
