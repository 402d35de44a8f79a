#include "devices/hpgl/hpgl_driver.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "common/exit_request.hpp"
#include "common/path_search.hpp"
#include "common/plotter_codes.hpp"
#include "devices/config_words.hpp"
#include "devices/hpgl/hpgl_long_axis.hpp"
#include "devices/output_errors.hpp"
#include "platform/console.hpp"

namespace tb {

namespace {

// Code 17, which the prefix below names as output trigger; query ends each question with it.
constexpr char kDc1 = 0x11;
constexpr const char* kPressKey = "Press any key to continue....\n";

// Plotter on; handshake block 250 with DC1 as acknowledgement; XOFF trigger
// 19; turnaround delay 25 with DC1 as output trigger; default settings.
constexpr std::string_view kPrefix =
    "\x03\x1b.Y\x1b.I250;0;17:\x1b.N;19:\x1b.M25;17:DF;";
static_assert(kPrefix.size() == 35);
// Paced by the plotter's answers: no XON/XOFF set up, and no output trigger
// (it would hold back the answers to ESC.B and the ACKs). ENQACK sets the
// plotter's handshake mode 1: blocks of 250 bytes, ENQ answered with ACK.
constexpr std::string_view kQueryPrefix = "\x03\x1b.Y\x1b.M25:DF;";
constexpr std::string_view kEnqAckPrefix = "\x03\x1b.Y\x1b.H250;5;6:\x1b.M25:DF;";
static_assert(PacedSink::kEnqBlock == 250);
// Unpaced: only the output trigger of the queries is set up.
constexpr std::string_view kUnpacedPrefix = "\x03\x1b.Y\x1b.M25;17:DF;";

std::string_view prefix_for(Handshake h) {
    switch (h) {
    case Handshake::Query: return kQueryPrefix;
    case Handshake::EnqAck: return kEnqAckPrefix;
    case Handshake::None: return kUnpacedPrefix;
    case Handshake::XonXoff: break;
    }
    return kPrefix;
}

// The plot is aborted for want of the scaling points in the configuration.
// (An aborted plot is a failure: it ends with the status of other
// configuration failures.)
constexpr int kMissingScalingPointsStatus = 2;

}  // namespace

HpglDriver::HpglDriver(DeviceContext ctx, HpglOptions options)
    : DeviceDriver(ctx), options_(std::move(options)) {}

HpglDriver::~HpglDriver() = default;

// The low four bits of PEN index a table of 16. With eight pens, pen 9 gives '1' and pen 0 gives
// '8'; with six, pen 9 gives '3' and pen 0 gives '6'. Any count other than 6 uses the eight-pen
// table.
char HpglDriver::pen_digit(int16_t pens, int16_t pen) {
    static constexpr std::string_view kEight = "8123456781234567";
    static constexpr std::string_view kSix = "6123456123456123";
    const auto index = static_cast<std::size_t>(pen & 15);
    return pens == 6 ? kSix[index] : kEight[index];
}

std::string HpglDriver::output_file_name(int number) {
    char name[32];
    std::snprintf(name, sizeof name, "hpgl%02d.out", number);
    return name;
}

// ---- buffered output ---------------------------------------------------

void HpglDriver::write_buffer() {
    if (used_ == 0) return;
    // The buffer counts as empty before the write is tried, so a failed write is not repeated by a
    // later flush.
    const std::size_t n = std::exchange(used_, 0);
    if (port_->write_port(buffer_.data(), n) != 0) output_error_box(ctx_.console, *port_, ErrorBoxStyle::ClearAndKey);
}

void HpglDriver::reserve(std::size_t n) {
    // With 240 bytes used, reserve(25) finds only 16 free and writes the buffer out. flush asks
    // for 1000, more than the buffer can ever hold, so it writes whatever is there.
    if (kBufferSize - used_ >= n || used_ == 0) return;
    write_buffer();
}

void HpglDriver::append(std::string_view bytes) {
    // Callers reserve first; this only guards the buffer's end.
    if (used_ + bytes.size() > kBufferSize) write_buffer();
    // Text longer than the buffer goes out in full buffers and the rest stays behind: 600 bytes
    // make two writes of 256 and leave 88.
    while (bytes.size() > kBufferSize) {
        std::copy_n(bytes.begin(), kBufferSize, buffer_.begin());
        used_ = kBufferSize;
        write_buffer();
        bytes.remove_prefix(kBufferSize);
    }
    std::copy(bytes.begin(), bytes.end(), buffer_.begin() + static_cast<std::ptrdiff_t>(used_));
    used_ += bytes.size();
}

char* HpglDriver::room() { return reinterpret_cast<char*>(buffer_.data()) + used_; }

void HpglDriver::put_text(std::string_view text) {
    // There is no bounds check here; the caller's reserve must already cover the text.
    std::memcpy(room(), text.data(), text.size());
    used_ += text.size();
}

// Counts the digits first, then fills them in from the right, two at a time: 12345 has 5 digits,
// takes "45" and "23" from the table and ends with a single '1'.
void HpglDriver::put_number(int32_t v) {
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    char* at = room();
    uint32_t u = static_cast<uint32_t>(v);
    if (v < 0) {
        *at++ = '-';
        // Negating as unsigned also works for INT32_MIN, whose magnitude does not fit an int32_t.
        u = 0u - u;
    }
    int digits = 1;
    // The bound is 64 bits wide because a ten-digit value takes it to 10000000000, which would
    // wrap in 32 bits and spoil the count.
    for (uint64_t bound = 10; u >= bound; bound *= 10) ++digits;
    char* end = at + digits;
    char* p = end;
    while (u >= 100) {
        const uint32_t pair = u % 100;
        u /= 100;
        p -= 2;
        std::memcpy(p, kPairs + 2 * pair, 2);
    }
    if (u >= 10) {
        std::memcpy(p - 2, kPairs + 2 * u, 2);
    } else {
        p[-1] = static_cast<char>('0' + u);
    }
    used_ = static_cast<std::size_t>(end - reinterpret_cast<char*>(buffer_.data()));
}

// ---- read-back ---------------------------------------------------------

std::string HpglDriver::read_reply_line(std::size_t cap) {
    std::string line;
    for (;;) {
        const int c = port_->read_port_byte(read_limit_);
        if (c < 0) read_timeout_box(ctx_.console, *port_);
        if (c == '\r') break;
        // Characters beyond CAP are dropped but still read, so the rest of a long line is not
        // taken for the next answer. Commas become blanks because parse_numbers skips only white
        // space.
        if (line.size() < cap) line.push_back(c == ',' ? ' ' : static_cast<char>(c));
    }
    // Only the first answer after open_device is held to the limit of 30.
    read_limit_ = 300;
    return line;
}

std::string HpglDriver::query(std::string_view q, std::size_t cap) {
    reserve(q.size() + 1);
    append(q);
    append(std::string_view(&kDc1, 1));
    // The question must leave the buffer before the read, or the plotter would have nothing to
    // answer.
    flush();
    return read_reply_line(cap);
}

// Entries past COUNT stay 0, and a COUNT above 4 is taken as 4. "0 0 1" with COUNT 3 gives 0, 0,
// 1, 0; "12.5 7" with COUNT 2 fails, because the second number would start at the point.
std::optional<std::array<int32_t, 4>> HpglDriver::parse_numbers(std::string_view line, int count) {
    std::array<int32_t, 4> out{};
    std::size_t i = 0;
    for (int k = 0; k < count && k < 4; ++k) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\n')) ++i;
        const char* begin = line.data() + i;
        const char* end = line.data() + line.size();
        // std::from_chars accepts a minus sign but no plus sign, so a plus is stepped over here.
        if (begin < end && *begin == '+') ++begin;
        int64_t v = 0;
        auto [stop, ec] = std::from_chars(begin, end, v);
        if (ec != std::errc() || v < INT32_MIN || v > INT32_MAX) return std::nullopt;
        out[static_cast<std::size_t>(k)] = static_cast<int32_t>(v);
        i = static_cast<std::size_t>(stop - line.data());
    }
    return out;
}

