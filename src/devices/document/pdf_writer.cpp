// PDF of our own: the header, then per page its content streams (about
// 1 MiB of drawing each, compressed at the fastest level) and the page
// object, then the page tree, the Info dictionary, the cross-reference
// table and the trailer. Only the page list and the objects' offsets are
// kept, so memory stays the same whatever the number of pages and lines.
//
// Coordinates are the driver's integer device units: one `cm` per page
// turns them into points with y up, so every point is written as two
// integers. Colour and width are set only when they change.
#include <libdeflate.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <optional>
#include <vector>

#include "devices/document/document_numbers.hpp"
#include "devices/document/document_writer.hpp"

namespace tb {

namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;
constexpr std::size_t kStreamBytes = 1 << 20;  // drawing per content stream
constexpr int kCompressionLevel = 1;
// A long path is stroked in parts, so that a viewer never holds a huge one.
constexpr std::size_t kPathSegments = 4096;

// Object numbers fixed at the start; pages and streams follow from 4.
constexpr int kCatalog = 1, kPageTree = 2, kInfo = 3;

void append_colour(std::string& s, const Rgb& c, const char* op) {
    append_reals(s, {c.r / 255.0, c.g / 255.0, c.b / 255.0});
    s += ' ';
    s += op;
    s += '\n';
}

// A PDF text string: printable ASCII as it is, ( ) \ escaped, every other
// byte in octal.
std::string pdf_string(std::string_view text) {
    std::string s = "(";
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '(' || c == ')' || c == '\\') {
            s += '\\';
            s += ch;
        } else if (c >= 0x20 && c < 0x7f) {
            s += ch;
        } else {
            char oct[8];
            std::snprintf(oct, sizeof oct, "\\%03o", c);
            s += oct;
        }
    }
    return s + ")";
}

std::string creation_date() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buf[32];
    std::strftime(buf, sizeof buf, "D:%Y%m%d%H%M%SZ", &utc);
    return buf;
}

