// Turns the bytes a terminal sends (or a script pipes in) into PC keys.
//
// The decoder is a pure function of the bytes fed to it: it knows nothing of
// time. A lone ESC, or the start of an escape or UTF-8 sequence, is held until
// more bytes show what it is; the caller decides when waiting is over (after a
// short pause or at end of input) and calls flush(), which decodes the held
// bytes as they stand (a lone ESC becomes the Escape key).
//
// Decoded: printable ASCII with US keyboard scan codes; Enter (CR or LF; an
// LF right after a CR belongs to the same Enter), Backspace (BS or DEL),
// Tab, Escape and Ctrl+letter; the xterm/VT and Linux console sequences for
// F1..F12, the cursor keys, Home, End, PgUp, PgDn, Ins, Del and Shift+Tab
// (modifier parameters are ignored); keypad application keys; UTF-8
// characters that CP437 has. Unknown sequences are dropped whole, and so are
// a terminal's kitty graphics answers (ESC _ G ... ESC \), which may come
// late to a question asked. A byte that is not valid UTF-8 is taken as a
// CP437 character itself.
#pragma once
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key.hpp"

namespace tb {

class KeyDecoder {
public:
    void feed(std::string_view bytes);
    void feed(unsigned char byte);

    // The next decoded key, if any.
    std::optional<Key> next();
    bool has_key() const { return !keys_.empty(); }

    // True while bytes are held that may begin a longer sequence.
    bool holding() const { return !held_.empty(); }

    // Ends the wait for the rest of a held sequence: held bytes decode now.
    void flush();

    // Drops decoded keys and held bytes (type-ahead discarded).
    void reset();

private:
    enum class Step { Done, NeedMore };
    void decode(bool at_end);
    Step decode_one(bool at_end);
    Step decode_escape(bool at_end);
    Step decode_utf8(bool at_end);
    void consume(std::size_t n) { held_.erase(0, n); }
    void emit(Key k) { keys_.push_back(k); }

    std::string held_;
    std::deque<Key> keys_;
    bool after_cr_ = false;
    bool skipping_ = false;  // inside an overlong sequence being dropped
};

// The keys in BYTES taken as a complete input (held bytes flushed at the end).
std::vector<Key> decode_keys(std::string_view bytes);

// The key a printable ASCII character (32..126) gives, with its scan code.
Key ascii_key(unsigned char c);

}  // namespace tb
