// A device file that only takes output: a parallel port (/dev/lp0), a USB
// printer-class device (/dev/usb/lp0), or any file the setting names. It is
// opened without O_CREAT, so a missing device never becomes a plain file.
#pragma once
#include <string>

#include "devices/destinations/byte_sink.hpp"

namespace tb {

class DeviceFileSink : public ByteSink {
public:
    DeviceFileSink(std::string path, SinkHooks hooks);
    ~DeviceFileSink() override;

    bool open() override;
    bool is_open() const override { return fd_ >= 0; }
    int write(const uint8_t* bytes, std::size_t count) override;
    int read_byte(std::chrono::milliseconds) override { return -1; }
    int flush() override { return fd_ >= 0 ? 0 : -1; }
    int close() override;
    void abandon() override;
    bool answers() const override { return false; }
    bool wants_blocks() const override { return true; }

private:
    std::string path_;
    SinkHooks hooks_;
    int fd_ = -1;
};

}  // namespace tb
