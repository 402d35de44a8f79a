/*
 * Turns absolute moves in plotter steps into a text stream of relative vectors and pen codes,
 * packed into fixed-length records for an output port. open_device comes first: it sets the paper
 * size that set_scaling works from and the record's line end. The drawing calls work from the
 * remembered position, pen state and pen character, which must change in step with what is sent.
 * Each sheet is a plot of its own, while roll pages share one plot and shift its origin.
 * close_device adds no text, so the last end_page must have flushed the record.
 */
#include "devices/zeta/zeta_driver.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "common/arith.hpp"
#include "common/exit_request.hpp"
#include "common/path_search.hpp"
#include "devices/config_words.hpp"
#include "devices/output_errors.hpp"
#include "devices/relative_moves.hpp"
#include "platform/console.hpp"

namespace tb {

namespace {

constexpr std::string_view kPlotStart = "ZZZZZZZZZZ";
constexpr std::string_view kPenUp = "1";
constexpr std::string_view kPenDown = "2";
constexpr char kSelectPen = '6';
constexpr std::string_view kPlotEnd = "70";

constexpr std::string_view kDigits = "01234567ABCDEFGHIJKLMNOPQRSTUVWX";
constexpr std::string_view kHeaders = "ABCDEFGHIJKLMNOPQRSTUVWX";
constexpr std::string_view kPenCharacters = "A1234567A1234567";

constexpr double kRollWidthMm = 32000;
constexpr double kSheetMarginX = 14, kSheetMarginY = 13;  // mm
constexpr int32_t kRollAdvanceSteps = 2000;               // 100 mm

// Drawable area of the sheet sizes A4..A0 in mm (width, height).
constexpr std::array<std::array<double, 2>, 5> kPaperSizes = {{
    {267, 180}, {390, 267}, {564, 390}, {811, 564}, {1159, 811},
}};

int32_t trunc_to_steps(double v) { return clamp_to_int32(std::trunc(v)); }

}  // namespace

ZetaDriver::ZetaDriver(DeviceContext ctx, ZetaOptions options) : DeviceDriver(ctx), options_(std::move(options)) {}

ZetaDriver::~ZetaDriver() = default;

// ---- codes -------------------------------------------------------------

std::string ZetaDriver::number_digits(int32_t v) {
    // Three 5-bit digits, the top bit of the first one sent being the sign, so v must lie within
    // -32768..32767. 20 gives groups 0, 0, 20; 20 alone would read as negative, so the result is
    // "0M". -20 gives 31, 31, 12 and becomes "XE".
    const int groups[3] = {static_cast<int>(sar(v, 10) & 31), static_cast<int>(sar(v, 5) & 31), v & 31};
    // Leading groups that only repeat the sign are left out; a digit that
    // carries the sign is put in front where the first kept one does not.
    const int filler = v < 0 ? 31 : 0;
    int first = 0;
    while (first < 2 && groups[first] == filler) ++first;
    std::string out;
    if (v >= 0 && groups[first] >= 16) out.push_back(kDigits[0]);
    if (v < 0 && groups[first] <= 15) out.push_back(kDigits[31]);
    for (int i = first; i < 3; ++i) out.push_back(kDigits[static_cast<std::size_t>(groups[i])]);
    return out;
}

std::string ZetaDriver::vector_code(int32_t dx, int32_t dy) {
    if (dx == 0 && dy == 0) return {};
    const std::string s1 = dx != 0 ? number_digits(dx) : std::string();
    const std::string s2 = dy != 0 ? number_digits(dy) : std::string();
    // The header letter tells both digit counts, 0 to 4 each. (20, -1) has counts 2 and 1, index
    // 10, and gives "K0MX"; two zero counts would give index -1, hence the early return.
    return kHeaders[5 * s1.size() + s2.size() - 1] + s1 + s2;
}

// Pens repeat every 8: 1 and 9 both give '1', so select_pen sends nothing between them.
char ZetaDriver::pen_character(int16_t pen) { return kPenCharacters[static_cast<std::size_t>(pen & 15)]; }

// ---- records -----------------------------------------------------------

void ZetaDriver::write_record() {
    // The whole array is sent, so the CR and LF stored by open_device end every record.
    if (port_->write_port(record_.data(), record_.size()) != 0)
        output_error_box(ctx_.console, *port_, ErrorBoxStyle::Plain);
    count_ = 0;
}

// A record is written only when text would pass its end: a record that
// the text fills exactly waits for the next character.
void ZetaDriver::put(std::string_view text) {
    while (count_ + text.size() > kRecordChars) {
        // 0 when the record is already full: it then goes out as it stands.
        const std::size_t n = kRecordChars - count_;
        std::copy_n(text.begin(), n, record_.begin() + static_cast<std::ptrdiff_t>(count_));
        text.remove_prefix(n);
        write_record();
    }
    std::copy(text.begin(), text.end(), record_.begin() + static_cast<std::ptrdiff_t>(count_));
    count_ += text.size();
}

void ZetaDriver::finish_plot() {
    put(kPlotEnd);
    // In a full record the closing 'Z' would overwrite the last code, so a further record of
    // padding carries it.
    if (count_ == kRecordChars) write_record();
    std::fill(record_.begin() + static_cast<std::ptrdiff_t>(count_), record_.begin() + kRecordChars - 1, '0');
    record_[kRecordChars - 1] = 'Z';
    write_record();
}

void ZetaDriver::add_vectors(int32_t x, int32_t y) {
    // Subtracted in 64 bits, as two 32-bit positions can lie further apart than 32 bits hold.
    for_each_vector(static_cast<int64_t>(x) - x_, static_cast<int64_t>(y) - y_,
                    [&](int32_t dx, int32_t dy) { put(vector_code(dx, dy)); });
    x_ = x;
    y_ = y;
}

// ---- open --------------------------------------------------------------

// A device file named in the plotter table but not found changes nothing,
// as before the driver read one.
void ZetaDriver::read_extras() {
    const std::string& name = ctx_.settings.config_file;
    if (name.empty()) return;
    std::FILE* f = path_search_open(name, "r");
    if (!f) return;
    const std::string text = read_whole(f);
    std::fclose(f);
    extras_ = parse_plotter_extras(text, false);
    if (!extras_.error.empty()) {
        Console& con = ctx_.console;
        con.print("Error in configuration file %s\n%s.\n", name.c_str(), extras_.error.c_str());
        con.write("Plot aborted\n");
        throw ExitRequest{2};
    }
}

void ZetaDriver::open_device() {
    read_extras();
    const int16_t size = ctx_.settings.paper_code;
    roll_ = is_roll_paper(size);
    const int index = roll_ ? size - 100 : size;
    // Roll codes are the sheet codes plus 100: 103 gives index 3, 564 by 390 mm, of which a roll
    // keeps only the height. An index outside 1..5 leaves the size as it was.
    if (index >= 1 && index <= 5) {
        paper_width_ = kPaperSizes[static_cast<std::size_t>(index - 1)][0];
        paper_height_ = kPaperSizes[static_cast<std::size_t>(index - 1)][1];
    }
    if (roll_) {
        paper_width_ = kRollWidthMm;
        margin_x_ = margin_y_ = 0;
        ctx_.settings.placement = roll_placement(ctx_.settings.placement, ctx_.desc.orientation);
    } else {
        margin_x_ = kSheetMarginX;
        margin_y_ = kSheetMarginY;
    }

    port_ = std::make_unique<OutputPort>(ctx_.settings.port, options_.port);
    if (port_->open_port(kOutputFile) != 0) open_failure_box(ctx_.console, *port_, ErrorBoxStyle::Plain);

    count_ = 0;
    record_[kRecordChars] = '\r';
    record_[kRecordChars + 1] = '\n';
    put(kPlotStart);
    x_ = y_ = 0;
    zeta_pen_down_ = false;
    // Pen '1' counts as selected at the start of a plot, so choosing it first sends nothing.
    pen_char_ = '1';
    ctx_.desc.solid_fill_spacing = 4;
    ctx_.desc.hatch_base_spacing = 150;
}

// ---- scaling -----------------------------------------------------------

void ZetaDriver::set_scaling() {
    DeviceDescription& d = ctx_.desc;
    if (d.scaling_done == 1) return;
    const double mx = margin_x_ * kStepsPerMm, my = margin_y_ * kStepsPerMm;
    const double w = paper_width_ * kStepsPerMm, h = paper_height_ * kStepsPerMm;
    if (d.orientation == 0) {
        // A plot unit is 0.1 mm, or 2 steps. Plot y runs down from the top edge: on A4 the origin
        // is 3600 + 260 = 3860 steps, and plot y 1800 lands on 260, the lower margin.
        d.M11 = 2;
        d.M12 = 0;
        d.M21 = 0;
        d.M22 = -2;
        d.origin_x = mx;
        d.origin_y = h + my;
        d.plot_width = paper_width_ * 10;
        d.plot_height = paper_height_ * 10;
        d.limit_x0 = trunc_to_steps(mx);
        d.limit_y0 = trunc_to_steps(h + my);
        d.limit_x1 = trunc_to_steps(w + mx);
        d.limit_y1 = trunc_to_steps(my);
    } else {
        // Plot x now runs along the plotter's y and plot y along its x, so width and height change
        // places and no axis is flipped.
        d.M11 = 0;
        d.M12 = 2;
        d.M21 = 2;
        d.M22 = 0;
        d.origin_x = mx;
        d.origin_y = my;
        d.plot_width = paper_height_ * 10;
        d.plot_height = paper_width_ * 10;
        d.limit_x0 = trunc_to_steps(mx);
        d.limit_y0 = trunc_to_steps(my);
        d.limit_x1 = trunc_to_steps(w + mx);
        d.limit_y1 = trunc_to_steps(h + my);
    }
    d.scaling_done = 1;
}

// ---- drawing -----------------------------------------------------------

void ZetaDriver::move_to(int32_t x, int32_t y) {
    // Without motion the pen stays as it is, so a line continued from the current point is not
    // broken.
    if (x == x_ && y == y_) return;
    if (zeta_pen_down_) {
        put(kPenUp);
        zeta_pen_down_ = false;
    }
    add_vectors(x, y);
}

void ZetaDriver::draw_to(int32_t x, int32_t y) {
    if (!zeta_pen_down_) {
        put(kPenDown);
        zeta_pen_down_ = true;
    }
    add_vectors(x, y);
}

void ZetaDriver::select_pen(int16_t pen) {
    const char c = pen_character(pen);
    if (c == pen_char_) return;
    const char select[] = {kSelectPen, c};
    put(std::string_view(select, 2));
    // The plotter lifts the pen to change it.
    zeta_pen_down_ = false;
    pen_char_ = c;
}

// ---- pages -------------------------------------------------------------

void ZetaDriver::end_page(int16_t kind) {
    if (!roll_) {
        move_to(0, 0);
        finish_plot();
        pen_char_ = '1';
        if (kind != kEndPageLast) put(kPlotStart);
        return;
    }
    // The paper advances 100 mm beyond the page's rightmost clip window
    // (beyond the origin when the page set up none); the plotter's origin
    // moves with it.
    const int64_t extent = std::max<int32_t>(ctx_.request.page_extent[0], 0);
    // With an extent of 5000 steps the pen goes to 7000, and that point becomes the new 0. No code
    // is needed for this, since the vectors are relative.
    move_to(clamp_to_int32(static_cast<double>(extent + kRollAdvanceSteps)), 0);
    x_ = y_ = 0;
    if (kind == kEndPageLast) finish_plot();
}

void ZetaDriver::close_device() {
    // There is no port yet when open_device ended early, as on an error in the configuration file.
    if (port_ && port_->close_port() != 0) output_error_box(ctx_.console, *port_, ErrorBoxStyle::Plain);
}

}  // namespace tb