void HpglDriver::set_p1p2(const std::array<int32_t, 4>& p) {
    p1x_ = p[0];
    p1y_ = p[1];
    p2x_ = p[2];
    p2y_ = p[3];
}

// ---- open --------------------------------------------------------------

void HpglDriver::plot_aborted(const std::string& why) {
    Console& con = ctx_.console;
    con.clear_text_screen();
    con.write(why);
    con.write("Plot aborted.\n\n");
    con.write(kPressKey);
    con.wait_key();
    port_->abandon_port();
    throw ExitRequest{2};
}

HpglDriver::LoadedConfig HpglDriver::load_configuration(const std::string& name) {
    LoadedConfig loaded;
    std::FILE* f = path_search_open(name, "r");
    if (!f) return loaded;
    loaded.found = true;
    const std::string text = read_whole(f);
    std::fclose(f);
    loaded.cfg = parse_hpgl_config(text);
    loaded.extras = parse_plotter_extras(text, true);
    return loaded;
}

void HpglDriver::read_configuration(const std::string& name, const LoadedConfig& loaded) {
    if (!loaded.found) {
        if (p1p2_known_) plot_aborted("Configuration file " + name + " not found.\n");
        identify_plotter();
        return;
    }
    const HpglConfig& cfg = loaded.cfg;
    extras_ = loaded.extras;
    // Refused before any of it reaches the plotter.
    const std::string& error = cfg.error.empty() ? extras_.error : cfg.error;
    if (!error.empty()) plot_aborted("Error in configuration file " + name + "\n" + error + ".\n");
    if (cfg.pens) pens_ = *cfg.pens;
    if (cfg.page_mode) page_mode_ = *cfg.page_mode;
    if (cfg.shade) ctx_.desc.solid_fill_spacing = *cfg.shade;
    if (cfg.p1p2) {
        set_p1p2(*cfg.p1p2);
        p1p2_known_ = true;
    } else if (p1p2_known_) {
        Console& con = ctx_.console;
        con.clear_text_screen();
        con.write("Scaling point (P1 and P2) coordinates not");
        con.print(" found in\nconfiguration file %s.\n", name.c_str());
        con.write("Plot aborted.\n\n");
        con.write("Consult device configuration section of");
        con.write(" TAMBIRX PLOT\ndocumantation.\n\n");
        con.write("Press any key to continue .....\n\n");
        con.wait_key();
        port_->abandon_port();
        throw ExitRequest{kMissingScalingPointsStatus};
    }
}

