/*
 * Reads and writes the symbol file as two counted arrays: 32-bit circle values, then 16-bit symbol
 * words, each after a 16-bit count. The reader fills the caller's structure in place and empties
 * it again on failure, so no half-read tables remain.
 */
#include "render/symbol_file.hpp"

#include <memory>
#include <new>

#include "common/file_handle.hpp"
#include "common/le.hpp"
#include "common/path_search.hpp"
#include "render/binary_input.hpp"

namespace tb::render {

namespace {

LoadFailure damaged() { return {{std::string("Failed to read symbol file ") + kSymbolFileName + "\n"}, 2}; }

}  // namespace

std::optional<LoadFailure> read_symbols(std::FILE* file, SymbolFile& s) {
    s = SymbolFile{};
    int16_t k = 0;
    // A negative count must be refused before the resize, where the cast to size_t would make it
    // huge.
    if (!read_le16(file, k) || k < 0) return damaged();
    try {
        // The count is of single values, x and y counted separately: three points are stored as 6.
        s.circle.resize(static_cast<size_t>(k));
    } catch (const std::bad_alloc&) {
        return LoadFailure{{"Memory allocation failure in circle generation\n"}, 2};
    }
    for (int32_t& v : s.circle) {
        if (!read_le32(file, v)) {
            s = SymbolFile{};
            return damaged();
        }
    }
    int16_t l = 0;
    if (!read_le16(file, l) || l < 0) {
        s = SymbolFile{};
        return damaged();
    }
    try {
        s.words.resize(static_cast<size_t>(l));
    } catch (const std::bad_alloc&) {
        s = SymbolFile{};
        return LoadFailure{{"Memory allocation failure\n"}, 2};
    }
    for (int16_t& w : s.words) {
        if (!read_le16(file, w)) {
            s = SymbolFile{};
            return damaged();
        }
    }
    return std::nullopt;
}

std::optional<LoadFailure> load_symbols(SymbolFile& symbols) {
    FilePtr f(path_search_open(kSymbolFileName, "rb"));
    if (!f) return LoadFailure{{std::string("Failed to open symbol file ") + kSymbolFileName + "\n"}, 2};
    return read_symbols(f.get(), symbols);
}

std::string encode_symbols(const SymbolFile& s) {
    std::string out;
    // Each count goes out before its values because read_symbols sizes the array from it.
    append_le16(out, static_cast<int16_t>(s.circle.size()));
    for (int32_t v : s.circle) append_le32(out, v);
    append_le16(out, static_cast<int16_t>(s.words.size()));
    for (int16_t w : s.words) append_le16(out, w);
    return out;
}

}  // namespace tb::render
