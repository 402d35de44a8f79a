#include "devices/hpgl/hpgl_config.hpp"

#include "devices/config_words.hpp"

namespace tb {

int16_t hpgl_page_mode_from_word(std::string_view word) {
    if (equal_over(word, "AUTOFEED", 8)) return kPageAutoFeed;
    if (equal_over(word, "NOTREADY", 8)) return kPageNotReady;
    if (equal_over(word, "PENDOWN", 8)) return kPagePenDown;
    if (equal_over(word, "STREAM", 8)) return kPageStream;
    return kPagePrompt;
}

HpglConfig parse_hpgl_config(std::string_view text) {
    HpglConfig cfg;
    const auto words = split_words(text);
    std::size_t i = 0;
    auto next_integer = [&]<typename T>(std::optional<T>& out) {
        out.reset();
        if (i < words.size()) {
            out = whole_integer<T>(words[i]);
            if (out) ++i;
        }
        return out.has_value();
    };
    while (i < words.size()) {
        const std::string_view w = words[i++];
        if (is_keyword(w, "PENS")) {
            std::optional<int16_t> v;
            if (next_integer(v)) cfg.pens = v;
        } else if (is_keyword(w, "PAGE")) {
            cfg.page_mode = i < words.size() ? hpgl_page_mode_from_word(words[i++]) : int16_t{kPagePrompt};
        } else if (is_keyword(w, "P1-P2")) {
            std::array<int32_t, 4> p{};
            bool all = true;
            for (auto& c : p) {
                std::optional<int32_t> v;
                if (!next_integer(v)) {
                    all = false;
                    break;
                }
                c = *v;
            }
            if (all) cfg.p1p2 = p;
        } else if (is_keyword(w, "shade")) {
            std::optional<int32_t> v;
            if (next_integer(v)) cfg.shade = v;
        } else if (is_keyword(w, "END")) {
            break;
        }
    }
    return cfg;
}

}  // namespace tb
