#include "devices/calcomp/calcomp_config.hpp"

#include <vector>

#include "devices/config_words.hpp"

namespace tb {

namespace {

// Reads the values that follow a keyword, all or none: a word that is not
// a value stops the reading and is looked at again as a keyword.
class ValueReader {
public:
    explicit ValueReader(std::string_view text) : words_(split_words(text)) {}

    bool done() const { return i_ >= words_.size(); }
    std::string_view next_word() { return words_[i_++]; }

    template <typename T, std::size_t N, typename Parse>
    std::optional<std::array<T, N>> values(Parse parse) {
        std::array<T, N> out{};
        for (auto& v : out) {
            if (done()) return std::nullopt;
            const auto parsed = parse(words_[i_]);
            if (!parsed) return std::nullopt;
            v = *parsed;
            ++i_;
        }
        return out;
    }

private:
    std::vector<std::string_view> words_;
    std::size_t i_ = 0;
};

}  // namespace

CalcompConfig parse_calcomp_config(std::string_view text) {
    CalcompConfig cfg;
    ValueReader r(text);
    while (!r.done()) {
        const std::string_view w = r.next_word();
        if (is_keyword(w, "MODE")) {
            if (!r.done() && is_keyword(r.next_word(), "PCIX")) cfg.pcix = true;
        } else if (is_keyword(w, "STEP-SIZE")) {
            if (auto v = r.values<double, 1>(whole_real)) cfg.steps_per_inch = (*v)[0];
        } else if (is_keyword(w, "SIZE")) {
            if (auto v = r.values<double, 2>(whole_real)) cfg.size_mm = *v;
        } else if (is_keyword(w, "COEFS")) {
            if (auto v = r.values<int32_t, 2>(whole_integer<int32_t>)) cfg.coefs = *v;
        } else if (is_keyword(w, "PEN-MAP")) {
            if (auto v = r.values<int16_t, 16>(whole_integer<int16_t>)) cfg.pen_map = *v;
        } else if (is_keyword(w, "END")) {
            break;
        }
    }
    return cfg;
}

}  // namespace tb
