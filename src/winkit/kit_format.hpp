// The window kit's own formatter.
//
// A conversion is % [-] [0] [width] [.precision] [l] letter: d signed
// decimal, u unsigned decimal, o octal, x hexadecimal, b binary, c one
// character, s string. Numbers are 16-bit; the l prefix or the upper-case
// letters B D O U X take 32 bits (and convert like the lower-case ones).
// "-" left-justifies, "0" pads with zeros, the precision limits the
// characters taken from a string. Any other character after % (a second %,
// for one) is written itself and takes no argument. There are no
// floating-point conversions: callers format real numbers themselves and
// pass the text to %s.
//
// Each converted field is at most kMaxPiece characters (the width is capped
// and a longer string cut there); literal text is passed on in pieces of at
// most kMaxPiece characters, none of it lost. A missing argument, or one of
// the wrong kind, converts as 0 or as an empty string.
#pragma once
#include <concepts>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace tb {

class FormatArg {
public:
    template <std::integral T>
    FormatArg(T v) : is_text_(false), number_(static_cast<int64_t>(v)) {}
    FormatArg(const char* s) : is_text_(true), text_(s ? s : "") {}
    FormatArg(const std::string& s) : is_text_(true), text_(s) {}
    FormatArg(std::string_view s) : is_text_(true), text_(s) {}

    bool is_text() const { return is_text_; }
    int64_t number() const { return is_text_ ? 0 : number_; }
    std::string_view text() const { return is_text_ ? text_ : std::string_view{}; }

private:
    bool is_text_;
    int64_t number_ = 0;
    std::string_view text_;
};

constexpr std::size_t kMaxPiece = 127;

// Calls EMIT with every literal piece and converted field in order.
void kit_format(std::string_view format, std::span<const FormatArg> args,
                const std::function<void(std::string_view)>& emit);

// All pieces joined.
std::string kit_format_string(std::string_view format, std::span<const FormatArg> args);

template <class... A>
std::string kit_sprintf(std::string_view format, const A&... args) {
    const FormatArg list[] = {FormatArg(args)..., FormatArg(0)};
    return kit_format_string(format, std::span<const FormatArg>(list, sizeof...(A)));
}

}  // namespace tb