void HpglDriver::identify_plotter() {
    // Only the first four characters are compared, so a letter after the model number does not
    // matter. An unknown model gets six pens and the prompt between pages.
    const std::string id = query("OI;").substr(0, 4);
    if (id == "7475") {
        pens_ = 6;
        page_mode_ = kPagePenDown;
    } else if (id == "7550") {
        pens_ = 8;
        page_mode_ = kPageAutoFeed;
    } else if (id == "7570" || id == "7578" || id == "7580" || id == "7585" || id == "7595") {
        pens_ = 8;
        page_mode_ = kPageNotReady;
    } else if (id == "7586" || id == "7596") {
        pens_ = 8;
        const std::string options = query("OO;");
        // An empty answer counts as no feeder.
        const bool feeder = !options.empty() && (options[0] == '1' || options[0] == '3');
        page_mode_ = feeder ? kPageAutoFeed : kPageNotReady;
    } else {
        pens_ = 6;
        page_mode_ = kPagePrompt;
    }
}

void HpglDriver::wait_for_pen_down() {
    // The operator confirms that paper is loaded by lowering the pen on the
    // plotter's front panel.
    for (;;) {
        // The third number of the answer is the pen state. An answer that does not parse is
        // treated like a raised pen: the question is asked again.
        const auto state = parse_numbers(query("OA;", 30), 3);
        if (state && (*state)[2] != 0) return;
    }
}

