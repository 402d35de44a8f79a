// The library subroutine machine: the subroutines of tb-plot.lib held as DAD
// records in memory, called from plot files with arguments on a stack, text
// arguments in a text table, global registers, labels and conditional jumps.
// While a subroutine runs the record reader reads from the machine's memory;
// computed arguments are evaluated here (RecordContext).
//
// Everything the header sizes is bounded: a push, text argument or call that
// does not fit, a call of an undefined subroutine, a jump to an undefined
// label, a register out of range and a division by zero are refused with a
// message and the plot goes on without them.
#pragma once
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dad/byte_source.hpp"
#include "dad/reader.hpp"
#include "render/load_failure.hpp"
#include "render/render_host.hpp"

namespace tb::render {

inline constexpr const char* kLibraryFileName = "tb-plot.lib";

// The header record's six sizes, in order.
struct LibraryHeader {
    int32_t data_bytes = 0;    // subroutine data memory
    int32_t stack_bytes = 0;   // 4 bytes per stack item
    int32_t subroutines = 0;   // subroutines 0 .. this - 1
    int32_t texts = 0;         // text table entries
    int32_t labels = 0;        // labels 0 .. this - 1
    int32_t registers = 0;     // global registers 0 .. this - 1
};

// The machine's offsets and counts are 16-bit: a header that asks for more
// is refused.
inline constexpr int32_t kMaxLibraryCount = 32767;
inline constexpr int32_t kMaxLibraryStackBytes = 4 * kMaxLibraryCount + 3;

class LibraryMachine final : public dad::RecordContext {
public:
    explicit LibraryMachine(RenderHost& host) : host_(host) {}

    // Reads the library: the header record, then the records up to and
    // including a page end. A header or file the machine cannot use is
    // reported through the host and the plot goes on without a library;
    // a failure to get memory for the six areas is returned (the run ends).
    std::optional<LoadFailure> load(std::FILE* file);
    // The same from the bytes of a library file.
    std::optional<LoadFailure> load_bytes(std::string_view bytes);
    void free();
    bool loaded() const { return loaded_; }
    const LibraryHeader& header() const { return header_; }

    // Drawing-state reset: back to the plot file with an empty stack and text table.
    void reset();

    // The library records 33 (call) to 43 (divide).
    void call(int32_t n, int32_t xo, int32_t yo);
    void return_from_call();
    void push(std::span<const int32_t> values);
    void text_argument(std::string_view bytes);
    void jump_if(int32_t condition, int32_t label, int32_t a, int32_t b);
    void register_op(int16_t opcode, int32_t r, int32_t v);

    // RecordContext: computed arguments and text table texts.
    bool evaluate(int32_t mode, int32_t value, int32_t& result, std::string& error) override;
    bool text_entry(int32_t index, std::string_view& text, std::string& error) override;

    // State, for the tests and the engine.
    int depth() const { return depth_; }
    size_t stack_size() const { return stack_.size(); }
    size_t text_count() const { return texts_.size(); }
    int32_t pending_arguments() const { return pending_; }
    int32_t x_origin() const { return x_origin_; }
    int32_t y_origin() const { return y_origin_; }
    std::span<const int32_t> registers() const { return registers_; }
    std::span<const int32_t> stack() const { return stack_; }
    uint64_t read_position() const { return memory_.tell(); }
    int32_t subroutine_address(int32_t n) const;
    int32_t label_address(int32_t n) const;
    std::span<const unsigned char> data() const { return data_; }

private:
    bool refuse_load(const std::string& why);
    void reset_run_state();
    bool store_records(dad::RecordReader& reader, dad::ByteSource& in);
    bool stack_has_room(size_t items) const { return stack_.size() + items <= stack_capacity_; }
    void drop_pending();
    void message(const std::string& text) { host_.print_message(text); }
    bool local_register(int32_t k, int32_t& v);
    bool global_register(int32_t k, int32_t& v);
    void enter_memory();

    RenderHost& host_;
    bool loaded_ = false;
    LibraryHeader header_;

    std::vector<unsigned char> data_;
    dad::MemorySource memory_;          // the reader's source while a subroutine runs
    std::vector<int32_t> subroutines_;  // start offsets; -1 not defined
    std::vector<int32_t> labels_;       // offsets; -1 not defined
    std::vector<int32_t> stack_;
    size_t stack_capacity_ = 0;
    std::vector<int32_t> registers_;
    std::vector<std::string> texts_;    // each ends with its NUL
    size_t text_capacity_ = 0;

    int32_t frame_base_ = 0;   // stack index just below the current subroutine's first argument
    int32_t pending_ = 0;      // arguments pushed since the last call
    size_t pending_texts_ = 0; // text count when the pending arguments began
    bool refused_push_ = false;  // a pending argument was refused: the next call is too
    size_t text_mark_ = 0;     // text count when the current subroutine was entered
    int32_t x_origin_ = 0, y_origin_ = 0;
    int depth_ = 0;
};

}  // namespace tb::render
