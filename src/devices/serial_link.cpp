/*
 * Holds one outgoing chunk and a ring of received bytes, while XOFF and XON picked out of the
 * input stop and restart the output. After send_chunk(), transmit_ready() and sent() alternate
 * until the chunk is used up.
 */
#include "devices/serial_link.hpp"

#include <algorithm>

namespace tb {

int SerialLink::send_chunk(std::span<const uint8_t> bytes) {
    if (busy_) return -1;
    if (bytes.empty()) return 0;
    const std::size_t n = std::min(bytes.size(), kMaxChunk);
    std::copy_n(bytes.begin(), n, tx_.begin());
    remaining_ = n;
    send_index_ = 0;
    busy_ = true;
    if (held_) blocked_ = true;
    return 0;
}

void SerialLink::receive(uint8_t byte) {
    if (software_flow_ && byte == kXoff) {
        held_ = true;
        return;
    }
    if (software_flow_ && byte == kXon) {
        held_ = false;
        blocked_ = false;
        return;
    }
    // The count tells a full ring from an empty one, as the read and write indices are equal in
    // both cases.
    if (rx_count_ == kBufferSize) {
        ++dropped_;
        return;
    }
    rx_[rx_write_] = byte;
    rx_write_ = (rx_write_ + 1) % kBufferSize;
    ++rx_count_;
}

int SerialLink::get_byte() {
    if (rx_count_ == 0) return -1;
    const uint8_t b = rx_[rx_read_];
    rx_read_ = (rx_read_ + 1) % kBufferSize;
    --rx_count_;
    return b;
}

std::span<const uint8_t> SerialLink::transmit_ready() {
    if (remaining_ == 0) return {};
    if (held_) {
        blocked_ = true;
        return {};
    }
    return {tx_.data() + send_index_, remaining_};
}

void SerialLink::sent(std::size_t count) {
    // Clamping keeps remaining_ from wrapping below zero. After 100 of 256 bytes, the next span
    // starts at index 100 and holds 156.
    count = std::min(count, remaining_);
    send_index_ += count;
    remaining_ -= count;
    // The chunk is done once its last byte has been handed to the line.
    if (remaining_ == 0) busy_ = false;
}

}  // namespace tb
