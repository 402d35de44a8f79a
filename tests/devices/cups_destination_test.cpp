// The cups: port settings: which server, port and queue each form names,
// and the forms that are refused with a reason.
#include <gtest/gtest.h>

#include "devices/cups/cups_job.hpp"
#include "devices/destinations/destination.hpp"

namespace tb {
namespace {

TEST(CupsDestination, FormsNameServerPortAndQueue) {
    struct Case {
        const char* setting;
        const char* server;
        int port;
        const char* queue;
    };
    const Case cases[] = {
        {"cups:plotters", "", 0, "plotters"},
        {"cups:HP_7475A-2", "", 0, "HP_7475A-2"},
        {"cups://printhost/plotters", "printhost", 0, "plotters"},
        {"cups://printhost:8631/plotters", "printhost", 8631, "plotters"},
        {"cups://10.0.0.5:631/a0", "10.0.0.5", 631, "a0"},
        {"cups://[fe80::1]:631/raw", "fe80::1", 631, "raw"},
        {"cups://[::1]/raw", "::1", 0, "raw"},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto d = parse_cups_destination(c.setting, error);
        // Asserted because the lines below dereference the result; the first form refused ends the
        // test, and later rows are not tried.
        ASSERT_TRUE(d) << c.setting << ": " << error;
        EXPECT_EQ(d->server, c.server) << c.setting;
        EXPECT_EQ(d->port, c.port) << c.setting;
        EXPECT_EQ(d->queue, c.queue) << c.setting;
    }
}

// Each row pairs a setting with a piece of its error text. A missing slash after the server is
// reported as no queue, a slash with nothing behind it as a bad queue name. Port 0 is refused when
// written out, since a parsed result holds 0 for a port left out.
TEST(CupsDestination, MalformedFormsAreRefusedWithTheirFault) {
    const std::pair<const char*, const char*> cases[] = {
        {"cups:", "is not a queue name"},
        {"cups:two words", "is not a queue name"},
        {"cups://printhost", "no queue"},
        {"cups://printhost/", "is not a queue name"},
        {"cups://printhost/a/b", "is not a queue name"},
        {"cups:///plotters", "no server name"},
        {"cups://printhost:/plotters", "is not a number from 1 to 65535"},
        {"cups://printhost:0/plotters", "is not a number from 1 to 65535"},
        {"cups://printhost:70000/plotters", "is not a number from 1 to 65535"},
        {"cups://printhost:63x/plotters", "is not a number from 1 to 65535"},
        {"cups://[::1/plotters", "[ADDRESS]:PORT"},
        {"ipp://printhost/plotters", "not a cups: destination"},
    };
    for (const auto& [setting, why] : cases) {
        std::string error;
        EXPECT_FALSE(parse_cups_destination(setting, error)) << setting;
        EXPECT_NE(error.find(why), std::string::npos) << setting << ": " << error;
    }
}

// A port setting in either form is a print server destination, on a
// parallel and a serial port alike; a bad one is refused with its reason.
TEST(CupsDestination, PortSettingsNameAQueue) {
    for (const bool serial_line : {false, true}) {
        const ParsedDestination p = parse_destination("cups://printhost/plotters", serial_line);
        EXPECT_TRUE(p.error.empty()) << p.error;
        EXPECT_EQ(p.destination.kind, DestinationKind::Cups);
        EXPECT_TRUE(p.destination.named);
        EXPECT_EQ(p.destination.cups.server, "printhost");
        EXPECT_EQ(p.destination.cups.queue, "plotters");
    }
    // A refused setting keeps the kind Cups beside its error and is not taken for a device name.
    const ParsedDestination bad = parse_destination("cups:", false);
    EXPECT_EQ(bad.destination.kind, DestinationKind::Cups);
    EXPECT_NE(bad.error.find("is not a queue name"), std::string::npos) << bad.error;
    // The cups: prefix decides, so a path that merely contains the word stays a device.
    EXPECT_EQ(parse_destination("/dev/cups0", false).destination.kind, DestinationKind::Device);
}

}  // namespace
}  // namespace tb
