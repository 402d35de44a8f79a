/*
 * Checks the byte handling of a serial link with no device behind it. To send, send_chunk takes
 * one chunk, transmit_ready shows what may go out now and sent reports how much did; to receive,
 * receive takes each byte from the line and get_byte hands it on. The two directions meet in flow
 * control, where a received XOFF holds the transmitter until XON.
 */
#include "devices/serial_link.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tb {
namespace {

// The span does not own its bytes. The strings passed below are temporaries that end with the
// statement, so the tests rely on the link keeping its own copy.
std::span<const uint8_t> bytes(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// Stops when transmit_ready is empty, which means either finished or held; busy() tells the two
// apart.
std::string drain(SerialLink& link) {
    std::string out;
    for (auto b = link.transmit_ready(); !b.empty(); b = link.transmit_ready()) {
        out.append(reinterpret_cast<const char*>(b.data()), b.size());
        link.sent(b.size());
    }
    return out;
}

TEST(SerialLink, RefusesAChunkWhileThePreviousOneIsBeingSent) {
    SerialLink link;
    EXPECT_EQ(link.send_chunk(bytes("first")), 0);
    EXPECT_TRUE(link.busy());
    EXPECT_EQ(link.send_chunk(bytes("second")), -1);
    EXPECT_EQ(link.send_chunk({}), -1);  // the transmitter has not finished

    auto part = link.transmit_ready();
    ASSERT_EQ(part.size(), 5u);
    link.sent(2);
    EXPECT_EQ(link.remaining(), 3u);
    EXPECT_EQ(link.send_chunk(bytes("second")), -1);
    EXPECT_EQ(drain(link), "rst");
    EXPECT_FALSE(link.busy());
    EXPECT_EQ(link.send_chunk({}), 0);
    EXPECT_EQ(link.send_chunk(bytes("second")), 0);
    EXPECT_EQ(drain(link), "second");
}

TEST(SerialLink, XoffHoldsTheTransmitterUntilXon) {
    SerialLink link;
    link.receive(SerialLink::kXoff);
    EXPECT_TRUE(link.held());
    ASSERT_EQ(link.send_chunk(bytes("abc")), 0);
    EXPECT_TRUE(link.blocked());  // held at the start of the chunk
    EXPECT_TRUE(link.transmit_ready().empty());

    link.receive(SerialLink::kXon);
    EXPECT_FALSE(link.held());
    EXPECT_FALSE(link.blocked());
    auto b = link.transmit_ready();
    ASSERT_EQ(b.size(), 3u);
    link.sent(1);

    // Held again in the middle of a chunk: the rest waits.
    link.receive(SerialLink::kXoff);
    EXPECT_TRUE(link.transmit_ready().empty());
    EXPECT_TRUE(link.blocked());
    EXPECT_TRUE(link.busy());
    link.receive(SerialLink::kXon);
    EXPECT_EQ(drain(link), "bc");
    // Flow control bytes never reach the receive ring.
    EXPECT_EQ(link.received_count(), 0u);
    EXPECT_EQ(link.get_byte(), -1);
}

TEST(SerialLink, ReceiveRingKeepsOrderAcrossTheWrapAndDropsWhatDoesNotFit) {
    SerialLink link;
    for (int i = 0; i < 300; ++i) link.receive(static_cast<uint8_t>('a' + i % 7));
    for (int i = 0; i < 300; ++i) ASSERT_EQ(link.get_byte(), 'a' + i % 7);
    // The indexes now sit past the middle: fill across the wrap, then beyond.
    for (int i = 0; i < 600; ++i) link.receive(static_cast<uint8_t>(i % 251 == 0x11 || i % 251 == 0x13 ? 0 : i % 251));
    EXPECT_EQ(link.received_count(), SerialLink::kBufferSize);
    EXPECT_EQ(link.dropped_count(), 600 - SerialLink::kBufferSize);
    for (int i = 0; i < 512; ++i) {
        const int want = i % 251 == 0x11 || i % 251 == 0x13 ? 0 : i % 251;
        ASSERT_EQ(link.get_byte(), want) << i;
    }
    EXPECT_EQ(link.get_byte(), -1);
}

}  // namespace
}  // namespace tb
