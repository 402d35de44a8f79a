/*
 * Walks a format string once from left to right and hands the output to a callback piece by piece:
 * literal runs, then one padded field per conversion. Each conversion is parsed into a fresh
 * record, takes its argument in order, turns it into digits or text and pads the result. The
 * string version is the same walk with a callback that appends.
 */
#include "winkit/kit_format.hpp"

#include <algorithm>

#include "common/arith.hpp"

namespace tb {

namespace {

struct Conversion {
    bool left = false;
    bool zero = false;
    std::size_t width = 0;
    std::size_t precision = 0;
    // Tells "%.s", which has precision 0 and prints nothing of the string, from "%s", which has no
    // limit.
    bool has_precision = false;
    bool wide = false;  // 32-bit argument
};

std::string digits(uint64_t v, unsigned base) {
    // The loop below would give an empty string for zero. It yields the lowest digit first, hence
    // the reversal: 10 in base 2 gives 0, 1, 0, 1 and becomes "1010".
    if (v == 0) return "0";
    std::string s;
    while (v) {
        s.push_back("0123456789abcdef"[v % base]);
        v /= base;
    }
    std::reverse(s.begin(), s.end());
    return s;
}

// The number converted by LETTER (lower case) from the argument, as 16 or 32 bits.
std::string convert_number(char letter, int64_t value, bool wide) {
    if (letter == 'd') {
        // Narrowing comes before the sign test, so 40000 prints as -25536 without the l prefix.
        // The negation is done in 64 bits, where even the lowest 32-bit value has a positive
        // counterpart.
        const int64_t v = wide ? int64_t{wrap32(value)} : int64_t{wrap16(value)};
        return v < 0 ? "-" + digits(static_cast<uint64_t>(-v), 10) : digits(static_cast<uint64_t>(v), 10);
    }
    // The unsigned type of the same width keeps the upper bits clear: -1 under %x gives "ffff",
    // and "ffffffff" with l.
    const uint64_t v = wide ? uint64_t{static_cast<uint32_t>(wrap32(value))}
                            : uint64_t{static_cast<uint16_t>(wrap16(value))};
    const unsigned base = letter == 'u' ? 10 : letter == 'o' ? 8 : letter == 'x' ? 16 : 2;
    return digits(v, base);
}

// Pads BODY to the width; zeros go after a sign.
std::string pad(std::string body, const Conversion& conv, bool numeric) {
    const std::size_t width = std::min(conv.width, kMaxPiece);
    if (body.size() > kMaxPiece) body.resize(kMaxPiece);
    if (body.size() >= width) return body;
    const std::size_t fill = width - body.size();
    // Tested before the zero flag, so "-" wins when both are given.
    if (conv.left) return body + std::string(fill, ' ');
    if (conv.zero) {
        // With width 5, the number -5 becomes "-0005", while the text "-5" from %s becomes
        // "000-5".
        const std::size_t sign = numeric && !body.empty() && body[0] == '-' ? 1 : 0;
        return body.substr(0, sign) + std::string(fill, '0') + body.substr(sign);
    }
    return std::string(fill, ' ') + body;
}

}  // namespace

void kit_format(std::string_view format, std::span<const FormatArg> args,
                const std::function<void(std::string_view)>& emit) {
    std::size_t next_arg = 0;
    auto take = [&]() -> FormatArg { return next_arg < args.size() ? args[next_arg++] : FormatArg(0); };
    std::size_t i = 0;
    const std::size_t n = format.size();
    while (i < n) {
        // A literal run, in pieces.
        std::size_t run_end = format.find('%', i);
        if (run_end == std::string_view::npos) run_end = n;
        while (i < run_end) {
            const std::size_t len = std::min(run_end - i, kMaxPiece);
            emit(format.substr(i, len));
            i += len;
        }
        if (i >= n) break;

        ++i;  // the '%'
        Conversion conv;
        // Only zeros ahead of the width are flags: in "%05d" the 0 is taken here, in "%10d" it
        // belongs to the width.
        for (; i < n && (format[i] == '-' || format[i] == '0'); ++i) (format[i] == '-' ? conv.left : conv.zero) = true;
        for (; i < n && format[i] >= '0' && format[i] <= '9'; ++i)
            conv.width = std::min<std::size_t>(conv.width * 10 + static_cast<std::size_t>(format[i] - '0'), 10000);
        if (i < n && format[i] == '.') {
            conv.has_precision = true;
            for (++i; i < n && format[i] >= '0' && format[i] <= '9'; ++i)
                conv.precision =
                    std::min<std::size_t>(conv.precision * 10 + static_cast<std::size_t>(format[i] - '0'), 10000);
        }
        if (i < n && format[i] == 'l') {
            conv.wide = true;
            ++i;
        }
        // Nothing is written for it and no argument is taken.
        if (i >= n) break;  // a format ending inside a conversion
        const char letter = format[i++];
        switch (letter) {
            case 'B': case 'D': case 'O': case 'U': case 'X':
                conv.wide = true;
                [[fallthrough]];
            case 'b': case 'd': case 'o': case 'u': case 'x': {
                // In ASCII this bit turns an upper-case letter into its lower-case one and leaves
                // lower case as it is.
                const char lower = static_cast<char>(letter | 0x20);
                emit(pad(convert_number(lower, take().number(), conv.wide), conv, true));
                break;
            }
            case 'c': {
                const FormatArg a = take();
                const char c = a.is_text() ? (a.text().empty() ? '\0' : a.text()[0])
                                           : static_cast<char>(static_cast<uint8_t>(a.number()));
                emit(pad(std::string(1, c), conv, false));
                break;
            }
            case 's': {
                std::string_view s = take().text();
                // The precision cuts before the padding: "%5.3s" with "abcdef" gives two blanks
                // and "abc".
                if (conv.has_precision) s = s.substr(0, std::min(s.size(), conv.precision));
                emit(pad(std::string(s.substr(0, std::min(s.size(), kMaxPiece))), conv, false));
                break;
            }
            default: emit(std::string_view(&format[i - 1], 1)); break;
        }
    }
}

std::string kit_format_string(std::string_view format, std::span<const FormatArg> args) {
    std::string out;
    kit_format(format, args, [&](std::string_view piece) { out += piece; });
    return out;
}

}  // namespace tb
