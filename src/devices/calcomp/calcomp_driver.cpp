#include "devices/calcomp/calcomp_driver.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "common/arith.hpp"
#include "common/exit_request.hpp"
#include "common/path_search.hpp"
#include "devices/calcomp/calcomp_config.hpp"
#include "devices/config_words.hpp"
#include "devices/output_errors.hpp"
#include "devices/relative_moves.hpp"
#include "platform/console.hpp"

namespace tb {

namespace {

// Sent before the first page and again before every further page, outside
// the block scheme: one block, then 20 blanks.
constexpr std::string_view kInitialisation =
    "\x02\x20\x21\x20\x20\x21\x27\x7e\x28\x2a\x24\x21\x29\x21\x03"
    "                    ";
static_assert(kInitialisation.size() == 35);

constexpr std::string_view kBlockStart = "\x02\x20";
constexpr uint8_t kBlockEnd = 0x03;
constexpr char kPenUpMove = 0x23;
constexpr char kPenDown = 0x22;
constexpr std::string_view kPageEnd = "\x21\x21\x2a\x38\x2a";

constexpr double kRollWidthMm = 32000;
constexpr double kRollAdvanceMm = 100;

// Drawable area of the sheet sizes A4..A0 in mm (width, height).
constexpr std::array<std::array<double, 2>, 5> kPaperSizes = {{
    {250, 175}, {375, 250}, {564, 390}, {811, 564}, {1159, 811},
}};

// A configuration file that is named but missing aborts the plot; an aborted
// plot is a failure, so it ends with the status of other configuration
// failures rather than with success.
constexpr int kMissingConfigurationStatus = 2;

// Device limits and shading spacings from doubles that a configuration file
// may have made huge: rounded as stated, then kept within 32 bits.
int32_t round_to_steps(double v) { return clamp_to_int32(std::round(v)); }
int32_t trunc_to_steps(double v) { return clamp_to_int32(std::trunc(v)); }

}  // namespace

CalcompDriver::CalcompDriver(DeviceContext ctx, CalcompOptions options)
    : DeviceDriver(ctx), options_(std::move(options)) {}

CalcompDriver::~CalcompDriver() = default;

// ---- codes -------------------------------------------------------------

std::string CalcompDriver::base95(uint32_t n) {
    return {static_cast<char>(n / 9025 + 32), static_cast<char>(n % 9025 / 95 + 32), static_cast<char>(n % 95 + 32)};
}

std::string CalcompDriver::vector_bytes(int32_t dx, int32_t dy) {
    const char sign = static_cast<char>('0' + (dx < 0 ? 1 : 0) + (dy < 0 ? 2 : 0));
    return sign + base95(static_cast<uint32_t>(std::abs(dx))) + base95(static_cast<uint32_t>(std::abs(dy)));
}

// ---- blocks ------------------------------------------------------------

void CalcompDriver::write(std::string_view bytes) {
    if (port_->write_port(bytes.data(), bytes.size()) != 0)
        output_error_box(ctx_.console, *port_, ErrorBoxStyle::Plain);
}

void CalcompDriver::start_block() {
    std::copy(kBlockStart.begin(), kBlockStart.end(), block_.begin());
    count_ = kBlockStart.size();
}

void CalcompDriver::write_block() {
    block_[count_] = kBlockEnd;
    write(std::string_view(reinterpret_cast<const char*>(block_.data()), count_ + 1));
    start_block();
}

void CalcompDriver::reserve(std::size_t n) {
    if (kBlockLimit - count_ >= n || count_ == kBlockStart.size()) return;
    write_block();
}

void CalcompDriver::add(std::string_view bytes) {
    // Callers reserve first; this only guards the block's end.
    if (count_ + bytes.size() > kBlockLimit) write_block();
    const std::size_t n = std::min(bytes.size(), kBlockLimit - count_);
    std::copy_n(bytes.begin(), n, block_.begin() + static_cast<std::ptrdiff_t>(count_));
    count_ += n;
}

// Room for the first vector is reserved by the caller; every further piece
// of a long displacement reserves its own, so a long move on roll paper
// goes on in a new block rather than past the block's end.
void CalcompDriver::add_vectors(int32_t x, int32_t y) {
    bool first = true;
    for_each_vector(static_cast<int64_t>(x) - x_, static_cast<int64_t>(y) - y_, [&](int32_t dx, int32_t dy) {
        if (!first) reserve(7);
        first = false;
        add(vector_bytes(dx, dy));
    });
    x_ = x;
    y_ = y;
}

// ---- open --------------------------------------------------------------

void CalcompDriver::read_configuration(const std::string& name, bool& coefs_given) {
    std::FILE* f = path_search_open(name, "r");
    if (!f) {
        Console& con = ctx_.console;
        con.clear_text_screen();
        con.print("Failed to open configuration file %s.\n", name.c_str());
        con.write("Plot aborted.\n\n");
        con.write("Check that file exists and that it is stored\n");
        con.write("in a DOS directory that is referenced by the\n");
        con.write("environment varibles PATH. Consult TAMBRIX\n");
        con.write("PLOT device configuration documentation for\n");
        con.write("further information\n\n");
        con.write("Press any key to continue....\n");
        con.wait_key();
        throw ExitRequest{kMissingConfigurationStatus};
    }
    const std::string text = read_whole(f);
    std::fclose(f);

    const CalcompConfig cfg = parse_calcomp_config(text);
    extras_ = parse_plotter_extras(text, false);
    if (!cfg.error.empty() || !extras_.error.empty()) {
        // Refused before any of it reaches the plotter.
        const std::string& error = cfg.error.empty() ? extras_.error : cfg.error;
        Console& con = ctx_.console;
        con.print("Error in configuration file %s\n%s.\n", name.c_str(), error.c_str());
        con.write("Plot aborted\n");
        if (port_) port_->abandon_port();
        throw ExitRequest{2};
    }
    if (cfg.pcix) pcix_mode_ = true;
    if (cfg.steps_per_inch) steps_per_mm_ = *cfg.steps_per_inch / 25.4;
    if (cfg.size_mm) {
        paper_width_ = (*cfg.size_mm)[0];
        paper_height_ = (*cfg.size_mm)[1];
    }
    if (cfg.coefs) {
        ctx_.desc.solid_fill_spacing = (*cfg.coefs)[0];
        ctx_.desc.hatch_base_spacing = (*cfg.coefs)[1];
        coefs_given = true;
    }
    if (cfg.pen_map) pen_map_ = *cfg.pen_map;
}

void CalcompDriver::open_device() {
    const int16_t size = ctx_.settings.paper_code;
    roll_ = is_roll_paper(size);
    const int index = roll_ ? size - 100 : size;
    paper_width_ = paper_height_ = 0;
    if (index >= 1 && index <= 5) {
        paper_width_ = kPaperSizes[static_cast<std::size_t>(index - 1)][0];
        paper_height_ = kPaperSizes[static_cast<std::size_t>(index - 1)][1];
    }
    if (roll_) paper_width_ = kRollWidthMm;
    pcix_mode_ = false;
    steps_per_mm_ = kDefaultStepsPerMm;

    bool coefs_given = false;
    if (!ctx_.settings.config_file.empty()) read_configuration(ctx_.settings.config_file, coefs_given);

    if (roll_) {
        paper_width_ = kRollWidthMm;  // also when SIZE gave another
        ctx_.settings.placement = roll_placement(ctx_.settings.placement, ctx_.desc.orientation);
    }

    port_ = std::make_unique<OutputPort>(ctx_.settings.port, options_.port);
    if (port_->open_port(kOutputFile) != 0) open_failure_box(ctx_.console, *port_, ErrorBoxStyle::Plain);
    write(kInitialisation);

    start_block();
    if (!coefs_given) {
        ctx_.desc.solid_fill_spacing = trunc_to_steps(steps_per_mm_ * 20 / 80 + 0.5);
        ctx_.desc.hatch_base_spacing = trunc_to_steps(steps_per_mm_ * 750 / 80 + 0.5);
    }
    x_ = y_ = 0;
    pen_lowered_ = false;
}

// ---- scaling -----------------------------------------------------------

void CalcompDriver::set_scaling() {
    DeviceDescription& d = ctx_.desc;
    if (d.scaling_done == 1) return;
    const double s = steps_per_mm_;
    const double w = paper_width_ * s;
    const double h = paper_height_ * s;
    if (d.orientation == 0) {
        // Plot y runs down the sheet from its top edge at device y = H.
        d.M11 = s / 10;
        d.M12 = 0;
        d.M21 = 0;
        d.M22 = -s / 10;
        d.origin_x = 0;
        d.origin_y = h;
        d.plot_width = paper_width_ * 10;
        d.plot_height = paper_height_ * 10;
        d.limit_x0 = 0;
        d.limit_y0 = round_to_steps(h);
        d.limit_x1 = round_to_steps(w);
        d.limit_y1 = 0;
    } else {
        d.M11 = 0;
        d.M12 = s / 10;
        d.M21 = s / 10;
        d.M22 = 0;
        d.origin_x = 0;
        d.origin_y = 0;
        d.plot_width = paper_height_ * 10;
        d.plot_height = paper_width_ * 10;
        d.limit_x0 = 0;
        d.limit_y0 = 0;
        d.limit_x1 = round_to_steps(w);
        d.limit_y1 = round_to_steps(h);
    }
    d.scaling_done = 1;
}

// ---- drawing -----------------------------------------------------------

void CalcompDriver::move_to(int32_t x, int32_t y) {
    if (x == x_ && y == y_) return;
    reserve(8);
    add(std::string_view(&kPenUpMove, 1));
    add_vectors(x, y);
    pen_lowered_ = false;
}

void CalcompDriver::draw_to(int32_t x, int32_t y) {
    if (!pen_lowered_) {
        reserve(1);
        add(std::string_view(&kPenDown, 1));
        pen_lowered_ = true;
    }
    reserve(7);
    add_vectors(x, y);
}

void CalcompDriver::select_pen(int16_t pen) {
    const int16_t p = pen_map_[static_cast<std::size_t>(pen & 15)];
    if (pcix_mode_) {
        reserve(6);
        add("\x23\x2e\x40");
        add(base95(static_cast<uint16_t>(p)));
    } else {
        reserve(3);
        const char select[] = {0x23, 0x24, static_cast<char>(static_cast<uint8_t>(p + 32))};
        add(std::string_view(select, 3));
    }
    pen_lowered_ = false;
}

// ---- pages -------------------------------------------------------------

void CalcompDriver::end_page(int16_t kind) {
    if (roll_) {
        // The paper advances 100 mm beyond the page's rightmost clip window
        // (beyond the origin when the page set up none).
        const double extent = std::max<int32_t>(ctx_.request.page_extent[0], 0);
        move_to(trunc_to_steps(steps_per_mm_ * kRollAdvanceMm + extent), 0);
    } else {
        move_to(0, 0);
    }
    // Where the pen now stands is the plotter's origin for the next page.
    x_ = y_ = 0;
    pen_lowered_ = false;
    flush();
    reserve(kPageEnd.size());
    add(kPageEnd);
    flush();
    if (kind != kEndPageLast) write(kInitialisation);
}

void CalcompDriver::close_device() {
    if (port_ && port_->close_port() != 0) output_error_box(ctx_.console, *port_, ErrorBoxStyle::Plain);
}

}  // namespace tb
