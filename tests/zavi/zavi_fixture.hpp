// Converting small host files in memory and reading the DAD records back in
// the text form of dadtool.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dad/byte_source.hpp"
#include "dad/reader.hpp"
#include "dad/text_form.hpp"
#include "zavi/converter.hpp"

namespace tb::zavi::test {

// Every record of a DAD byte string, one text-form line each.
inline std::vector<std::string> records_of(const std::string& dad) {
    dad::MemorySource src(dad);
    dad::RecordReader reader(src);
    dad::Record r;
    std::vector<std::string> out;
    dad::ReadStatus st;
    while ((st = reader.read_raw(r)) == dad::ReadStatus::record) out.push_back(dad::format_record(r));
    EXPECT_EQ(st, dad::ReadStatus::end) << reader.error().message;
    return out;
}

// The settings of a conversion whose main sheet is taken from the host
// text's first GLO line (100 x 50 mm when it has none).
inline ConvertSettings settings_for(const std::string& host) {
    ConvertSettings s;
    s.sheet = {100, 50};
    const std::size_t at = host.find("GLO");
    if (at != std::string::npos) {
        double ignored = 0;
        std::sscanf(host.c_str() + at + 4, "%lf %lf %lf", &ignored, &s.sheet.width, &s.sheet.height);
    }
    return s;
}

inline Conversion convert(const std::string& host, ConvertSettings s) { return convert_host_text(host, s); }
inline Conversion convert(const std::string& host) { return convert(host, settings_for(host)); }

// The records of the conversion.
inline std::vector<std::string> dad_lines(const std::string& host) { return records_of(convert(host).dad); }

// The records between the plot size of the first page and the final page
// end: what the drawing records gave.
inline std::vector<std::string> drawn(const std::string& host) {
    std::vector<std::string> all = dad_lines(host);
    std::vector<std::string> body;
    bool in = false;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (!in) {
            in = all[i].rfind("21 ", 0) == 0;
            continue;
        }
        if (i + 1 == all.size()) break;  // the final page end
        body.push_back(all[i]);
    }
    return body;
}

}  // namespace tb::zavi::test