void HpglDriver::open_device() {
    const std::string config =
        ctx_.settings.config_file.empty() ? std::string(kDefaultConfigFile) : ctx_.settings.config_file;

    port_ = std::make_unique<OutputPort>(ctx_.settings.port, options_.port);
    file_number_ = 1;
    if (port_->open_port(output_file_name(file_number_)) != 0)
        open_failure_box(ctx_.console, *port_, ErrorBoxStyle::ClearAndKey);

    // A plotter that answers is asked for what the configuration does not say.
    p1p2_known_ = !port_->answers();
    used_ = 0;
    pens_ = 0;
    page_mode_ = kPagePrompt;

    // The handshake decides the prefix, so the configuration is read first
    // (and refused, if it must be, after the prefix as always).
    const LoadedConfig loaded = load_configuration(config);
    HandshakeSettings handshake;
    handshake.mode = loaded.cfg.handshake.value_or(Handshake::XonXoff);
    handshake.answer_timeout = std::chrono::seconds(loaded.cfg.answer_timeout.value_or(kDefaultAnswerTimeout));
    append(prefix_for(handshake.mode));
    flush();
    // Paced from here on: the prefix has set the plotter's handshake up.
    port_->set_handshake(handshake);

    last_x_ = last_y_ = kNoPosition;
    pen_is_down_ = false;
    read_limit_ = 30;
    ctx_.desc.solid_fill_spacing = 10;
    ctx_.desc.hatch_base_spacing = 300;

    read_configuration(config, loaded);

    if (p1p2_known_ && (page_mode_ == kPagePrompt || page_mode_ == kPagePenDown)) {
        if (ctx_.settings.port == static_cast<int>(Port::File))
            page_mode_ = kPageFilePerPage;
        else if (page_mode_ == kPagePenDown)
            page_mode_ = kPagePrompt;  // without read-back the pen-down cannot be seen
    }

    if (page_mode_ == kPagePenDown) {
        wait_for_pen_down();
    } else if (page_mode_ == kPageStream) {
        long_axis_ = make_hpgl_long_axis(*this);
        long_axis_->set_up();
    }
    sent_digit_ = '\0';
}

// ---- scaling -----------------------------------------------------------

bool HpglDriver::within_reach(const std::array<int32_t, 4>& p) {
    return std::all_of(p.begin(), p.end(), [](int32_t v) { return v >= -kFarthestPoint && v <= kFarthestPoint; });
}

void HpglDriver::scaling_points_refused(const std::string& answer) {
    if (PlotOutputs* out = port_->outputs())
        out->say("tb-plot: " + port_->label() + ": the plotter's scaling points \"" + answer + "\" lie beyond " +
                 std::to_string(kFarthestPoint) + " plotter units (100 m)");
    plot_aborted("Scaling points (P1 and P2) from the plotter out of range:\n" + answer + "\n");
}

