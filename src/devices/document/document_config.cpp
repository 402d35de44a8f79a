/*
 * Turns the text of a document configuration into a DocumentConfig, and answers the questions that
 * depend on several of its settings together. parse_document_config() starts from the defaults,
 * cuts the text into lines and gives the words of each to a new LineParser, which writes into the
 * one shared config; a later line therefore overrides an earlier one. The first faulty line ends
 * the parse and the config is dropped, so callers never see a half-read one. page() and
 * drawn_pen() then settle orientation and pen substitution when asked, which lets the lines come
 * in any order.
 */
#include "devices/document/document_config.hpp"

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

#include "devices/config_words.hpp"

namespace tb {

namespace {

// The lengths are compared first, so that "A" does not pass for "A4" and equal_over() is only
// asked about characters both words have.
bool same_word(std::string_view a, std::string_view b) {
    return a.size() == b.size() && equal_over(a, b, a.size());
}

// One line's words up to a remark: a word beginning with "#" that is not a
// colour, or any such word at the line's start.
std::vector<std::string_view> line_words(std::string_view line) {
    std::vector<std::string_view> words = split_words(line);
    for (std::size_t i = 0; i < words.size(); ++i) {
        // In "PEN 1 COLOUR #ff0000 # red" the fourth word is a colour and stays, while the lone
        // "#" ends the line. A remark that itself begins with a colour, after other words, is not
        // recognised as one and stays among the words.
        if (words[i][0] != '#' || (i > 0 && colour_from_word(words[i]))) continue;
        words.resize(i);
        break;
    }
    return words;
}

// Parses one line. The word list must not be empty, since parse() reads words_[0] unchecked;
// parse_document_config() skips lines without words. next_ is the index of the first word not yet
// used.
class LineParser {
public:
    LineParser(DocumentConfig& cfg, std::vector<std::string_view> words) : cfg_(cfg), words_(std::move(words)) {}

    // An empty string when the line is sound, else what is wrong with it.
    std::string parse() {
        const std::string_view key = words_[0];
        next_ = 1;
        if (is_keyword(key, "FORMAT")) return format();
        if (is_keyword(key, "PAPER")) return paper();
        if (is_keyword(key, "ORIENTATION")) return orientation();
        if (is_keyword(key, "RESOLUTION")) return integer("RESOLUTION", DocumentLimits::kMinResolution,
                                                          DocumentLimits::kMaxResolution, cfg_.resolution);
        if (is_keyword(key, "UNIT"))
            return integer("UNIT", DocumentLimits::kMinUnit, DocumentLimits::kMaxUnit, cfg_.unit);
        if (is_keyword(key, "PEN")) return pen();
        if (is_keyword(key, "BACKGROUND")) return background();
        if (is_keyword(key, "MARGIN")) return margin();
        return "unknown keyword " + std::string(key);
    }

private:
    std::optional<std::string_view> next() {
        if (next_ >= words_.size()) return std::nullopt;
        return words_[next_++];
    }
    // Called last, after the value has been stored. That order does no harm, because a fault here
    // makes parse_document_config() discard the whole config.
    std::string rest_is_empty(std::string_view keyword) {
        if (next_ < words_.size())
            return std::string(keyword) + ": unexpected " + std::string(words_[next_]);
        return {};
    }

    std::string format() {
        const auto w = next();
        const auto f = w ? format_from_word(*w) : std::nullopt;
        if (!f) return "FORMAT needs PDF, SVG or PNG";
        cfg_.format = *f;
        return rest_is_empty("FORMAT");
    }

    std::string paper() {
        const auto w = next();
        if (!w) return "PAPER needs A4, A3, A2, A1, A0, LETTER, LEGAL or a width and height in mm";
        // A name is tried first; any other word must be a width followed by a height.
        // paper_by_size is set both ways, so that the last PAPER line decides how page() treats
        // the sides.
        if (auto named = named_paper(*w)) {
            cfg_.paper = *named;
            cfg_.paper_by_size = false;
            return rest_is_empty("PAPER");
        }
        const auto h = next();
        const auto width = whole_real(*w);
        const auto height = h ? whole_real(*h) : std::nullopt;
        if (!width || !height)
            return "PAPER needs A4, A3, A2, A1, A0, LETTER, LEGAL or a width and height in mm";
        for (double v : {*width, *height})
            if (v < DocumentLimits::kMinPaperMm || v > DocumentLimits::kMaxPaperMm)
                return "PAPER sides must lie between 10 and 5000 mm";
        cfg_.paper = PaperSize{*width, *height};
        cfg_.paper_by_size = true;
        return rest_is_empty("PAPER");
    }

