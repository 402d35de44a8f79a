// The serial driver's state machine: XON/XOFF flow control both ways, the
// transmit buffer fed in chunks and the receive ring.
//
// There is no interrupt on this system. The fd layer (serial_port) pumps this
// core whenever the main flow offers a chunk, reads a byte or closes: it
// feeds every received byte to receive() and sends what transmit_ready()
// releases. Kept free of I/O so that the handshake can be tested on its own.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tb {

class SerialLink {
public:
    static constexpr std::size_t kBufferSize = 512;
    static constexpr std::size_t kMaxChunk = 256;
    static constexpr uint8_t kXon = 0x11;
    static constexpr uint8_t kXoff = 0x13;

    // Offers a chunk of at most kMaxChunk bytes: -1 while the previous chunk
    // is still being sent, else 0 (the bytes are taken). An empty chunk is
    // accepted only once the transmitter has finished.
    int send_chunk(std::span<const uint8_t> bytes);

    // One byte from the line: XOFF holds the transmitter, XON releases it,
    // anything else goes into the receive ring (dropped when the ring is full).
    // Without software flow control (the line is paced otherwise) XON and
    // XOFF are data like any other byte.
    void receive(uint8_t byte);
    void set_software_flow(bool on) { software_flow_ = on; }

    // The next received byte, or -1 when the ring is empty.
    int get_byte();

    // The transmitter may take bytes: what it may send now (empty while held
    // or when nothing is left). Call sent() with the number actually sent.
    std::span<const uint8_t> transmit_ready();
    void sent(std::size_t count);

    bool busy() const { return busy_; }
    bool held() const { return held_; }
    bool blocked() const { return blocked_; }
    std::size_t remaining() const { return remaining_; }
    std::size_t received_count() const { return rx_count_; }
    std::size_t dropped_count() const { return dropped_; }

private:
    std::array<uint8_t, kBufferSize> tx_{};
    std::size_t send_index_ = 0;
    std::size_t remaining_ = 0;
    bool busy_ = false;
    bool held_ = false;
    bool blocked_ = false;
    bool software_flow_ = true;

    std::array<uint8_t, kBufferSize> rx_{};
    std::size_t rx_write_ = 0;
    std::size_t rx_read_ = 0;
    std::size_t rx_count_ = 0;
    std::size_t dropped_ = 0;
};

}  // namespace tb
