/*
 * Translates one SDL key press into a PC scan code and character. pc_key_from_sdl tries the tables
 * in order: keys with a fixed result, then the keypad, then the letters and the rest of the main
 * block. Only that last group looks at the layout's keycode and at Shift, Caps Lock, Ctrl and Alt;
 * the keypad heeds Num Lock alone. The functions share no state, so a result depends only on the
 * three arguments.
 */
#include "platform/video/window_keys.hpp"

#include <SDL.h>

#include <array>

namespace tb::video {

namespace {

// PC scan codes of the letters A..Z.
constexpr std::array<uint8_t, 26> kLetterScan{30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                              49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// Applies the US pairing whatever the layout is, so Shift with a key that gives '7' yields '&'.
// Characters without a pair, such as the space, come back unchanged.
char us_shifted(char c) {
    switch (c) {
    case '1': return '!';
    case '2': return '@';
    case '3': return '#';
    case '4': return '$';
    case '5': return '%';
    case '6': return '^';
    case '7': return '&';
    case '8': return '*';
    case '9': return '(';
    case '0': return ')';
    case '-': return '_';
    case '=': return '+';
    case '[': return '{';
    case ']': return '}';
    case '\\': return '|';
    case ';': return ':';
    case '\'': return '"';
    case '`': return '~';
    case ',': return '<';
    case '.': return '>';
    case '/': return '?';
    default: return c;
    }
}

// Scan codes of keys that carry no character of their own.
std::optional<Key> special_key(int sc) {
    // Modifiers are not passed in, so Ctrl+Enter gives the same key as Enter. Character 0 marks
    // keys that are known by their scan code alone.
    switch (sc) {
    case SDL_SCANCODE_ESCAPE: return Key{1, 27};
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return Key{28, 13};
    case SDL_SCANCODE_BACKSPACE: return Key{14, 8};
    case SDL_SCANCODE_UP: return Key{72, 0};
    case SDL_SCANCODE_DOWN: return Key{80, 0};
    case SDL_SCANCODE_LEFT: return Key{75, 0};
    case SDL_SCANCODE_RIGHT: return Key{77, 0};
    case SDL_SCANCODE_HOME: return Key{71, 0};
    case SDL_SCANCODE_END: return Key{79, 0};
    case SDL_SCANCODE_PAGEUP: return Key{73, 0};
    case SDL_SCANCODE_PAGEDOWN: return Key{81, 0};
    case SDL_SCANCODE_INSERT: return Key{82, 0};
    case SDL_SCANCODE_DELETE: return Key{83, 0};
    // F11 and F12 do not continue the run of F1 to F10, which ends at 59 + 9 = 68, so they need
    // entries of their own.
    case SDL_SCANCODE_F11: return Key{133, 0};
    case SDL_SCANCODE_F12: return Key{134, 0};
    default: break;
    }
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10)
        return Key{static_cast<uint8_t>(59 + (sc - SDL_SCANCODE_F1)), 0};
    return std::nullopt;
}

// The keypad: digits with Num Lock, else the cursor keys printed on them.
std::optional<Key> keypad_key(int sc, bool num_lock) {
    struct Pad {
        int sdl;
        uint8_t scan;
        char digit;
    };
    static constexpr std::array<Pad, 11> pads{{
        {SDL_SCANCODE_KP_7, 71, '7'}, {SDL_SCANCODE_KP_8, 72, '8'}, {SDL_SCANCODE_KP_9, 73, '9'},
        {SDL_SCANCODE_KP_4, 75, '4'}, {SDL_SCANCODE_KP_5, 76, '5'}, {SDL_SCANCODE_KP_6, 77, '6'},
        {SDL_SCANCODE_KP_1, 79, '1'}, {SDL_SCANCODE_KP_2, 80, '2'}, {SDL_SCANCODE_KP_3, 81, '3'},
        {SDL_SCANCODE_KP_0, 82, '0'}, {SDL_SCANCODE_KP_PERIOD, 83, '.'},
    }};
    for (const Pad& p : pads) {
        // The scan code stays the same in both states and only the character changes: keypad 7 is
        // {71, '7'} with Num Lock and {71, 0}, the same as Home, without it.
        if (p.sdl == sc)
            return Key{p.scan, num_lock ? static_cast<uint8_t>(p.digit) : uint8_t{0}};
    }
    // The operator keys carry their character whether Num Lock is on or not.
    switch (sc) {
    case SDL_SCANCODE_KP_MINUS: return Key{74, '-'};
    case SDL_SCANCODE_KP_PLUS: return Key{78, '+'};
    case SDL_SCANCODE_KP_MULTIPLY: return Key{55, '*'};
    case SDL_SCANCODE_KP_DIVIDE: return Key{53, '/'};
    default: return std::nullopt;
    }
}

// Scan codes of the main block's character keys other than letters.
uint8_t main_block_scan(int sc) {
    // SDL numbers the digit row 1 to 9 and then 0, the same order as the PC, so one offset serves
    // all ten keys.
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_0)
        return static_cast<uint8_t>(2 + (sc - SDL_SCANCODE_1));  // 1..9, 0 are 2..11
    switch (sc) {
    case SDL_SCANCODE_TAB: return 15;
    case SDL_SCANCODE_SPACE: return 57;
    case SDL_SCANCODE_MINUS: return 12;
    case SDL_SCANCODE_EQUALS: return 13;
    case SDL_SCANCODE_LEFTBRACKET: return 26;
    case SDL_SCANCODE_RIGHTBRACKET: return 27;
    case SDL_SCANCODE_BACKSLASH:
    case SDL_SCANCODE_NONUSHASH: return 43;
    case SDL_SCANCODE_SEMICOLON: return 39;
    case SDL_SCANCODE_APOSTROPHE: return 40;
    case SDL_SCANCODE_GRAVE: return 41;
    case SDL_SCANCODE_COMMA: return 51;
    case SDL_SCANCODE_PERIOD: return 52;
    case SDL_SCANCODE_SLASH: return 53;
    case SDL_SCANCODE_NONUSBACKSLASH: return 86;
    // 0 means no PC code; pc_key_from_sdl turns it into an empty result.
    default: return 0;
    }
}

}  // namespace