    std::string orientation() {
        const auto w = next();
        if (w && same_word(*w, "LANDSCAPE"))
            cfg_.landscape = true;
        else if (w && same_word(*w, "PORTRAIT"))
            cfg_.landscape = false;
        else
            return "ORIENTATION needs LANDSCAPE or PORTRAIT";
        return rest_is_empty("ORIENTATION");
    }

    // Both bounds are allowed values, and OUT keeps its old value when the word is missing, not a
    // whole number or out of range.
    std::string integer(std::string_view keyword, int lo, int hi, int& out) {
        const auto w = next();
        const auto v = w ? whole_integer<int32_t>(*w) : std::nullopt;
        if (!v || *v < lo || *v > hi)
            return std::string(keyword) + " needs a whole number from " + std::to_string(lo) + " to " +
                   std::to_string(hi);
        out = *v;
        return rest_is_empty(keyword);
    }

    std::string pen() {
        const auto n_word = next();
        const auto n = n_word ? whole_integer<int32_t>(*n_word) : std::nullopt;
        if (!n || *n < 0 || *n > 15) return "PEN needs a pen number from 0 to 15";
        // Works on a copy of the pen as it stands, so that COLOUR and WIDTH may come on separate
        // lines and add up. The copy is stored only once the whole line is sound.
        DocumentPen p = cfg_.pens[static_cast<std::size_t>(*n)];
        bool any = false;
        while (auto w = next()) {
            // The value is fetched before the attribute is known; if it is missing, the branch for
            // that attribute reports it.
            const auto value = next();
            if (is_keyword(*w, "COLOUR") || is_keyword(*w, "COLOR")) {
                const auto c = value ? colour_from_word(*value) : std::nullopt;
                if (!c) return "PEN COLOUR needs a colour #rrggbb";
                p.colour = *c;
            } else if (is_keyword(*w, "WIDTH")) {
                const auto mm = value ? whole_real(*value) : std::nullopt;
                if (!mm || *mm < DocumentLimits::kMinPenMm || *mm > DocumentLimits::kMaxPenMm)
                    return "PEN WIDTH needs millimetres from 0.01 to 20";
                p.width_mm = *mm;
            } else {
                return "PEN: unexpected " + std::string(*w) + " (COLOUR or WIDTH)";
            }
            any = true;
        }
        if (!any) return "PEN needs COLOUR #rrggbb or WIDTH mm";
        cfg_.pens[static_cast<std::size_t>(*n)] = p;
        // From here on drawn_pen() uses this pen's own entry. After "PEN 9 WIDTH 0.5" pen 9 has
        // its default black and no longer follows what was set for pen 1.
        cfg_.pen_defined[static_cast<std::size_t>(*n)] = true;
        return {};
    }

    std::string background() {
        const auto w = next();
        const auto c = w ? colour_from_word(*w) : std::nullopt;
        if (!c) return "BACKGROUND needs a colour #rrggbb";
        cfg_.background = *c;
        return rest_is_empty("BACKGROUND");
    }

    std::string margin() {
        const auto w = next();
        const auto mm = w ? whole_real(*w) : std::nullopt;
        if (!mm || *mm < DocumentLimits::kMinMarginMm || *mm > DocumentLimits::kMaxMarginMm)
            return "MARGIN needs millimetres from 0 to 100";
        cfg_.margin_mm = *mm;
        return rest_is_empty("MARGIN");
    }

