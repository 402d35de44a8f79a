/*
 * Polls the driver for a key and turns Escape into an abort or a question. Screen devices abort at
 * once; for the others a box is written to the console and the answer is read there, so the plot
 * stands still until a key arrives. The boxes are built as code page 437 bytes and converted by
 * cp437_text just before they are written.
 */
#include "engine/keyboard.hpp"

#include <initializer_list>

#include "engine/engine.hpp"
#include "platform/console.hpp"
#include "platform/cp437.hpp"
#include "platform/key.hpp"

namespace tb::engine {

namespace {

// Box characters of code page 437.
constexpr char kTopLeft = '\xC9', kTopRight = '\xBB', kBottomLeft = '\xC8', kBottomRight = '\xBC';
constexpr char kHorizontal = '\xCD', kVertical = '\xBA';
constexpr size_t kInner = 48;

std::string box(std::initializer_list<std::string_view> rows) {
    std::string out;
    out += kTopLeft;
    out.append(kInner, kHorizontal);
    out += kTopRight;
    out += '\n';
    for (std::string_view row : rows) {
        out += kVertical;
        out += row;
        // A row may hold at most kInner bytes: the subtraction is unsigned, and a longer row would
        // wrap it to a huge count.
        out.append(kInner - row.size(), ' ');
        out += kVertical;
        out += '\n';
    }
    out += kBottomLeft;
    out.append(kInner, kHorizontal);
    out += kBottomRight;
    out += '\n';
    return out;
}

}  // namespace

std::string interrupted_box() {
    return box({"", "                PLOT INTERRUPTED", "", "           Press escape to abort or any",
                "           any other key to continue ...", ""});
}

std::string aborted_box() { return box({"", "                 PLOT ABORTED.", ""}); }

std::string continuing_box() { return box({"", "                CONTINUING PLOT.", ""}); }

std::string cp437_text(std::string_view bytes) {
    std::string out;
    // No code page 437 character needs more than three bytes in UTF-8, so this one reservation is
    // enough.
    out.reserve(bytes.size() * 3);
    for (unsigned char c : bytes) {
        if (c < 0x80)
            out += static_cast<char>(c);
        else
            append_cp437_as_utf8(out, c);
    }
    return out;
}

bool keyboard_check(Engine& e) {
    std::optional<Key> key = e.driver->key_check();
    if (!key || key->scan != scan::kEsc) return false;
    // The screen devices stop at once: their picture is the only display.
    if (e.job.device_type == 0 || e.job.device_type == 1) return true;
    e.console.write(cp437_text("\n\n" + interrupted_box()));
    if (e.console.wait_key() == scan::kEsc) {
        e.console.write(cp437_text("\n" + aborted_box()));
        return true;
    }
    e.console.write(cp437_text("\n" + continuing_box()));
    return false;
}

}  // namespace tb::engine
