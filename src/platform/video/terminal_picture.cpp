/*
 * Turns a framebuffer into escape sequences that draw it inside a terminal. terminal_picture()
 * makes an index image, stretched and enlarged as asked, and encode_sixel() writes such an image
 * as sixel text. For kitty, PNG bytes are sent as base64 in chunks under an id, by which
 * kitty_delete() later removes the picture. for_terminal() comes last, since it wraps finished
 * sequences for tmux. Nothing here writes to the terminal or keeps state between calls.
 */
#include "platform/video/terminal_picture.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/video/png_presenter.hpp"

namespace tb::video {

IndexedImage terminal_picture(const Framebuffer& fb, PictureShape shape, int scale) {
    scale = std::max(scale, 1);
    // The grid shape: no aspect, so every row once.
    const bool display = shape == PictureShape::display;
    const std::vector<int> rows = display_shape_rows(fb.width(), fb.height(), display ? fb.info().aspect_w : 0,
                                                     display ? fb.info().aspect_h : 0);

    IndexedImage out;
    const std::span<const Rgb> palette = fb.palette();
    // Pixels are single bytes, so colours past 256 could not be named.
    out.palette.assign(palette.begin(), palette.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(palette.size(), 256)));
    const size_t colours = out.palette.size();
    const int w = fb.width();
    out.width = w * scale;
    out.height = static_cast<int>(rows.size()) * scale;
    const size_t out_w = static_cast<size_t>(out.width);
    out.index.resize(out_w * static_cast<size_t>(out.height));

    std::vector<uint8_t> source(static_cast<size_t>(w));
    int last_row = -1;
    for (size_t y = 0; y < rows.size(); ++y) {
        // The first of the scale equal lines that row y of the stretched picture becomes.
        uint8_t* line = out.index.data() + y * static_cast<size_t>(scale) * out_w;
        // The rows never go backwards, so repeats are neighbours and the line to copy lies scale
        // lines up. Starting last_row at -1 keeps the first row from copying out of the buffer.
        if (rows[y] == last_row) {
            std::memcpy(line, line - static_cast<size_t>(scale) * out_w, out_w);
        } else {
            fb.row_colours(rows[y], source.data());
            uint8_t* p = line;
            for (const uint8_t c : source) {
                const uint8_t i = palette_index(c, colours);
                for (int k = 0; k < scale; ++k) *p++ = i;
            }
            last_row = rows[y];
        }
        for (int k = 1; k < scale; ++k) std::memcpy(line + static_cast<size_t>(k) * out_w, line, out_w);
    }
    return out;
}