void HpglDriver::set_scaling() {
    if (long_axis_) {
        long_axis_->set_scaling();
        return;
    }
    DeviceDescription& d = ctx_.desc;
    if (d.scaling_done == 1) return;

    if (!p1p2_known_) {
        // An answer that does not parse leaves the previous points in place;
        // one that parses must lie where the configuration's P1-P2 may.
        const std::string answer = query("OP;");
        if (auto p = parse_numbers(answer, 4)) {
            if (!within_reach(*p)) scaling_points_refused(answer);
            set_p1p2(*p);
        }
    }
    if (p1x_ > p2x_) std::swap(p1x_, p2x_);
    if (p1y_ > p2y_) std::swap(p1y_, p2y_);

    // Plotter units are 0.025 mm, four to the plot unit.
    const double w = (static_cast<double>(p2x_) - p1x_) * 0.25;
    const double h = (static_cast<double>(p2y_) - p1y_) * 0.25;

    if (d.orientation == 0) {
        // The top edge of the plot lies along P2y; plot y runs down the paper.
        d.M11 = 4;
        d.M12 = 0;
        d.M21 = 0;
        d.M22 = -4;
        d.origin_x = p1x_;
        d.origin_y = p2y_;
        d.plot_width = w;
        d.plot_height = h;
        d.limit_x0 = p1x_;
        d.limit_y0 = p2y_;
        d.limit_x1 = p2x_;
        d.limit_y1 = p1y_;
    } else {
        d.M11 = 0;
        d.M12 = 4;
        d.M21 = 4;
        d.M22 = 0;
        d.origin_x = p1x_;
        d.origin_y = p1y_;
        d.plot_width = h;
        d.plot_height = w;
        d.limit_x0 = p1x_;
        d.limit_y0 = p1y_;
        d.limit_x1 = p2x_;
        d.limit_y1 = p2y_;
    }
    d.scaling_done = 1;
}

// ---- drawing -----------------------------------------------------------

// The instructions go straight into the buffer: each reserve leaves room
// for everything written after it.
void HpglDriver::hpgl_move_to(int32_t x, int32_t y) {
    static_assert(2 + kMaxNumber + 1 + kMaxNumber <= 25);
    // A move to where the pen already is leaves it down, so the next draw can extend the same PD
    // list.
    if (x == last_x_ && y == last_y_) return;
    reserve(25);
    put_text("PU");
    put_number(x);
    put_text(",");
    put_number(y);
    pen_is_down_ = false;
    last_x_ = x;
    last_y_ = y;
}

void HpglDriver::hpgl_draw_to(int32_t x, int32_t y) {
    if (pen_digit_ != sent_digit_) {
        char select[] = "PU;SP ;PA;";
        select[5] = pen_digit_;
        const std::string motion = pen_motion(pen_digit_);
        if (motion.empty()) {
            reserve(10);
            put_text(std::string_view(select, 10));
        } else {
            // The pen's speed and force go with its selection.
            reserve(10 + motion.size());
            put_text(std::string_view(select, 7));
            put_text(motion);
            put_text("PA;");
        }
        pen_is_down_ = false;
        sent_digit_ = pen_digit_;
    }
    if (pen_is_down_) {
        reserve(25);
        put_text(",");
    } else {
        reserve(28);
        put_text("PD");
        pen_is_down_ = true;
    }
    put_number(x);
    put_text(",");
    put_number(y);
    last_x_ = x;
    last_y_ = y;
}

void HpglDriver::move_to(int32_t x, int32_t y) {
    if (long_axis_)
        long_axis_->move_to(x, y);
    else
        hpgl_move_to(x, y);
}

void HpglDriver::draw_to(int32_t x, int32_t y) {
    if (long_axis_)
        long_axis_->draw_to(x, y);
    else
        hpgl_draw_to(x, y);
}

void HpglDriver::select_pen(int16_t pen) {
    // Nothing is sent here: the next draw selects the pen, so pen changes
    // followed only by moves cost nothing.
    pen_number_ = pen;
    // Depends on pens_, so the pen has to be selected after open_device has settled the count.
    pen_digit_ = pen_digit(pens_, pen);
}

void HpglDriver::forget_plotter_state() {
    last_x_ = last_y_ = kNoPosition;
    pen_is_down_ = false;
    sent_digit_ = '\0';
    sent_speed_.reset();
    sent_force_.reset();
}

