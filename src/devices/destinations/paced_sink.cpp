/*
 * Splits what is written into blocks no larger than the plotter has said it can take. write()
 * spends credit_, the bytes still allowed, and when that is used up gets more through ask_room(),
 * which runs the ESC.B query or the ENQ/ACK exchange over the inner sink. Credit left over serves
 * the next write(), so it outlives a single call. Failures while writing, asking or closing pass
 * through fail(), which keeps the text in error_, tells the trace and returns -1.
 */
#include "devices/destinations/paced_sink.hpp"

#include <algorithm>
#include <cstdio>
#include <thread>

namespace tb {

namespace {

using Clock = std::chrono::steady_clock;

// An answer of less room than this (and less than what waits to be sent)
// is asked again after a pause, so that the line is not spent on queries;
// after a few such answers the small room is taken as it is.
constexpr long kSmallestBlock = 64;
constexpr int kSmallAnswersTaken = 3;
// The pause before asking again doubles while the plotter stays full.
constexpr auto kFirstPause = std::chrono::milliseconds(1);
constexpr auto kLongestPause = std::chrono::milliseconds(16);
// Longer answers than this are no answer to ESC.B.
constexpr std::size_t kLongestAnswer = 16;

std::string printable(const std::string& s) {
    std::string out;
    // The unsigned type matters: a byte of 0x80 or above would be negative as a signed char and
    // print as more than two hex digits. XON, 0x11, comes out as \x11.
    for (unsigned char c : s) {
        if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

// Whole seconds are shown as such: 30000 ms gives "30 s", 1500 ms gives "1500 ms".
std::string seconds_text(std::chrono::milliseconds t) {
    const auto ms = t.count();
    return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

}  // namespace

PacedSink::PacedSink(std::unique_ptr<ByteSink> inner, HandshakeSettings settings, SinkHooks hooks)
    : inner_(std::move(inner)), settings_(settings), hooks_(std::move(hooks)) {}

bool PacedSink::open() {
    if (inner_->open()) return true;
    error_ = inner_->error();
    return false;
}

void PacedSink::set_handshake(const HandshakeSettings& settings) {
    settings_ = settings;
    // Room granted under the old handshake says nothing about the new one, so the next paced write
    // asks first.
    credit_ = 0;
    small_answers_ = 0;
}

int PacedSink::fail(const std::string& why) {
    error_ = why;
    hooks_.note("failed: " + why);
    return -1;
}

int PacedSink::send(const uint8_t* bytes, std::size_t count) {
    hooks_.note("block " + std::to_string(count));
    if (inner_->write(bytes, count) == 0) return 0;
    return fail(inner_->error());
}

// False means the user stopped the job and the error is already set. Pauses run 1, 2, 4, 8, 16, 16
// ms until write() accepts some room and resets them.
bool PacedSink::pause() {
    std::this_thread::sleep_for(pause_);
    pause_ = std::min(pause_ * 2, kLongestPause);
    if (!hooks_.stopping()) return true;
    fail("stopped with Esc while waiting for the plotter");
    return false;
}

int PacedSink::write(const uint8_t* bytes, std::size_t count) {
    if (settings_.mode == Handshake::XonXoff || settings_.mode == Handshake::None) return send(bytes, count);
    while (count > 0) {
        if (credit_ == 0) {
            const long room = ask_room();
            if (room < 0) return -1;
            const bool small = room < std::min<long>(kSmallestBlock, static_cast<long>(count));
            // With 500 bytes waiting, an answer of 40 is small: the first two such answers lead to
            // a pause, the third is taken and 40 bytes go out. With 10 bytes waiting, 12 is enough
            // at once. An answer of 0 is waited out however often it comes and does not count as a
            // small one.
            if (room == 0 || (small && ++small_answers_ < kSmallAnswersTaken)) {
                if (!pause()) return -1;
                continue;
            }
            small_answers_ = 0;
            pause_ = kFirstPause;
            credit_ = static_cast<std::size_t>(room);
        }
        const std::size_t n = std::min(count, credit_);
        if (send(bytes, n) != 0) return -1;
        credit_ -= n;
        bytes += n;
        count -= n;
    }
    return 0;
}

long PacedSink::ask_room() {
    return settings_.mode == Handshake::Query ? ask_buffer_space() : ask_enq_ack();
}

long PacedSink::ask_buffer_space() {
    static constexpr uint8_t kQuery[] = {0x1b, '.', 'B'};
    hooks_.note("query ESC.B");
    if (inner_->write(kQuery, sizeof kQuery) != 0) return fail(inner_->error());
    // One deadline covers the whole answer, so a plotter that trickles bytes cannot extend it.
    const auto deadline = Clock::now() + settings_.answer_timeout;
    std::string answer;
    for (;;) {
        // Rounded up, so that a last fraction of a millisecond still gives a wait of 1 ms and not
        // 0.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        const int c = left.count() > 0 ? inner_->read_byte(left) : -1;
        if (c < 0) {
            // A negative byte with an error text is a failure of the inner sink; without one it is
            // a timeout.
            if (!inner_->error().empty()) return fail(inner_->error());
            return fail("no answer to ESC.B within " + seconds_text(settings_.answer_timeout));
        }
        if (c == '\r') break;
        if (c == '\n' && answer.empty()) continue;  // the end of an earlier CR LF
        answer.push_back(static_cast<char>(c));
        if (answer.size() > kLongestAnswer) return fail("garbage answer to ESC.B: \"" + printable(answer) + "\"");
    }
    hooks_.note("answer " + printable(answer));
    std::size_t i = 0;
    while (i < answer.size() && answer[i] == ' ') ++i;
    if (i < answer.size() && answer[i] == '+') ++i;
    long room = 0;
    const std::size_t digits_from = i;
    for (; i < answer.size() && answer[i] >= '0' && answer[i] <= '9'; ++i) room = room * 10 + (answer[i] - '0');
    // Refuses an answer without digits, with anything after them, or with more than seven; "
    // +1024" gives 1024.
    if (i == digits_from || i != answer.size() || i - digits_from > 7)
        return fail("garbage answer to ESC.B: \"" + printable(answer) + "\"");
    return room;
}

long PacedSink::ask_enq_ack() {
    hooks_.note("enq");
    if (inner_->write(&kEnq, 1) != 0) return fail(inner_->error());
    const int c = inner_->read_byte(settings_.answer_timeout);
    if (c < 0) {
        if (!inner_->error().empty()) return fail(inner_->error());
        return fail("no ACK to ENQ within " + seconds_text(settings_.answer_timeout));
    }
    if (c != kAck) return fail("garbage answer to ENQ: \"" + printable(std::string(1, static_cast<char>(c))) + "\"");
    hooks_.note("ack");
    // A write of 100 bytes leaves 150 of this block as credit, which later writes use before
    // another ENQ.
    return static_cast<long>(kEnqBlock);
}

int PacedSink::read_byte(std::chrono::milliseconds wait) {
    const int c = inner_->read_byte(wait);
    // A plain timeout leaves error_ as it was.
    if (c < 0 && !inner_->error().empty()) error_ = inner_->error();
    return c;
}

int PacedSink::close() {
    if (inner_->close() == 0) return 0;
    return fail(inner_->error());
}

}  // namespace tb