    DocumentConfig& cfg_;
    std::vector<std::string_view> words_;
    std::size_t next_ = 1;
};

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    // The cast is needed because tolower() is undefined for negative values other than EOF.
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::array<DocumentPen, DocumentConfig::kPens> DocumentConfig::default_pens() {
    // Pen 1 black, then colours that stay apart on paper and screen; pens 0
    // and 9..15 are those of the 8-pen plotter unless defined.
    static constexpr std::array<Rgb, kPens> kColours{{
        {130, 80, 30},   {0, 0, 0},      {220, 20, 30},  {0, 140, 50},  {20, 60, 200},  {200, 0, 160},
        {0, 160, 170},   {240, 130, 0},  {130, 80, 30},  {0, 0, 0},     {220, 20, 30},  {0, 140, 50},
        {20, 60, 200},   {200, 0, 160},  {0, 160, 170},  {240, 130, 0},
    }};
    std::array<DocumentPen, kPens> pens{};
    for (std::size_t i = 0; i < pens.size(); ++i) pens[i] = DocumentPen{kColours[i], 0.25};
    return pens;
}

// A pen without a PEN line borrows the entry of one from 1 to 8: pen 0 takes pen 8, pen 9 takes
// pen 1, pen 15 takes pen 7. With only "PEN 1 COLOUR #ff0000" given, pen 9 is drawn red as well.
const DocumentPen& DocumentConfig::drawn_pen(int p) const {
    // The 8-pen plotter's pen for each engine pen.
    static constexpr std::array<int, kPens> kEightPens{8, 1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 5, 6, 7};
    // Keeps the index within the 16 entries for whatever number comes in: 17 becomes 1.
    const auto i = static_cast<std::size_t>(p & 15);
    return pens[pen_defined[i] ? i : static_cast<std::size_t>(kEightPens[i])];
}

PaperSize DocumentConfig::page() const {
    // landscape is an optional, so this tests that no orientation was given, not that it is
    // portrait. "PAPER 200 300" alone stays 200 wide; with ORIENTATION LANDSCAPE it becomes 300 by
    // 200. A named paper without an orientation is turned to landscape, A4 to 297 by 210.
    if (paper_by_size && !landscape) return paper;
    const double small = std::min(paper.width_mm, paper.height_mm);
    const double large = std::max(paper.width_mm, paper.height_mm);
    return landscape.value_or(true) ? PaperSize{large, small} : PaperSize{small, large};
}

std::optional<PaperSize> named_paper(std::string_view word) {
    static constexpr std::pair<std::string_view, PaperSize> kPapers[] = {
        {"A4", {210, 297}},  {"A3", {297, 420}},           {"A2", {420, 594}},         {"A1", {594, 841}},
        {"A0", {841, 1189}}, {"LETTER", {215.9, 279.4}}, {"LEGAL", {215.9, 355.6}},
    };
    for (const auto& [name, size] : kPapers)
        if (same_word(word, name)) return size;
    return std::nullopt;
}

std::optional<DocumentFormat> format_from_word(std::string_view word) {
    if (same_word(word, "PDF")) return DocumentFormat::Pdf;
    if (same_word(word, "SVG")) return DocumentFormat::Svg;
    if (same_word(word, "PNG")) return DocumentFormat::Png;
    return std::nullopt;
}

// The switch has no default label, so a compiler can warn when a new format lacks its case; the
// last return serves only values outside the enum.
const char* format_extension(DocumentFormat f) {
    switch (f) {
        case DocumentFormat::Pdf: return "pdf";
        case DocumentFormat::Svg: return "svg";
        case DocumentFormat::Png: return "png";
    }
    return "pdf";
}

const char* format_mime_type(DocumentFormat f) {
    switch (f) {
        case DocumentFormat::Pdf: return "application/pdf";
        case DocumentFormat::Svg: return "image/svg+xml";
        case DocumentFormat::Png: return "image/png";
    }
    return "application/pdf";
}

// Takes exactly "#" and six hex digits, so a short form such as "#14c" is refused. "#143cc8" gives
// 1*16+4 = 20, 3*16+12 = 60 and 12*16+8 = 200.
std::optional<Rgb> colour_from_word(std::string_view word) {
    if (word.size() != 7 || word[0] != '#') return std::nullopt;
    int v[6];
    for (int i = 0; i < 6; ++i)
        if ((v[i] = hex_digit(word[static_cast<std::size_t>(i) + 1])) < 0) return std::nullopt;
    return Rgb{static_cast<uint8_t>(v[0] * 16 + v[1]), static_cast<uint8_t>(v[2] * 16 + v[3]),
               static_cast<uint8_t>(v[4] * 16 + v[5])};
}

DocumentConfigResult parse_document_config(std::string_view text, std::string_view file_name) {
    DocumentConfig cfg;
    int number = 0;
    while (!text.empty()) {
        // Blank lines and remarks are counted too, so that the number in a message matches the
        // line in the file.
        ++number;
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // A last line without a newline leaves nothing behind, which ends the loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const auto words = line_words(line);
        if (words.empty()) continue;
        // Whatever follows END is not looked at, so faults there go unreported.
        if (is_keyword(words[0], "END")) break;
        const std::string fault = LineParser(cfg, words).parse();
        if (!fault.empty())
            return {std::nullopt, std::string(file_name) + " line " + std::to_string(number) + ": " + fault + ".\n"};
    }
    return {cfg, {}};
}

}  // namespace tb
