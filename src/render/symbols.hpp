// Symbols (plot markers) and arcs: the symbol file, the symbol attributes
// and matrix, and the interpreter of the symbols' vector commands.
#pragma once
#include <cstdint>
#include <utility>

#include "render/cell_matrix.hpp"
#include "render/render_host.hpp"
#include "render/symbol_file.hpp"

namespace tb::render {

struct SymbolAttributes {
    int32_t height = 0, width = 0, angle = 0, slant = 0;
};

class Symbols {
public:
    explicit Symbols(RenderHost& host) : host_(host) {}

    void set_file(SymbolFile file) { file_ = std::move(file); }
    const SymbolFile& file() const { return file_; }
    void free_file() { file_ = SymbolFile{}; }

    // Record 13.
    void set_attributes(int32_t height, int32_t width, int32_t angle, int32_t slant);
    const SymbolAttributes& attributes() const { return attributes_; }
    const CellMatrix& matrix() const { return matrix_; }

    // Record 4: symbol n (1..64) at (x, y); an undefined one draws nothing.
    void draw(int32_t x, int32_t y, int32_t n);

    // Record 3.
    void arc(int32_t xc, int32_t yc, int32_t xs, int32_t ys, int32_t xe, int32_t ye, int32_t dir);

    // Symbol point (sx, sy) of a symbol drawn at (x, y), plot units.
    Point map(int32_t x, int32_t y, int64_t sx, int64_t sy) const;

private:
    void circle(int32_t x, int32_t y, int64_t cx, int64_t cy, int64_t r);

    RenderHost& host_;
    SymbolFile file_;
    SymbolAttributes attributes_;
    CellMatrix matrix_ = cell_matrix(0, 0, 0, 0);
};

}  // namespace tb::render