namespace {

void append_number(std::string& out, unsigned n) {
    char digits[12];
    int len = 0;
    // Testing at the end lets 0 come out as one digit. Digits arrive lowest first and are then
    // added in reverse.
    do {
        digits[len++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n);
    while (len) out += digits[--len];
}

// A sixel colour channel: per cent, to the nearest.
unsigned percent(uint8_t c) { return (c * 100u + 127u) / 255u; }

// N columns of the sixel pattern CH: a count for runs longer than three.
void append_run(std::string& out, unsigned n, char ch) {
    // A count costs at least two characters besides the pattern, so it only pays from four columns
    // on: ten of '~' become "!10~". With n at 0 nothing is added.
    if (n > 3) {
        out += '!';
        append_number(out, n);
        out += ch;
    } else {
        out.append(n, ch);
    }
}

}  // namespace

std::string encode_sixel(const IndexedImage& picture) {
    const int w = picture.width, h = picture.height;
    // At least one colour, so that index 0, which stands in for indexes past the palette, has a
    // place in the tables below.
    const size_t colours = std::max<size_t>(picture.palette.size(), 1);
    std::string out;
    out.reserve(static_cast<size_t>(w) * static_cast<size_t>(h) / 4 + 4096);
    // P2 = 1: pixels a band leaves at 0 keep what is there; every pixel of
    // the picture is set by one colour, so nothing stays over.
    out += "\x1bP0;1;0q\"1;1;";
    append_number(out, static_cast<unsigned>(w));
    out += ';';
    append_number(out, static_cast<unsigned>(h));
    for (size_t i = 0; i < picture.palette.size(); ++i) {
        const Rgb c = picture.palette[i];
        out += '#';
        append_number(out, static_cast<unsigned>(i));
        out += ";2;";
        // Sixel RGB channels run from 0 to 100: a value of 170 gives (17000 + 127) / 255 = 67.
        append_number(out, percent(c.r));
        out += ';';
        append_number(out, percent(c.g));
        out += ';';
        append_number(out, percent(c.b));
    }

    // Per band: each colour's six-bit column patterns, and the columns it
    // first and last appears in.
    const size_t wu = static_cast<size_t>(w);
    // Holds one band for all colours and is used again for the next, so each colour's columns must
    // be back at 0 by the end of a band.
    std::vector<uint8_t> bits(colours * wu, 0);
    std::vector<int> first(colours, -1), last(colours, -1);
    std::vector<uint8_t> present;
    present.reserve(colours);
    for (int y0 = 0; y0 < h; y0 += 6) {
        // The last band may be short: with 350 rows, 58 bands cover 348 and the last has 2.
        const int band = std::min(6, h - y0);
        present.clear();
        for (int r = 0; r < band; ++r) {
            const uint8_t* row = picture.index.data() + static_cast<size_t>(y0 + r) * wu;
            // The lowest bit is the top row of the band.
            const uint8_t bit = static_cast<uint8_t>(1u << r);
            for (int x = 0; x < w; ++x) {
                const size_t c = row[x] < colours ? row[x] : 0;
                uint8_t& b = bits[c * wu + static_cast<size_t>(x)];
                if (first[c] < 0) {
                    first[c] = x;
                    present.push_back(static_cast<uint8_t>(c));
                } else if (x < first[c]) {
                    // A lower row can hold the colour further left than the row where it was first
                    // met.
                    first[c] = x;
                }
                if (x > last[c]) last[c] = x;
                b |= bit;
            }
        }
        std::sort(present.begin(), present.end());
        bool first_colour = true;
        for (const uint8_t c : present) {
            if (!first_colour) out += '$';  // back to the band's first column
            first_colour = false;
            out += '#';
            append_number(out, c);
            uint8_t* pattern = bits.data() + c * wu;
            // '?' is the empty pattern; it moves past the columns before the colour's first one.
            append_run(out, static_cast<unsigned>(first[c]), '?');
            const int end = last[c] + 1;
            int x = first[c];
            while (x < end) {
                const uint8_t v = pattern[x];
                int run = x + 1;
                while (run < end && pattern[run] == v) ++run;
                // Patterns 0 to 63 become the characters '?' to '~': a column with only rows 0 and
                // 2 set is 5, written 'D'.
                append_run(out, static_cast<unsigned>(run - x), static_cast<char>('?' + v));
                x = run;
            }
            // Columns outside this span were never set, so clearing the span is enough to empty
            // the colour for the next band.
            std::memset(pattern + first[c], 0, static_cast<size_t>(end - first[c]));
            first[c] = last[c] = -1;
        }
        // Moves down to the next band; left out after the last one so that the cursor does not go
        // further down than the picture needs.
        if (y0 + 6 < h) out += '-';
    }
    out += "\x1b\\";
    return out;
}

std::string base64(std::string_view bytes) {
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t i = 0;
    // Three bytes make four digits of six bits each: "Man" becomes "TWFu".
    for (; i + 3 <= bytes.size(); i += 3) {
        const unsigned v = p[i] << 16 | p[i + 1] << 8 | p[i + 2];
        out += kDigits[v >> 18];
        out += kDigits[v >> 12 & 63];
        out += kDigits[v >> 6 & 63];
        out += kDigits[v & 63];
    }
    // One or two bytes left over are filled up with zero bits and '=': "M" gives "TQ==" and "Ma"
    // gives "TWE=".
    if (const size_t left = bytes.size() - i) {
        const unsigned v = p[i] << 16 | (left > 1 ? p[i + 1] << 8 : 0);
        out += kDigits[v >> 18];
        out += kDigits[v >> 12 & 63];
        out += left > 1 ? kDigits[v >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}

std::string kitty_transmit(std::string_view png, int id) {
    const std::string data = base64(png);
    std::string out;
    out.reserve(data.size() + data.size() / kitty::kChunk * 16 + 64);
    size_t at = 0;
    // Runs at least once, so even empty data yields a complete sequence with m=0.
    do {
        const size_t n = std::min(kitty::kChunk, data.size() - at);
        const bool more = at + n < data.size();
        out += "\x1b_G";
        // Only the first chunk carries the settings and the id; those after it say just whether
        // more follows.
        if (at == 0) {
            // f=100 PNG, a=T transmit and show, q=2 no answers, C=1 the cursor stays.
            out += "a=T,f=100,q=2,C=1,i=";
            append_number(out, static_cast<unsigned>(id));
            out += ',';
        }
        out += more ? "m=1;" : "m=0;";
        out.append(data, at, n);
        out += "\x1b\\";
        at += n;
    } while (at < data.size());
    return out;
}

std::string kitty_delete(int id) {
    std::string out = "\x1b_Ga=d,d=I,q=2,i=";
    append_number(out, static_cast<unsigned>(id));
    return out + "\x1b\\";
}

std::string tmux_passthrough(std::string_view escape_sequences) {
    std::string out;
    out.reserve(escape_sequences.size() * 2 + 64);
    size_t at = 0;
    while (at < escape_sequences.size()) {
        // One passthrough for each whole sequence (ended by ST), never a piece
        // of one: tmux may write to the terminal between two passthroughs.
        const size_t st = escape_sequences.find("\x1b\\", at + 1);
        const size_t end = st == std::string_view::npos ? escape_sequences.size() : st + 2;
        out += "\x1bPtmux;";
        for (const char c : escape_sequences.substr(at, end - at)) {
            // Each ESC inside is doubled; a single one before the backslash would end the
            // passthrough early.
            if (c == '\x1b') out += '\x1b';
            out += c;
        }
        out += "\x1b\\";
        at = end;
    }
    return out;
}

std::string for_terminal(std::string_view escape_sequences, bool tmux) {
    return tmux ? tmux_passthrough(escape_sequences) : std::string(escape_sequences);
}

}  // namespace tb::video
