// Pacing by the plotter's own answers, on a destination that answers:
//
//   XONXOFF  the line's own pacing only (what the sink beneath does)
//   QUERY    before each block the plotter is asked for its free buffer
//            space (ESC.B) and sent at most that many bytes
//   ENQACK   before each block of kEnqBlock bytes an ENQ is sent and the
//            plotter's ACK awaited (its ESC.H handshake, set up by the driver)
//   NONE     sent unpaced
//
// An answer that does not come within the answer timeout, or that is not
// the answer asked for, fails the sink. Every block, query and answer is
// told to the trace.
#pragma once
#include <chrono>
#include <memory>
#include <string>

#include "devices/destinations/byte_sink.hpp"

namespace tb {

enum class Handshake { XonXoff, Query, EnqAck, None };

struct HandshakeSettings {
    Handshake mode = Handshake::XonXoff;
    std::chrono::milliseconds answer_timeout{30000};
};

class PacedSink : public ByteSink {
public:
    // The block of the ENQ/ACK handshake (the plotter's ESC.H block size).
    static constexpr std::size_t kEnqBlock = 250;
    static constexpr uint8_t kEnq = 0x05;
    static constexpr uint8_t kAck = 0x06;

    PacedSink(std::unique_ptr<ByteSink> inner, HandshakeSettings settings, SinkHooks hooks);

    bool open() override;
    bool is_open() const override { return inner_->is_open(); }
    int write(const uint8_t* bytes, std::size_t count) override;
    int read_byte(std::chrono::milliseconds wait) override;
    int flush() override { return inner_->flush(); }
    int close() override;
    void abandon() override { inner_->abandon(); }
    bool answers() const override { return inner_->answers(); }
    bool wants_blocks() const override { return inner_->wants_blocks(); }

    void set_handshake(const HandshakeSettings& settings);
    ByteSink& inner() { return *inner_; }

private:
    // The bytes the plotter takes now: its answer to ESC.B, or a block after
    // its ACK. 0 when it has no room yet; -1 when it failed to answer.
    long ask_room();
    long ask_buffer_space();
    long ask_enq_ack();
    int send(const uint8_t* bytes, std::size_t count);
    int fail(const std::string& why);
    bool pause();

    std::unique_ptr<ByteSink> inner_;
    HandshakeSettings settings_;
    SinkHooks hooks_;
    std::size_t credit_ = 0;
    int small_answers_ = 0;
    std::chrono::milliseconds pause_{1};
};

}  // namespace tb
