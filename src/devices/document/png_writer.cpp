// PNG of our own rasteriser: the page as 8-bit RGB, every line segment
// laid on it as a round-ended stroke whose pixels are covered by their
// distance from the segment (one pixel of soft edge, so lines are
// antialiased), filled rectangles covered by their exact area. The
// rectangles of one fill (a solid area comes as one a device row) add
// their cover on the pixel rows they share before it is laid on the page,
// so that their shared edges leave no seam. Each
// segment touches only the rows and columns near it, so the time goes with
// the length drawn, not with the page.
#include <algorithm>
#include <cstdint>
#include <cmath>
#include <map>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "devices/document/document_writer.hpp"
#include "platform/video/png_file.hpp"

namespace tb {

namespace {

class PngWriter final : public DocumentWriter {
public:
    PngWriter(DocumentBytes out, int resolution) : out_(std::move(out)), resolution_(resolution) {}

    void begin_page(const DocumentPage& page) override {
        page_ = page;
        width_ = static_cast<int>(document_pixels(page.width_mm, resolution_));
        height_ = static_cast<int>(document_pixels(page.height_mm, resolution_));
        scale_ = resolution_ / 25.4 / page.units_per_mm;
        const std::size_t n = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
        rgb_.assign(n * 3, 0);  // throws std::bad_alloc for a page that does not fit
        for (std::size_t i = 0; i < n; ++i) {
            rgb_[3 * i] = page.background.r;
            rgb_[3 * i + 1] = page.background.g;
            rgb_[3 * i + 2] = page.background.b;
        }
        set_pen(1);
    }

    void set_pen(int pen) override {
        colour_ = page_.colours[static_cast<std::size_t>(pen)];
        const double r = page_.widths[static_cast<std::size_t>(pen)] * scale_ / 2;
        // A line thinner than a pixel is drawn a pixel wide and fainter.
        radius_ = std::max(r, 0.5);
        strength_ = std::min(1.0, 2 * r);
    }

    void move_to(int32_t x, int32_t y) override {
        lay_fill();
        at_x_ = x * scale_;
        at_y_ = y * scale_;
    }

    void line_to(int32_t x, int32_t y) override {
        lay_fill();
        const double bx = x * scale_, by = y * scale_;
        stroke(at_x_, at_y_, bx, by);
        at_x_ = bx;
        at_y_ = by;
    }

    void fill_rect(double x0, double y0, double x1, double y1, int pen) override {
        if (pen != fill_pen_) lay_fill();
        fill_pen_ = pen;
        x0 *= scale_, y0 *= scale_, x1 *= scale_, y1 *= scale_;
        const int i0 = std::max(0, static_cast<int>(std::floor(x0)));
        const int i1 = std::min(width_ - 1, static_cast<int>(std::ceil(x1)) - 1);
        const int j0 = std::max(0, static_cast<int>(std::floor(y0)));
        const int j1 = std::min(height_ - 1, static_cast<int>(std::ceil(y1)) - 1);
        if (i0 > i1 || j0 > j1) return;
        // Rows the fill has left behind are complete: laid on the page, so
        // that a large area keeps only a band of rows in memory.
        if (fill_rows_.size() > kFillRows) lay_fill_rows_outside(j0, j1);
        for (int j = j0; j <= j1; ++j) {
            const double cy = std::min<double>(j + 1, y1) - std::max<double>(j, y0);
            if (cy >= 1 - 1e-9) {
                // A row this rectangle covers whole is no other's: laid at once.
                const Rgb& c = page_.colours[static_cast<std::size_t>(pen)];
                for (int i = i0; i <= i1; ++i)
                    blend(i, j, c, std::min<double>(i + 1, x1) - std::max<double>(i, x0));
                continue;
            }
            FillRow& row = fill_rows_[j];
            if (row.cover.empty()) row.cover.assign(static_cast<std::size_t>(width_), 0.0f);
            row.from = std::min(row.from, i0);
            row.to = std::max(row.to, i1);
            for (int i = i0; i <= i1; ++i) {
                const double cx = std::min<double>(i + 1, x1) - std::max<double>(i, x0);
                row.cover[static_cast<std::size_t>(i)] += static_cast<float>(cx * cy);
            }
        }
    }

    void end_page() override {
        lay_fill();
        video::RgbRows rows;
        rows.width = width_;
        rows.height = height_;
        rows.pixels_per_metre = static_cast<int>(std::lround(resolution_ / 0.0254));
        rows.row = [this](int y, uint8_t* row) {
            const std::size_t n = static_cast<std::size_t>(width_) * 3;
            std::copy_n(rgb_.data() + static_cast<std::size_t>(y) * n, n, row);
        };
        bool written = true;
        const auto write = [&](const uint8_t* p, std::size_t n) {
            return written = out_(std::string_view(reinterpret_cast<const char*>(p), n));
        };
        const char* error = video::stream_rgb_png(rows, write);
        rgb_ = {};
        // A failed write is the sink's to report; anything else is ours.
        if (error && written) throw std::runtime_error(std::string("cannot encode the PNG page: ") + error);
    }

    void finish() override {}

private:
    // The cover a fill has gathered on one pixel row, columns from..to.
    struct FillRow {
        std::vector<float> cover;
        int from = INT32_MAX, to = -1;
    };
    static constexpr std::size_t kFillRows = 64;

    void lay_fill_row(int j, const FillRow& row) {
        const Rgb& c = page_.colours[static_cast<std::size_t>(fill_pen_)];
        for (int i = row.from; i <= row.to; ++i)
            blend(i, j, c, std::min(1.0f, row.cover[static_cast<std::size_t>(i)]));
    }