std::optional<Key> pc_key_from_sdl(int scancode, int32_t keycode, uint16_t mod) {
    if (auto k = special_key(scancode))
        return k;
    if (auto k = keypad_key(scancode, (mod & KMOD_NUM) != 0))
        return k;

    uint8_t scan = 0;
    // The table is indexed by the key's place, not its letter: on a French layout the key where a
    // US keyboard has Q gives scan code 16 with the character 'a'.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        scan = kLetterScan[scancode - SDL_SCANCODE_A];
    else
        scan = main_block_scan(scancode);
    if (scan == 0)
        return std::nullopt;

    const bool shift = (mod & KMOD_SHIFT) != 0;
    // Tab is settled before the Alt test, so Alt+Tab still carries character 9.
    if (scan == 15)
        return Key{15, static_cast<uint8_t>(shift ? 0 : 9)};  // Shift+Tab carries no character
    // Alt is tested before Ctrl and Shift, so with Alt held the character is 0 whatever else is
    // down.
    if (mod & KMOD_ALT)
        return Key{scan, 0};

    // The layout's character for the key; not one of ASCII's: none.
    char c = keycode >= 0x20 && keycode < 0x7F ? static_cast<char>(keycode) : '\0';
    if (c >= 'a' && c <= 'z') {
        // Ctrl with a letter gives its control code, so Ctrl+C is 3. Ctrl is not looked at for
        // other characters, which go on as if it were up.
        if (mod & KMOD_CTRL)
            return Key{scan, static_cast<uint8_t>(c - 'a' + 1)};
        // Shift and Caps Lock cancel each other: either one alone makes a capital, both together
        // leave the letter small.
        if (shift != ((mod & KMOD_CAPS) != 0))
            c = static_cast<char>(c - 'a' + 'A');
    } else if (shift && c != '\0') {
        c = us_shifted(c);
    }
    return Key{scan, static_cast<uint8_t>(c)};
}

}  // namespace tb::video