class PdfWriter final : public DocumentWriter {
public:
    PdfWriter(DocumentBytes out, DocumentInfo info)
        : out_(std::move(out)), info_(std::move(info)), compressor_(libdeflate_alloc_compressor(kCompressionLevel)) {
        offsets_.assign(4, 0);
        content_.reserve(kStreamBytes + 4096);
        emit("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
        begin_object(kCatalog);
        emit("<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
    }
    ~PdfWriter() override { libdeflate_free_compressor(compressor_); }

    void begin_page(const DocumentPage& page) override {
        page_ = page;
        streams_.clear();
        content_.clear();
        pen_ = -1;
        stroke_colour_.reset();
        fill_colour_.reset();
        width_ = -1;
        path_open_ = false;
        filling_ = false;
        // Device units to points, y turned up.
        const double k = kPointsPerMm / page.units_per_mm;
        append_real(content_, k);
        content_ += " 0 0 ";
        append_real(content_, -k);
        content_ += " 0 ";
        append_real(content_, page.height_mm * kPointsPerMm);
        content_ += " cm\n1 J 1 j\n";
        const Rgb& bg = page.background;
        if (bg != Rgb{255, 255, 255}) {
            use_fill(bg);
            content_ += "0 0 ";
            append_int(content_, page.width);
            content_ += ' ';
            append_int(content_, page.height);
            content_ += " re f\n";
        }
    }

    void set_pen(int pen) override {
        if (pen == pen_) return;
        stroke();
        pen_ = pen;
        const Rgb& c = page_.colours[static_cast<std::size_t>(pen)];
        if (!stroke_colour_ || *stroke_colour_ != c) {
            append_colour(content_, c, "RG");
            stroke_colour_ = c;
        }
        const double w = page_.widths[static_cast<std::size_t>(pen)];
        if (w != width_) {
            append_real(content_, w);
            content_ += " w\n";
            width_ = w;
        }
    }

    void move_to(int32_t x, int32_t y) override {
        if (filling_ || segments_ >= kPathSegments) stroke();
        point(x, y, 'm');
        path_open_ = true;
        at_x_ = x;
        at_y_ = y;
    }

    void line_to(int32_t x, int32_t y) override {
        if (segments_ >= kPathSegments) {
            stroke();
            point(at_x_, at_y_, 'm');
            path_open_ = true;
        }
        point(x, y, 'l');
        ++segments_;
        at_x_ = x;
        at_y_ = y;
        spill();  // a path may run on into the next stream
    }

    // The rectangles of one fill are filled as one path: filled one by one,
    // their shared edges would show as seams in antialiasing viewers.
    void fill_rect(double x0, double y0, double x1, double y1, int pen) override {
        const Rgb& c = page_.colours[static_cast<std::size_t>(pen)];
        if (!filling_ || *fill_colour_ != c || segments_ >= kPathSegments) {
            stroke();
            use_fill(c);
            filling_ = true;
        }
        append_reals(content_, {x0, y0, x1 - x0, y1 - y0});
        content_ += " re\n";
        ++segments_;
        spill();
    }

    void end_page() override {
        stroke();
        flush_stream();
        const int page = next_object_++;
        page_objects_.push_back(page);
        begin_object(page);
        std::string s = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ";
        append_real(s, page_.width_mm * kPointsPerMm);
        s += ' ';
        append_real(s, page_.height_mm * kPointsPerMm);
        s += "] /Resources << >> /Contents [";
        for (const int n : streams_) {
            append_int(s, n);
            s += " 0 R ";
        }
        s += "] >>\nendobj\n";
        emit(s);
    }

    void finish() override {
        begin_object(kPageTree);
        std::string s = "<< /Type /Pages /Kids [";
        for (const int n : page_objects_) {
            append_int(s, n);
            s += " 0 R ";
        }
        s += "] /Count ";
        append_int(s, static_cast<int64_t>(page_objects_.size()));
        s += " >>\nendobj\n";
        emit(s);
        begin_object(kInfo);
        emit("<< /Title " + pdf_string(info_.title) + " /Creator " + pdf_string(info_.creator) +
             " /Producer " + pdf_string(info_.creator) + " /CreationDate " + pdf_string(creation_date()) +
             " >>\nendobj\n");

        const uint64_t xref = offset_;
        s = "xref\n0 ";
        append_int(s, static_cast<int64_t>(offsets_.size()));
        s += "\n0000000000 65535 f \n";
        for (std::size_t i = 1; i < offsets_.size(); ++i) {
            char line[24];
            std::snprintf(line, sizeof line, "%010llu 00000 n \n", static_cast<unsigned long long>(offsets_[i]));
            s += line;
            if (s.size() >= 65536) {
                emit(s);
                s.clear();
            }
        }
        s += "trailer\n<< /Size ";
        append_int(s, static_cast<int64_t>(offsets_.size()));
        s += " /Root 1 0 R /Info 3 0 R >>\nstartxref\n";
        append_int(s, static_cast<int64_t>(xref));
        s += "\n%%EOF\n";
        emit(s);
    }

private:
    void emit(std::string_view bytes) {
        if (failed_) return;
        if (!out_(bytes)) failed_ = true;
        offset_ += bytes.size();
    }

    void begin_object(int number) {
        if (offsets_.size() <= static_cast<std::size_t>(number)) offsets_.resize(static_cast<std::size_t>(number) + 1);
        offsets_[static_cast<std::size_t>(number)] = offset_;
        std::string s;
        append_int(s, number);
        s += " 0 obj\n";
        emit(s);
    }

    // "X Y OP\n" in one append: the writer's innermost work.
    void point(int32_t x, int32_t y, char op) {
        char buf[32];
        char* p = std::to_chars(buf, buf + 12, x).ptr;
        *p++ = ' ';
        p = std::to_chars(p, p + 12, y).ptr;
        *p++ = ' ';
        *p++ = op;
        *p++ = '\n';
        content_.append(buf, static_cast<std::size_t>(p - buf));
    }

    // Ends the path being made: stroked, or filled where it is a fill.
    void stroke() {
        if (filling_) content_ += "f\n";
        else if (path_open_ && segments_ > 0) content_ += "S\n";
        else if (path_open_) content_ += "n\n";
        path_open_ = false;
        filling_ = false;
        segments_ = 0;
        spill();
    }

    void use_fill(const Rgb& c) {
        if (fill_colour_ && *fill_colour_ == c) return;
        append_colour(content_, c, "rg");
        fill_colour_ = c;
    }

    // A full stream goes out between operators.
    void spill() {
        if (content_.size() >= kStreamBytes) flush_stream();
    }

    void flush_stream() {
        if (content_.empty()) return;
        const int n = next_object_++;
        streams_.push_back(n);
        const std::size_t bound = libdeflate_zlib_compress_bound(compressor_, content_.size());
        if (packed_.size() < bound) packed_.resize(bound);
        const std::size_t size =
            libdeflate_zlib_compress(compressor_, content_.data(), content_.size(), packed_.data(), packed_.size());
        content_.clear();
        begin_object(n);
        std::string head = "<< /Length ";
        append_int(head, static_cast<int64_t>(size));
        head += " /Filter /FlateDecode >>\nstream\n";
        emit(head);
        emit(std::string_view(packed_.data(), size));
        emit("\nendstream\nendobj\n");
    }

    DocumentBytes out_;
    DocumentInfo info_;
    libdeflate_compressor* compressor_;
    bool failed_ = false;
    uint64_t offset_ = 0;
    std::vector<uint64_t> offsets_;  // by object number
    int next_object_ = 4;
    std::vector<int> page_objects_;

    DocumentPage page_;
    std::vector<int> streams_;  // of the open page
    std::string content_;
    std::vector<char> packed_;
    int pen_ = -1;
    std::optional<Rgb> stroke_colour_, fill_colour_;
    double width_ = -1;
    bool path_open_ = false;
    bool filling_ = false;  // the path being made is rectangles to fill
    std::size_t segments_ = 0;
    int32_t at_x_ = 0, at_y_ = 0;
};

}  // namespace

std::unique_ptr<DocumentWriter> make_pdf_writer(DocumentBytes out, DocumentInfo info) {
    return std::make_unique<PdfWriter>(std::move(out), std::move(info));
}

}  // namespace tb