// "VSv;" and "FSg;" for the carousel pen DIGIT where the device file gives
// them and they differ from what was sent last. A pen without values of its
// own, where other pens have them, gets the plotter's defaults back ("VS;",
// "FS;") instead of the last pen's.
std::string HpglDriver::pen_motion(char digit) {
    if (digit < '1' || digit > '8') return "";
    const PenMotion& m = extras_.pens[static_cast<std::size_t>(digit - '0')];
    std::string out;
    bool any_speed = false, any_force = false;
    for (const PenMotion& p : extras_.pens) {
        any_speed = any_speed || p.speed.has_value();
        any_force = any_force || p.force.has_value();
    }
    if (!m.speed && any_speed && sent_speed_ != kDefaultSent) {
        out += "VS;";
        sent_speed_ = kDefaultSent;
    }
    if (m.speed && m.speed != sent_speed_) {
        char buf[32];
        // Tenths of a cm/s at most, without a trailing ".0".
        std::snprintf(buf, sizeof buf, "%.1f", *m.speed);
        std::string v = buf;
        if (v.size() > 2 && v.compare(v.size() - 2, 2, ".0") == 0) v.resize(v.size() - 2);
        out += "VS" + v + ";";
        sent_speed_ = m.speed;
    }
    if (!m.force && any_force && sent_force_ != static_cast<int>(kDefaultSent)) {
        out += "FS;";
        sent_force_ = static_cast<int>(kDefaultSent);
    }
    if (m.force && m.force != sent_force_) {
        out += "FS" + std::to_string(*m.force) + ";";
        sent_force_ = m.force;
    }
    return out;
}

// ---- pages -------------------------------------------------------------

void HpglDriver::next_page_file() {
    // Every page file is put in place with the others when the plot ends.
    ++file_number_;
    if (port_->next_file(output_file_name(file_number_)) != 0)
        open_failure_box(ctx_.console, *port_, ErrorBoxStyle::ClearAndKey);
}

void HpglDriver::end_page(int16_t kind) {
    const bool last = kind == kEndPageLast;
    reserve(10);
    append("PU;SP0;");  // pen up and put away
    // The page's last bytes must reach the port before the switch below, which may open the next
    // file or wait for the operator.
    flush();

    switch (page_mode_) {
    case kPagePrompt:
        if (!last) {
            flush();
            // The page must be on the plotter before the operator changes the paper.
            if (port_->flush_port() != 0) output_error_box(ctx_.console, *port_, ErrorBoxStyle::ClearAndKey);
            Console& con = ctx_.console;
            con.clear_text_screen();
            con.write("Change paper/re-position P1 & P2 then\n");
            con.write("press any key to continue.\n");
            con.wait_key();
        }
        break;
    case kPagePenDown:
        if (!last) {
            flush();
            wait_for_pen_down();
        }
        break;
    case kPageNotReady:
        append("NR;");  // off line until the operator has changed the paper
        break;
    case kPageAutoFeed:
        append("AF;");
        break;
    case kPageFilePerPage:
        // The last page opens no further file, which would be left without a page. The NR and AF
        // cases, by contrast, act on the last page too.
        if (!last) next_page_file();
        break;
    case kPageStream:
        if (long_axis_) long_axis_->end_page(kind);
        break;
    default:
        break;
    }

    flush();
    // The pen was put away above, so the mirror no longer holds. Without this, a next page
    // starting with the same pen would send no SP.
    forget_plotter_state();
}

int32_t HpglDriver::frame_of(int32_t x, int32_t /*y*/) const { return long_axis_ ? long_axis_->panel_of(x) : 0; }

void HpglDriver::close_device() {
    // Closing a driver that was never opened does nothing.
    if (!port_) return;
    reserve(3);
    append("\x1b.Z");  // plotter off
    flush();
    if (port_->close_port() != 0) output_error_box(ctx_.console, *port_, ErrorBoxStyle::ClearAndKey);
}

}  // namespace tb