    void lay_fill_rows_outside(int j0, int j1) {
        for (auto it = fill_rows_.begin(); it != fill_rows_.end();) {
            if (it->first >= j0 && it->first <= j1) {
                ++it;
                continue;
            }
            lay_fill_row(it->first, it->second);
            it = fill_rows_.erase(it);
        }
    }

    void lay_fill() {
        for (const auto& [j, row] : fill_rows_) lay_fill_row(j, row);
        fill_rows_.clear();
        fill_pen_ = -1;
    }

    void blend(int i, int j, const Rgb& c, double coverage) {
        const int a = static_cast<int>(coverage * 256 + 0.5);
        if (a <= 0) return;
        uint8_t* p = rgb_.data() + (static_cast<std::size_t>(j) * static_cast<std::size_t>(width_) + i) * 3;
        if (a >= 256) {
            p[0] = c.r, p[1] = c.g, p[2] = c.b;
            return;
        }
        p[0] = static_cast<uint8_t>(p[0] + (((c.r - p[0]) * a) >> 8));
        p[1] = static_cast<uint8_t>(p[1] + (((c.g - p[1]) * a) >> 8));
        p[2] = static_cast<uint8_t>(p[2] + (((c.b - p[2]) * a) >> 8));
    }

    // The segment A-B with round ends: a pixel whose centre lies at
    // distance d is covered by radius + 1/2 - d (clamped to 0..1). Along a
    // row the distance across the line and the place along it change by
    // fixed steps, so only pixels beyond the ends need a square root.
    void stroke(double ax, double ay, double bx, double by) {
        const double reach = radius_ + 0.5;
        const double reach2 = reach * reach;
        const double dx = bx - ax, dy = by - ay;
        const double len2 = dx * dx + dy * dy;
        if (len2 < 1e-12) {
            dot(ax, ay, reach);
            return;
        }
        const double len = std::sqrt(len2);
        const double ux = dx / len, uy = dy / len;  // along the segment
        const int j0 = std::max(0, static_cast<int>(std::floor(std::min(ay, by) - reach)));
        const int j1 = std::min(height_ - 1, static_cast<int>(std::ceil(std::max(ay, by) + reach)));
        for (int j = j0; j <= j1; ++j) {
            const double cy = j + 0.5;
            // The part of the segment within reach of this row, widened by reach.
            double xl, xr;
            if (std::fabs(dy) < 1e-9) {
                xl = std::min(ax, bx);
                xr = std::max(ax, bx);
            } else {
                double t0 = (cy - reach - ay) / dy, t1 = (cy + reach - ay) / dy;
                if (t0 > t1) std::swap(t0, t1);
                t0 = std::clamp(t0, 0.0, 1.0);
                t1 = std::clamp(t1, 0.0, 1.0);
                xl = std::min(ax + t0 * dx, ax + t1 * dx);
                xr = std::max(ax + t0 * dx, ax + t1 * dx);
            }
            const int i0 = std::max(0, static_cast<int>(std::floor(xl - reach)));
            const int i1 = std::min(width_ - 1, static_cast<int>(std::ceil(xr + reach)));
            const double py = cy - ay;
            const double px0 = i0 + 0.5 - ax;
            double along = px0 * ux + py * uy;   // from A, in pixels
            double across = px0 * uy - py * ux;  // signed distance from the line
            for (int i = i0; i <= i1; ++i, along += ux, across += uy) {
                double d;
                if (along < 0 || along > len) {
                    const double ex = along < 0 ? along : along - len;
                    const double d2 = ex * ex + across * across;
                    if (d2 >= reach2) continue;
                    d = std::sqrt(d2);
                } else {
                    d = std::fabs(across);
                    if (d >= reach) continue;
                }
                blend(i, j, colour_, std::min(1.0, reach - d) * strength_);
            }
        }
    }

    // A segment of no length: its round end alone.
    void dot(double x, double y, double reach) {
        const int j0 = std::max(0, static_cast<int>(std::floor(y - reach)));
        const int j1 = std::min(height_ - 1, static_cast<int>(std::ceil(y + reach)));
        const int i0 = std::max(0, static_cast<int>(std::floor(x - reach)));
        const int i1 = std::min(width_ - 1, static_cast<int>(std::ceil(x + reach)));
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i) {
                const double d = std::hypot(i + 0.5 - x, j + 0.5 - y);
                if (d < reach) blend(i, j, colour_, std::min(1.0, reach - d) * strength_);
            }
    }

    DocumentBytes out_;
    int resolution_;
    DocumentPage page_;
    int width_ = 0, height_ = 0;
    double scale_ = 1;  // pixels per device unit
    std::vector<uint8_t> rgb_;
    Rgb colour_;
    double radius_ = 0.5, strength_ = 1;
    double at_x_ = 0, at_y_ = 0;
    int fill_pen_ = -1;  // the pen of the fill being gathered; -1 none
    std::map<int, FillRow> fill_rows_;
};

}  // namespace

int64_t document_pixels(double length_mm, int resolution) {
    // A hair of tolerance, so that an exact whole number of pixels is not
    // rounded up by the division's last bit.
    return static_cast<int64_t>(std::ceil(length_mm * resolution / 25.4 - 1e-9));
}

std::unique_ptr<DocumentWriter> make_png_writer(DocumentBytes out, int resolution) {
    return std::make_unique<PngWriter>(std::move(out), resolution);
}

}  // namespace tb
