#include "platform/key_decoder.hpp"

#include <algorithm>
#include <cstring>

#include "platform/cp437.hpp"

namespace tb {

namespace {

constexpr unsigned char kEscByte = 0x1B;

// An escape sequence longer than this is noise, not a key.
constexpr std::size_t kMaxSequence = 32;

// Scan code of the US keyboard key that types a letter.
uint8_t letter_scan(unsigned char lower) {
    static const char* rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    static const uint8_t first[] = {16, 30, 44};
    for (int r = 0; r < 3; ++r)
        if (const char* p = std::strchr(rows[r], lower)) return static_cast<uint8_t>(first[r] + (p - rows[r]));
    return 0;
}

uint8_t symbol_scan(unsigned char c) {
    if (c >= '1' && c <= '9') return static_cast<uint8_t>(2 + (c - '1'));
    switch (c) {
        case ' ': return 57;
        case '0': case ')': return 11;
        case '!': return 2;
        case '@': return 3;
        case '#': return 4;
        case '$': return 5;
        case '%': return 6;
        case '^': return 7;
        case '&': return 8;
        case '*': return 9;
        case '(': return 10;
        case '-': case '_': return 12;
        case '=': case '+': return 13;
        case '[': case '{': return 26;
        case ']': case '}': return 27;
        case ';': case ':': return 39;
        case '\'': case '"': return 40;
        case '`': case '~': return 41;
        case '\\': case '|': return 43;
        case ',': case '<': return 51;
        case '.': case '>': return 52;
        case '/': case '?': return 53;
        default: return 0;
    }
}

constexpr Key ext(uint8_t scan_code) { return Key{scan_code, 0}; }

// A final byte that means the same after CSI and SS3: the cursor keys, Home,
// End and F1..F4.
std::optional<Key> cursor_or_f1_f4_key(unsigned char final) {
    switch (final) {
        case 'A': return ext(scan::kUp);
        case 'B': return ext(scan::kDown);
        case 'C': return ext(scan::kRight);
        case 'D': return ext(scan::kLeft);
        case 'H': return ext(scan::kHome);
        case 'F': return ext(scan::kEnd);
        case 'P': return ext(scan::kF1);
        case 'Q': return ext(scan::kF1 + 1);
        case 'R': return ext(scan::kF1 + 2);
        case 'S': return ext(scan::kF1 + 3);
        default: return std::nullopt;
    }
}

// Final byte of a CSI sequence (ESC [ params final) with its first parameter.
std::optional<Key> csi_key(unsigned char final, int param) {
    if (auto k = cursor_or_f1_f4_key(final)) return k;
    switch (final) {
        case 'Z': return ext(scan::kTab);  // Shift+Tab
        case '~': break;
        default: return std::nullopt;
    }
    switch (param) {
        case 1: case 7: return ext(scan::kHome);
        case 2: return ext(scan::kIns);
        case 3: return ext(scan::kDel);
        case 4: case 8: return ext(scan::kEnd);
        case 5: return ext(scan::kPgUp);
        case 6: return ext(scan::kPgDn);
        case 11: case 12: case 13: case 14: case 15:
            return ext(static_cast<uint8_t>(scan::kF1 + (param - 11)));
        case 17: case 18: case 19: case 20: case 21:
            return ext(static_cast<uint8_t>(scan::kF1 + 5 + (param - 17)));
        case 23: return ext(scan::kF11);
        case 24: return ext(scan::kF12);
        default: return std::nullopt;
    }
}

// Final byte of an SS3 sequence (ESC O final): function and cursor keys in
// application mode, and the keypad in application keypad mode.
std::optional<Key> ss3_key(unsigned char final) {
    if (auto k = cursor_or_f1_f4_key(final)) return k;
    switch (final) {
        case 'M': return kEnterKey;
        case 'j': return Key{55, '*'};
        case 'k': return Key{78, '+'};
        case 'l': return Key{83, ','};
        case 'm': return Key{74, '-'};
        case 'n': return Key{83, '.'};
        case 'o': return Key{53, '/'};
        default: break;
    }
    if (final >= 'p' && final <= 'y') {
        static const uint8_t keypad_scan[] = {82, 79, 80, 81, 75, 76, 77, 71, 72, 73};
        return Key{keypad_scan[final - 'p'], static_cast<uint8_t>('0' + (final - 'p'))};
    }
    return std::nullopt;
}

// A control byte other than ESC, or nothing for a byte that gives no key.
std::optional<Key> control_key(unsigned char c) {
    switch (c) {
        case 8: case 127: return Key{scan::kBackspace, 8};
        case 9: return Key{scan::kTab, 9};
        case 0: return Key{3, 0};  // Ctrl+@
        case 28: return Key{43, 28};
        case 29: return Key{27, 29};
        case 30: return Key{7, 30};
        case 31: return Key{12, 31};
        default: break;
    }
    if (c >= 1 && c <= 26) return Key{letter_scan(static_cast<unsigned char>('a' + c - 1)), c};
    return std::nullopt;
}

}  // namespace

Key ascii_key(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return Key{letter_scan(static_cast<unsigned char>(c - 'A' + 'a')), c};
    if (c >= 'a' && c <= 'z') return Key{letter_scan(c), c};
    return Key{symbol_scan(c), c};
}

void KeyDecoder::feed(std::string_view bytes) {
    held_.append(bytes);
    decode(false);
}

void KeyDecoder::feed(unsigned char byte) {
    held_.push_back(static_cast<char>(byte));
    decode(false);
}

std::optional<Key> KeyDecoder::next() {
    if (keys_.empty()) return std::nullopt;
    Key k = keys_.front();
    keys_.pop_front();
    return k;
}

void KeyDecoder::flush() { decode(true); }

void KeyDecoder::reset() {
    held_.clear();
    keys_.clear();
    after_cr_ = false;
    skipping_ = false;
}

void KeyDecoder::decode(bool at_end) {
    while (!held_.empty())
        if (decode_one(at_end) == Step::NeedMore) return;
}

KeyDecoder::Step KeyDecoder::decode_one(bool at_end) {
    const auto c = static_cast<unsigned char>(held_[0]);
    if (skipping_) {  // the rest of an overlong sequence
        if (c >= 0x20 && c <= 0x7E) consume(1);
        if (c < 0x20 || c >= 0x40) skipping_ = false;
        return Step::Done;
    }
    if (c == kEscByte) {
        after_cr_ = false;
        return decode_escape(at_end);
    }
    if (c >= 0x80) {
        after_cr_ = false;
        return decode_utf8(at_end);
    }
    const bool lf_after_cr = c == '\n' && after_cr_;
    after_cr_ = c == '\r';
    consume(1);
    if (c == '\r' || c == '\n') {
        if (!lf_after_cr) emit(kEnterKey);
    } else if (c >= 32 && c < 127) {
        emit(ascii_key(c));
    } else if (auto k = control_key(c)) {
        emit(*k);
    }
    return Step::Done;
}

KeyDecoder::Step KeyDecoder::decode_escape(bool at_end) {
    const std::size_t n = held_.size();
    auto at = [&](std::size_t i) { return static_cast<unsigned char>(held_[i]); };
    // Gives up on the sequence: ESC is the Escape key, what follows decodes anew.
    auto lone_escape = [&] {
        emit(kEscKey);
        consume(1);
        return Step::Done;
    };
    auto need_more = [&] { return at_end ? lone_escape() : Step::NeedMore; };
    // A sequence longer than any key's is noise: it is dropped up to and
    // including its final byte. The cut is made at a fixed length, so the
    // result is the same however the bytes arrive.
    auto drop_overlong = [&](std::size_t len) {
        consume(len);
        skipping_ = true;
        return Step::Done;
    };

    if (n < 2) return need_more();
    const unsigned char intro = at(1);
    if (intro == '[') {
        if (n < 3) return need_more();
        if (at(2) == '[') {  // Linux console: ESC [ [ A .. ESC [ [ E are F1..F5
            if (n < 4) return need_more();
            const unsigned char f = at(3);
            if (f >= 'A' && f <= 'E') emit(ext(static_cast<uint8_t>(scan::kF1 + (f - 'A'))));
            consume(4);
            return Step::Done;
        }
        std::size_t i = 2;
        int param = 0;
        bool first_param = true;
        const std::size_t limit = std::min(n, kMaxSequence);
        while (i < limit && at(i) >= 0x30 && at(i) <= 0x3F) {
            if (at(i) == ';') first_param = false;
            else if (first_param && at(i) >= '0' && at(i) <= '9' && param < 1000) param = param * 10 + (at(i) - '0');
            ++i;
        }
        while (i < limit && at(i) >= 0x20 && at(i) <= 0x2F) ++i;
        if (i == kMaxSequence) return drop_overlong(i);
        if (i == n) return need_more();
        const unsigned char final = at(i);
        if (final < 0x40 || final > 0x7E) return lone_escape();
        if (auto k = csi_key(final, param)) emit(*k);
        consume(i + 1);
        return Step::Done;
    }
    if (intro == 'O') {
        std::size_t i = 2;
        const std::size_t limit = std::min(n, kMaxSequence);
        while (i < limit && ((at(i) >= '0' && at(i) <= '9') || at(i) == ';')) ++i;  // modifiers
        if (i == kMaxSequence) return drop_overlong(i);
        if (i == n) return need_more();
        if (auto k = ss3_key(at(i))) emit(*k);
        consume(i + 1);
        return Step::Done;
    }
    if (intro == '_') {  // ESC _ G ... ESC \ is a kitty graphics answer, never keys
        if (n < 3) return need_more();
        if (at(2) != 'G') return lone_escape();
        const std::size_t end = held_.find("\x1b\\", 3);
        if (end != std::string::npos) {
            consume(end + 2);
        } else if (at_end) {
            held_.clear();
        } else {
            return Step::NeedMore;
        }
        return Step::Done;
    }
    // ESC followed by anything else (another ESC, a letter typed quickly):
    // the Escape key, and the next byte is a key of its own.
    return lone_escape();
}

KeyDecoder::Step KeyDecoder::decode_utf8(bool at_end) {
    const auto lead = static_cast<unsigned char>(held_[0]);
    std::size_t len = 0;
    char32_t cp = 0;
    if (lead >= 0xC2 && lead <= 0xDF) len = 2, cp = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF) len = 3, cp = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4) len = 4, cp = lead & 0x07;
    auto raw_byte = [&] {
        emit(Key{0, lead});
        consume(1);
        return Step::Done;
    };
    if (len == 0) return raw_byte();
    for (std::size_t i = 1; i < len; ++i) {
        if (i >= held_.size()) return at_end ? raw_byte() : Step::NeedMore;
        const auto b = static_cast<unsigned char>(held_[i]);
        if ((b & 0xC0) != 0x80) return raw_byte();
        cp = (cp << 6) | (b & 0x3F);
    }
    if (auto c = unicode_to_cp437_high(cp)) emit(Key{0, *c});
    consume(len);
    return Step::Done;
}

std::vector<Key> decode_keys(std::string_view bytes) {
    KeyDecoder d;
    d.feed(bytes);
    d.flush();
    std::vector<Key> out;
    while (auto k = d.next()) out.push_back(*k);
    return out;
}

}  // namespace tb
