// The window kit on arbitrary text, formats and keys: the first four bytes
// place a window, the rest up to a NUL is written as a format and as plain
// text, and what follows is typed into a line read.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>

#include "platform/console.hpp"
#include "winkit/window_kit.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4 || size > 4096) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 4, size - 4);
    const std::size_t nul = std::min(rest.find('\0'), rest.size());
    const std::string_view text = rest.substr(0, nul);
    const std::string_view keys = nul < rest.size() ? rest.substr(nul + 1) : std::string_view{};

    int in[2], out[2];
    if (::pipe(in) != 0) return 0;
    if (::pipe(out) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        return 0;
    }
    if (!keys.empty() && ::write(in[1], keys.data(), keys.size()) < 0) std::abort();
    ::close(in[1]);
    {
        tb::Console console(in[0], out[1]);
        tb::WindowKit kit(console);
        kit.winit();
        tb::Window* under = nullptr;
        kit.wopen(&under, 0, 79, 0, 24, 0, 0x1F, 0, -1, 2, 0);
        tb::Window* w = nullptr;
        const int left = data[0] % 80, top = data[1] % 25;
        if (kit.wopen(&w, left, left + data[2] % 40, top, top + data[3] % 12, data[2] & 0x80 ? -1 : 0, 0x1E, 0, -1,
                      data[3] % 4, 0) == 0) {
            kit.wprintf(w, text, 12345, "string", -7, 'c', 70000L);
            kit.wputs(w, text);
            kit.wtitle(w, text, data[0] % 3 - 1, data[1] & 1);
            kit.wscroll(w, static_cast<int8_t>(data[2]));
            char buf[64];
            kit.wgets(w, buf, 1 + data[3] % 64);
            if (std::char_traits<char>::length(buf) > 63) std::abort();
            kit.wclose(w);
        }
        // Whatever was written, the lower window is whole again.
        if (kit.shadow().at(0, 0) != tb::make_cell(0xC9, 0x1F) || !kit.shadow().same_cells(kit.screen())) std::abort();
        kit.wend();
    }
    ::close(in[0]);
    ::close(out[0]);
    ::close(out[1]);
    return 0;
}
