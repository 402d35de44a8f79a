// The converter's DAD writer: the only part of the converter that writes
// records. Primitives come in host units (mm); they are scaled to plot units,
// mapped through the placement transform, consecutive line segments are
// merged into polylines of up to 50 points, and an attribute record is
// written only when its value differs from the one this page already carries.
// Inside a drawing that the placement transform hides nothing is written.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "dad/opcodes.hpp"
#include "dad/writer.hpp"
#include "zavi/attributes.hpp"
#include "zavi/placement_transform.hpp"
#include "zavi/units.hpp"

namespace tb::zavi {

// Thrown when the output grows beyond the limit given to DadOutput.
struct OutputLimitReached {};

// Where finished DAD bytes go as the output grows, in order. It throws to
// end the conversion (a write that failed).
using DadSink = std::function<void(std::string_view)>;

class DadOutput {
public:
    static constexpr int kPolylineValues = 100;  // 50 points
    static constexpr int32_t kNoPoint = -2000000;

    // LIMIT bounds the bytes written (0: no bound).
    DadOutput(Attributes& attributes, const PlacementTransform& transform, uint64_t limit = 0);

    // Bytes are handed to SINK whenever this many have gathered.
    static constexpr std::size_t kSinkChunk = 64 * 1024;

    // From now on finished bytes go to SINK instead of gathering in memory.
    void stream_to(DadSink sink) { sink_ = std::move(sink); }

    // Page counter and polyline emptied; the spool header placeholder.
    void open();
    // The pending polyline and the final page end; everything left is
    // handed to the sink.
    void close();
    // Page end 0 (not before the first page), page start, plot size.
    void start_page();

    void line(double x1, double y1, double x2, double y2);
    void text(double x, double y, std::string_view text);
    void symbol(double x, double y, int32_t number);
    void arc(double xc, double yc, double xs, double ys, double xe, double ye, int32_t direction);
    // A negative pen is the current pen of the attribute state.
    void area_start(int32_t pattern, int32_t pen);
    void area_end();
    // Only at nesting level 0: all four coordinates 0 unclip, anything else
    // clips; scaled, never mapped.
    void clip(double x1, double y1, double x2, double y2, int32_t mode);

    int pages() const { return pages_; }
    // Without a sink: the whole DAD file (after close()).
    std::string take() { return std::move(out_); }
    // Bytes written so far, handed on or not.
    uint64_t size() const { return handed_on_ + used_; }

private:
    // The values last written on this page; -1: nothing written yet.
    struct Caches {
        int32_t pen = -1;
        int32_t line_type = -1, line_width = -1;
        int32_t font = -1;
        int32_t text_height = -1, text_width = -1, text_angle = -1, text_slant = -1, pitch = -1;
        int32_t symbol_height = -1, symbol_width = -1, symbol_angle = -1, symbol_slant = -1;
    };

    PlotPoint map(double x, double y) const { return transform_->map(to_plot_units(x), to_plot_units(y)); }
    void flush_polyline();
    void pen_if_changed();
    void line_style_if_changed();
    void text_attributes_if_changed();
    void symbol_attributes_if_changed();
    void emit(int16_t opcode, std::initializer_list<int32_t> items) {
        put(opcode, std::span<const int32_t>(items.begin(), items.size()));
    }
    // Encodes one record (valid by construction) into the chunk.
    void put(int16_t opcode, std::span<const int32_t> items, std::string_view text = {});
    // After each record: the limit, and the sink when a chunk has gathered.
    void check_limit() {
        if (limit_ != 0 && size() > limit_) throw OutputLimitReached{};
        if (used_ >= kSinkChunk) hand_on();
    }
    void hand_on();

    Attributes* attributes_;
    const PlacementTransform* transform_;
    uint64_t limit_;
    // The chunk being filled: room for kSinkChunk bytes and one record more.
    static constexpr std::size_t kChunkRoom =
        kSinkChunk + dad::encoded_size(dad::kMaxItems, dad::kMaxTextBytes);
    std::unique_ptr<unsigned char[]> chunk_{new unsigned char[kChunkRoom]};
    std::size_t used_ = 0;
    std::string out_;  // without a sink: the chunks handed on so far
    DadSink sink_;
    uint64_t handed_on_ = 0;
    std::array<int32_t, kPolylineValues> polyline_{};
    int held_ = 0;
    PlotPoint continuity_{kNoPoint, kNoPoint};
    Caches cache_;
    int pages_ = 0;
};

}  // namespace tb::zavi
