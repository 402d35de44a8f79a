#include "devices/calcomp/calcomp_config.hpp"

#include <optional>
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
    // The word N words back (1: the one read last).
    std::string_view word_before(std::size_t n) const { return words_[i_ - n]; }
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
    std::array<std::string_view, 16> pen_words{};
    // Values out of their range make the file unusable; the first says why.
    auto within = [&](const auto& values, std::string_view keyword, double low, double high) {
        for (std::size_t k = 0; k < values.size(); ++k) {
            const double v = static_cast<double>(values[k]);
            if (v < low || v > high) {
                cfg.error = out_of_range(text, r.word_before(values.size() - k), keyword, low, high);
                return false;
            }
        }
        return true;
    };
    // A pen number outside every mode's range: the range given is that of
    // the mode the whole file sets, so the rest is still read for MODE.
    std::optional<std::string_view> bad_pen;
    while (!r.done() && cfg.error.empty()) {
        const std::string_view w = r.next_word();
        if (bad_pen && !is_keyword(w, "MODE")) continue;
        if (is_keyword(w, "MODE")) {
            if (!r.done() && is_keyword(r.next_word(), "PCIX")) cfg.pcix = true;
        } else if (is_keyword(w, "STEP-SIZE")) {
            // Above 0, and fine enough that a step of the paper stays within
            // the 16-bit vectors.
            if (auto v = r.values<double, 1>(whole_real); v && within(*v, "STEP-SIZE", kFewestStepsPerInch, kMostStepsPerInch))
                cfg.steps_per_inch = (*v)[0];
        } else if (is_keyword(w, "SIZE")) {
            if (auto v = r.values<double, 2>(whole_real); v && within(*v, "SIZE", kSmallestSizeMm, kLargestSizeMm))
                cfg.size_mm = *v;
        } else if (is_keyword(w, "COEFS")) {
            if (auto v = r.values<int64_t, 2>(whole_integer<int64_t>); v && within(*v, "COEFS", 1, kWidestSpacing))
                cfg.coefs = std::array<int32_t, 2>{static_cast<int32_t>((*v)[0]), static_cast<int32_t>((*v)[1])};
        } else if (is_keyword(w, "PEN-MAP")) {
            if (auto v = r.values<int64_t, 16>(whole_integer<int64_t>)) {
                std::array<int16_t, 16> map{};
                for (std::size_t k = 0; k < map.size() && !bad_pen; ++k) {
                    pen_words[k] = r.word_before(map.size() - k);
                    if ((*v)[k] < 0 || (*v)[k] > kHighestPcixPen) bad_pen = pen_words[k];
                    map[k] = static_cast<int16_t>((*v)[k]);
                }
                if (!bad_pen) cfg.pen_map = map;
            }
        } else if (is_keyword(w, "END")) {
            break;
        }
    }
    // The standard dialect sends a pen as one printable byte; PCIX as three.
    const auto pen_out_of_range = [&](std::string_view word) {
        return cfg.pcix ? out_of_range(text, word, "PEN-MAP", 0, static_cast<double>(kHighestPcixPen)) +
                              " (with MODE PCIX)"
                        : out_of_range(text, word, "PEN-MAP", 0, static_cast<double>(kHighestPen)) +
                              " (without MODE PCIX)";
    };
    if (cfg.error.empty() && bad_pen) cfg.error = pen_out_of_range(*bad_pen);
    if (cfg.error.empty() && cfg.pen_map && !cfg.pcix)
        for (std::size_t k = 0; k < cfg.pen_map->size() && cfg.error.empty(); ++k)
            if ((*cfg.pen_map)[k] > kHighestPen) cfg.error = pen_out_of_range(pen_words[k]);
    if (!cfg.error.empty()) {
        std::string why = std::move(cfg.error);
        cfg = CalcompConfig{};
        cfg.error = std::move(why);
    }
    return cfg;
}

}  // namespace tb
