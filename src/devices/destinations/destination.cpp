/*
 * Turns the text of a port setting into a Destination and builds the sink for it, as two separate
 * steps. parse_destination picks the kind by prefix and hands the rest to the parser of that form;
 * a setting with no known prefix is a plain path. A refusal comes back as text, empty meaning
 * accepted, and can leave the Destination partly filled, so the error has to be looked at before
 * make_sink is called. make_sink wraps serial and socket lines in a PacedSink, but not device
 * files and queues.
 */
#include "devices/destinations/destination.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <utility>

#include "devices/destinations/cups_sink.hpp"
#include "devices/destinations/device_file_sink.hpp"
#include "devices/destinations/line_sink.hpp"
#include "devices/destinations/paced_sink.hpp"
#include "platform/tty_lines.hpp"

namespace tb {

namespace {

constexpr std::string_view kSerialPrefix = "serial:";
constexpr std::string_view kSocketPrefix = "socket://";
constexpr auto kConnectTimeout = std::chrono::seconds(10);
constexpr std::array<int, 10> kBauds = {300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

// Accepts only text that is a number to its last character: "96x" stops early and fails the end
// test, and a value too big for int fails in from_chars, which takes no leading + or space either.
// A minus sign does pass, so callers check the range.
std::optional<int> whole_number(std::string_view text) {
    int v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

// The value that WORD names in TABLE, into OUT; false when none does.
template <typename T, std::size_t N>
bool pick(const std::pair<std::string_view, T> (&table)[N], std::string_view word, T& out) {
    for (const auto& [name, value] : table) {
        if (name != word) continue;
        out = value;
        return true;
    }
    return false;
}

// One KEY=VALUE of a serial: setting; empty, or why it is refused.
std::string take_serial_option(std::string_view option, LineSettings& line) {
    // Without an '=' the whole option becomes the key and the value is empty, so "baud" alone is
    // refused by the baud check.
    const auto eq = option.find('=');
    const std::string_view key = option.substr(0, eq);
    const std::string_view value = eq == std::string_view::npos ? std::string_view() : option.substr(eq + 1);
    const std::string quoted = "\"" + std::string(option) + "\"";
    if (key == "baud") {
        const auto v = whole_number(value);
        if (!v || std::find(kBauds.begin(), kBauds.end(), *v) == kBauds.end())
            return quoted + ": baud is one of 300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200";
        line.baud = *v;
    } else if (key == "bits") {
        if (value != "7" && value != "8") return quoted + ": bits is 7 or 8";
        line.bits = value == "7" ? 7 : 8;
    } else if (key == "parity") {
        static constexpr std::pair<std::string_view, SerialParity> kParities[] = {
            {"none", SerialParity::None}, {"even", SerialParity::Even}, {"odd", SerialParity::Odd}};
        if (!pick(kParities, value, line.parity)) return quoted + ": parity is none, even or odd";
    } else if (key == "flow") {
        static constexpr std::pair<std::string_view, SerialFlow> kFlows[] = {{"xonxoff", SerialFlow::XonXoff},
                                                                            {"rtscts", SerialFlow::RtsCts},
                                                                            {"dtrdsr", SerialFlow::DtrDsr},
                                                                            {"none", SerialFlow::None}};
        if (!pick(kFlows, value, line.flow)) return quoted + ": flow is xonxoff, rtscts, dtrdsr or none";
    } else {
        return quoted + ": unknown option (baud, bits, parity and flow are known)";
    }
    return {};
}

std::string parse_serial(std::string_view rest, Destination& d) {
    const auto q = rest.find('?');
    // With no '?' q is npos, and substr then takes the whole rest as the path.
    d.path = std::string(rest.substr(0, q));
    if (d.path.empty()) return "no device after serial:";
    if (q == std::string_view::npos) return {};
    std::string_view options = rest.substr(q + 1);
    // Each turn handles one option up to the next + or &, and a key given twice keeps its later
    // value. For "baud=1200+bits=7" the first turn sets 1200 and cuts through the +; the second
    // finds no separator and leaves the loop. A bare "?" never enters it and keeps the defaults.
    while (!options.empty()) {
        const auto sep = options.find_first_of("+&");
        const std::string_view option = options.substr(0, sep);
        if (std::string why = take_serial_option(option, d.line); !why.empty()) return why;
        if (sep == std::string_view::npos) break;
        options.remove_prefix(sep + 1);
        // Without this test "baud=1200+" would end the loop quietly and be accepted.
        if (options.empty()) return "an option is missing after the last separator";
    }
    return {};
}

std::string parse_socket(std::string_view rest, Destination& d) {
    if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
    std::string_view host = rest;
    std::string_view port;
    if (!rest.empty() && rest.front() == '[') {  // [IPv6]:port
        const auto close = rest.find(']');
        if (close == std::string_view::npos) return "no ] after the IPv6 address";
        // For "[::1]:9101" close is 4, so host is the three characters "::1" and after is ":9101".
        host = rest.substr(1, close - 1);
        const std::string_view after = rest.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return "\":PORT\" expected after the address";
            port = after.substr(1);
            if (port.empty()) return "no port after \":\"";
        }
    } else if (const auto colon = rest.rfind(':'); colon != std::string_view::npos) {
        // The last colon splits host from port, which is why an IPv6 address needs its brackets:
        // its last group would be read as a port.
        host = rest.substr(0, colon);
        port = rest.substr(colon + 1);
        if (port.empty()) return "no port after \":\"";
    }
    if (host.empty()) return "no host after socket://";
    d.host = std::string(host);
    d.tcp_port = kDefaultTcpPort;
    if (!port.empty()) {
        const auto v = whole_number(port);
        // whole_number lets negative and very large values through, so the TCP range is enforced
        // here.
        if (!v || *v < 1 || *v > 65535) return "port \"" + std::string(port) + "\" is not 1..65535";
        d.tcp_port = *v;
    }
    return {};
}

}  // namespace

ParsedDestination parse_destination(std::string_view setting, bool serial_line) {
    ParsedDestination out;
    Destination& d = out.destination;
    d.setting = std::string(setting);
    if (setting.starts_with(kSerialPrefix)) {
        // Kind and named are set before the rest is parsed, so a refused setting still tells which
        // form it had.
        d.kind = DestinationKind::Serial;
        d.named = true;
        out.error = parse_serial(setting.substr(kSerialPrefix.size()), d);
    } else if (setting.starts_with(kSocketPrefix)) {
        d.kind = DestinationKind::Socket;
        d.named = true;
        out.error = parse_socket(setting.substr(kSocketPrefix.size()), d);
    } else if (is_cups_setting(setting)) {
        d.kind = DestinationKind::Cups;
        d.named = true;
        // On a refusal the parser has put its reason in out.error, and d.cups keeps its defaults.
        if (auto cups = parse_cups_destination(setting, out.error)) d.cups = std::move(*cups);
    } else {
        d.kind = serial_line ? DestinationKind::Serial : DestinationKind::Device;
        // Taken whole: a '?' here is part of the path, and d.line keeps its defaults.
        d.path = d.setting;
    }
    return out;
}

std::unique_ptr<ByteSink> make_sink(const Destination& d, const SinkHooks& hooks, std::chrono::milliseconds second) {
    std::unique_ptr<ByteSink> line;
    // Device and Cups return from inside the switch, while Serial and Socket break out with line
    // set, to be wrapped below. A new kind must do one or the other, or PacedSink would be given a
    // null sink.
    switch (d.kind) {
    case DestinationKind::Device: return std::make_unique<DeviceFileSink>(d.path, hooks);
    case DestinationKind::Cups: return std::make_unique<CupsSink>(d.cups, d.job_title, d.document_format, hooks);
    case DestinationKind::Serial:
        line = std::make_unique<LineSink>(d.path, d.line, system_tty_lines(), hooks, second);
        break;
    case DestinationKind::Socket:
        line = std::make_unique<LineSink>(d.host, d.tcp_port, hooks, second, kConnectTimeout);
        break;
    }
    // Paced as the driver asks once it has set the plotter up (XON/XOFF until then).
    return std::make_unique<PacedSink>(std::move(line), HandshakeSettings{}, hooks);
}

}  // namespace tb
