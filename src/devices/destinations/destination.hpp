// What a port setting (TB_LPT1..TB_LPT3, TB_COM1, TB_COM2) names, parsed in
// one place into a kind of destination, and the sink that reaches it:
//
//   /dev/lp0, /dev/usb/lp0, ./out.plt     a device file (lpt1..lpt3), or on
//                                          com1/com2 a tty at 9600 8N1 XON/XOFF
//   serial:DEVICE?baud=N+bits=7|8+parity=none|even|odd+flow=xonxoff|rtscts|dtrdsr|none
//   socket://HOST[:PORT]                  raw TCP, port 9100 unless given
//   cups:QUEUE, cups://SERVER[:PORT]/QUEUE a print server's queue, one job per plot
//
// A new kind of destination is one more case of DestinationKind, parsed in
// parse_destination and built in make_sink.
#pragma once
#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "devices/cups/cups_job.hpp"
#include "devices/destinations/byte_sink.hpp"
#include "devices/destinations/line_settings.hpp"

namespace tb {

enum class DestinationKind { Device, Serial, Socket, Cups };

struct Destination {
    DestinationKind kind = DestinationKind::Device;
    std::string setting;  // as the user wrote it
    std::string path;     // Device and Serial: the device file
    LineSettings line;    // Serial
    std::string host;     // Socket
    int tcp_port = 9100;  // Socket
    CupsDestination cups;  // Cups
    // Cups, given by the port rather than the setting: the job's title and
    // its document format (CupsJob::kRaw unless the driver writes a document).
    std::string job_title;
    std::string document_format = CupsJob::kRaw;
    // Written in one of the named forms (serial:, socket://): messages then
    // name the setting and its text, as the user wrote it.
    bool named = false;
};

inline constexpr int kDefaultTcpPort = 9100;

struct ParsedDestination {
    Destination destination;
    std::string error;  // not empty: the setting is refused, and why
};

// SETTING is the value of a port setting; SERIAL_LINE tells that a bare path
// stands for a serial line (com1/com2) rather than a device file.
ParsedDestination parse_destination(std::string_view setting, bool serial_line);

// The sink for DESTINATION (not yet opened). SECOND is the length of one
// wait of the port's answer reads (a test makes it short).
std::unique_ptr<ByteSink> make_sink(const Destination& destination, const SinkHooks& hooks,
                                    std::chrono::milliseconds second);

}  // namespace tb
