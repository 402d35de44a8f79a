/*
 * Loads a subroutine library into memory and runs its calls by switching the host's record source
 * between that memory and the plot file. Loading strips entry and label records into address
 * tables and stores the other records back to back. Arguments are pushed first and counted as
 * pending; a call then puts a frame on top of them, and the matching return takes off both.
 * Computed arguments are evaluated against the current frame, the global registers and the current
 * origin. Mistakes in a plot or library give a message and leave the machine usable, while running
 * out of memory ends the run.
 */
#include "render/library_machine.hpp"

#include <algorithm>
#include <memory>
#include <new>

#include "common/arith.hpp"
#include "common/exit_request.hpp"
#include "dad/opcodes.hpp"
#include "dad/record.hpp"

namespace tb::render {

namespace {

using namespace tb::dad;

// Must equal the number of items call() pushes and return_from_call() pops, since call() checks
// for room once, before its first push.
constexpr size_t kCallFrameItems = 6;  // pending count, frame base, text mark, x and y origin, read position

std::string number(int64_t v) { return std::to_string(v); }

// The argument n of a subroutine entry or label record, as stored.
bool definition_number(const Record& r, int32_t& n) {
    if (r.raw_count > 0) {
        n = r.args[0];
        return true;
    }
    // A negative count is read here as a mode followed by its value. Only the plain value mode is
    // accepted, because the others depend on an origin, a register or a stack frame, which have no
    // meaning while loading.
    if (r.raw_count <= -2 && r.args[0] == mode::kValue) {
        n = r.args[1];
        return true;
    }
    return false;
}

// Reserves or fills one of the six areas; false when the memory is not there.
template <class F>
bool allocate(F&& f) {
    try {
        f();
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace

int32_t LibraryMachine::subroutine_address(int32_t n) const {
    return n >= 0 && static_cast<size_t>(n) < subroutines_.size() ? subroutines_[static_cast<size_t>(n)] : -1;
}

int32_t LibraryMachine::label_address(int32_t n) const {
    return n >= 0 && static_cast<size_t>(n) < labels_.size() ? labels_[static_cast<size_t>(n)] : -1;
}

std::optional<LoadFailure> LibraryMachine::load(std::FILE* file) {
    if (loaded_) return std::nullopt;
    std::string bytes;
    char buffer[8192];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
    return load_bytes(bytes);
}

// The messages go out first, then free() takes back whatever the load had already set up, so a
// refused library leaves the machine as if none had been read.
bool LibraryMachine::refuse_load(const std::string& why) {
    message(why);
    message("Library failed to load\n");
    free();
    return false;
}

std::optional<LoadFailure> LibraryMachine::load_bytes(std::string_view bytes) {
    if (loaded_) return std::nullopt;
    MemorySource in(bytes);
    RecordReader reader(in);
    auto record = std::make_unique<Record>();
    Record& r = *record;

    // The header needs six plain arguments; asking for a count of at least 6 also turns away the
    // negative counts of computed arguments. Nothing has been set up yet, so this exit needs no
    // free().
    if (reader.read_raw(r) != ReadStatus::record || r.opcode != kLibraryHeader || r.raw_count < 6) {
        message("Error reading library loadline\n");
        message("Library failed to load\n");
        return std::nullopt;
    }
    LibraryHeader h{r.args[0], r.args[1], r.args[2], r.args[3], r.args[4], r.args[5]};
    auto in_range = [](int32_t v, int32_t max) { return v >= 0 && v <= max; };
    // Checked before any memory is requested: a negative size cast to size_t would ask for an
    // enormous area.
    if (!in_range(h.data_bytes, kMaxLibraryCount) || !in_range(h.stack_bytes, kMaxLibraryStackBytes) ||
        !in_range(h.subroutines, kMaxLibraryCount) || !in_range(h.texts, kMaxLibraryCount) ||
        !in_range(h.labels, kMaxLibraryCount) || !in_range(h.registers, kMaxLibraryCount)) {
        refuse_load("Library loadline asks for more than the library machine holds\n");
        return std::nullopt;
    }

    auto fail = [this](const char* text) {
        free();
        return LoadFailure{{text}, 2};
    };
    if (!allocate([&] { data_.reserve(static_cast<size_t>(h.data_bytes)); }))
        return fail("Subroutine data memory allocation failure\n");
    // Whole items only: 4003 stack bytes give 1000 items. Reserving them now means later pushes
    // within stack_capacity_ never have to grow the stack.
    if (!allocate([&] { stack_.reserve(static_cast<size_t>(h.stack_bytes / 4)); }))
        return fail("Subroutine stack memory allocation failure\n");
    if (!allocate([&] { subroutines_.assign(static_cast<size_t>(h.subroutines), -1); }))
        return fail("Subroutine address memory allocation failure\n");
    if (!allocate([&] { texts_.reserve(static_cast<size_t>(h.texts)); }))
        return fail("Text table memory allocation failure\n");
    if (!allocate([&] { labels_.assign(static_cast<size_t>(h.labels), -1); }))
        return fail("Label address memory allocation failure\n");
    if (!allocate([&] { registers_.assign(static_cast<size_t>(h.registers), 0); }))
        return fail("Register memory allocation failure\n");
    header_ = h;
    stack_capacity_ = static_cast<size_t>(h.stack_bytes / 4);
    text_capacity_ = static_cast<size_t>(h.texts);

    for (;;) {
        ReadStatus s = reader.read_raw(r);
        if (s == ReadStatus::end) {
            refuse_load("Library file ends before its page end record\n");
            return std::nullopt;
        }
        if (s == ReadStatus::error) {
            refuse_load("Library file damaged: " + reader.error().message + "\n");
            return std::nullopt;
        }
        if (r.opcode == kSubroutineEntry || r.opcode == kLabel) {
            bool entry = r.opcode == kSubroutineEntry;
            std::vector<int32_t>& table = entry ? subroutines_ : labels_;
            int32_t n = -1;
            if (definition_number(r, n) && n >= 0 && static_cast<size_t>(n) < table.size()) {
                // The address is the offset of the next record to be stored. With 40 bytes stored
                // so far, label 3 gets 40, and a jump to it goes on with the record placed there.
                // A number defined twice keeps its last address.
                table[static_cast<size_t>(n)] = static_cast<int32_t>(data_.size());
            } else {
                message(std::string(entry ? "Library subroutine " : "Library label ") + number(n) +
                        " is out of range: not defined\n");
            }
            // Entry and label records are not copied, so they take up no data memory and are not
            // met again when a subroutine runs.
            continue;
        }
        size_t length = static_cast<size_t>(in.tell() - r.offset);
        // Tested against the size the header announced, which is also what was reserved, so the
        // insert below never needs new memory.
        if (data_.size() + length > static_cast<size_t>(h.data_bytes)) {
            refuse_load("Library data memory too small for its records\n");
            return std::nullopt;
        }
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + r.offset;
        data_.insert(data_.end(), p, p + length);
        // The page end is stored like the other records before the loop stops; anything behind it
        // in the file is ignored.
        if (r.opcode == kPageEnd) break;
    }

    // Done only once data_ is complete; loaded_ is still false on every earlier exit, so calls
    // stay refused after a failed load.
    memory_.reset(data_);
    loaded_ = true;
    reset_run_state();
    return std::nullopt;
}

void LibraryMachine::free() {
    // Must come before reset_run_state(), which sets depth_ to zero and so loses the fact that the
    // host is reading from this memory.
    if (depth_ > 0) host_.set_record_source(nullptr);
    reset_run_state();
    loaded_ = false;
    header_ = {};
    memory_.reset({});
    data_ = {};
    subroutines_ = {};
    labels_ = {};
    stack_ = {};
    stack_capacity_ = 0;
    registers_ = {};
    texts_ = {};
    text_capacity_ = 0;
}

// Leaves the library, its address tables and the global registers alone, so register values
// survive a drawing-state reset.
void LibraryMachine::reset_run_state() {
    depth_ = 0;
    stack_.clear();
    texts_.clear();
    pending_ = 0;
    pending_texts_ = 0;
    refused_push_ = false;
    text_mark_ = 0;
    frame_base_ = 0;
    x_origin_ = y_origin_ = 0;
}

void LibraryMachine::reset() {
    reset_run_state();
    host_.set_record_source(nullptr);
}

void LibraryMachine::drop_pending() {
    // Pending values are always the topmost items. With a frame of six items and two pending
    // values above it, the stack goes from 8 back to 6 and the frame stays intact.
    size_t n = std::min(static_cast<size_t>(std::max<int32_t>(pending_, 0)), stack_.size());
    stack_.resize(stack_.size() - n);
    if (texts_.size() > pending_texts_) texts_.resize(pending_texts_);
    pending_ = 0;
    // The refusal counts for one call only; the next series of arguments starts afresh.
    refused_push_ = false;
}

void LibraryMachine::call(int32_t n, int32_t xo, int32_t yo) {
    std::string refusal;
    int32_t address = subroutine_address(n);
    if (!loaded_)
        refusal = "Library call of subroutine " + number(n) + " ignored: no library is loaded\n";
    else if (refused_push_)
        refusal = "Library call of subroutine " + number(n) + " ignored: an argument was refused\n";
    else if (address < 0)
        refusal = "Library call of undefined subroutine " + number(n) + " ignored\n";
    else if (!stack_has_room(kCallFrameItems))
        refusal = "Library stack overflow: call of subroutine " + number(n) + " ignored\n";
    // A refused call still uses up its arguments. Left on the stack, they would be taken as the
    // first arguments of the next call.
    if (!refusal.empty()) {
        message(refusal);
        drop_pending();
        return;
    }

    // Where the caller goes on after the return. For a call from the plot file the 0 is only a
    // filler, as the return to depth 0 does not seek.
    auto read_position = static_cast<int32_t>(depth_ > 0 ? memory_.tell() : 0);
    stack_.push_back(pending_);
    stack_.push_back(frame_base_);
    // Two items already lie above the arguments here, and the base is one below the first
    // argument, hence the 3. Two arguments on an empty stack sit at 0 and 1; the size is now 4,
    // the base 4 - 2 - 3 = -1, and local register 1 is item 0.
    frame_base_ = static_cast<int32_t>(stack_.size()) - pending_ - 3;
    pending_ = 0;
    stack_.push_back(static_cast<int32_t>(text_mark_));
    // Taken after the caller's mark has been saved; it includes the text arguments of this call.
    text_mark_ = texts_.size();
    stack_.push_back(x_origin_);
    stack_.push_back(y_origin_);
    stack_.push_back(read_position);

    memory_.seek(static_cast<uint64_t>(address));
    ++depth_;
    x_origin_ = xo;
    y_origin_ = yo;
    // Texts added from here on belong to the next call made inside the subroutine, so dropping
    // that call's arguments cannot remove this one's.
    pending_texts_ = texts_.size();
    host_.set_record_source(&memory_);
}

void LibraryMachine::return_from_call() {
    if (depth_ == 0) {
        message("Library return outside a subroutine ignored\n");
        return;
    }
    // Values pushed for a call that never came belong to no frame.
    drop_pending();
    auto pop = [this] {
        int32_t v = stack_.back();
        stack_.pop_back();
        return v;
    };
    // The pops run in the reverse order of the pushes in call(), and both must be changed
    // together.
    int32_t read_position = pop();
    y_origin_ = pop();
    x_origin_ = pop();
    text_mark_ = std::min(static_cast<size_t>(std::max<int32_t>(pop(), 0)), texts_.size());
    // Back to the count at which the caller itself was entered, which removes the text arguments
    // of the finished call. At depth 0 that mark is 0, so the table becomes empty.
    texts_.resize(text_mark_);
    frame_base_ = pop();
    size_t arguments = std::min(static_cast<size_t>(std::max<int32_t>(pop(), 0)), stack_.size());
    stack_.resize(stack_.size() - arguments);

    --depth_;
    pending_ = 0;
    pending_texts_ = texts_.size();
    if (depth_ == 0)
        host_.set_record_source(nullptr);
    else
        memory_.seek(static_cast<uint64_t>(std::max<int32_t>(read_position, 0)));
}

void LibraryMachine::push(std::span<const int32_t> values) {
    if (!loaded_) {
        refused_push_ = true;  // the call reports it
        return;
    }
    // All or nothing: if the values do not fit together none is stored, and the flag makes the
    // next call refuse too, so no subroutine runs with part of its arguments.
    if (!stack_has_room(values.size())) {
        message("Library stack overflow: pushed values refused\n");
        refused_push_ = true;
        return;
    }
    stack_.insert(stack_.end(), values.begin(), values.end());
    pending_ += static_cast<int32_t>(values.size());
}

void LibraryMachine::text_argument(std::string_view bytes) {
    if (!loaded_) {
        refused_push_ = true;
        return;
    }
    // Both limits are checked before anything is stored, so a table entry never exists without its
    // stack item.
    if (texts_.size() >= text_capacity_ || !stack_has_room(1)) {
        message(texts_.size() >= text_capacity_ ? "Library text table full: text argument refused\n"
                                                : "Library stack overflow: text argument refused\n");
        refused_push_ = true;
        return;
    }
    size_t nul = bytes.find('\0');
    if (nul != std::string_view::npos) bytes = bytes.substr(0, nul);
    try {
        std::string copy;
        // Room for the closing NUL is included, so the two appends below need no further memory.
        copy.reserve(bytes.size() + 1);
        copy.append(bytes);
        copy.push_back('\0');
        texts_.push_back(std::move(copy));
    } catch (const std::bad_alloc&) {
        host_.fail({"Memory allocation failure\n"}, 1);
        throw ExitRequest{1};
    }
    // The stack item is the negated table index: the first text gives 0, the third gives -2. It
    // counts as one argument like a number.
    stack_.push_back(-static_cast<int32_t>(texts_.size() - 1));
    ++pending_;
}

void LibraryMachine::jump_if(int32_t condition, int32_t label, int32_t a, int32_t b) {
    if (depth_ == 0) return;  // the plot file reads on
    int32_t d = sub32(a, b);
    bool jump = false;
    // The condition is tested on a - b: with condition -1, a = 3 and b = 5, d is -2 and the jump
    // is taken. An unlisted condition never jumps.
    switch (condition) {
        case 0: jump = d == 0; break;
        case 1: jump = d >= 0; break;
        case 2: jump = d > 0; break;
        case 3: jump = d != 0; break;
        case -1: jump = d <= 0; break;
        case -2: jump = d < 0; break;
        default: break;
    }
    if (!jump) return;
    int32_t address = label_address(label);
    if (address < 0) {
        message("Library jump to undefined label " + number(label) + " ignored\n");
        return;
    }
    // Only the read position moves; frame, depth and pending arguments stay as they are, even if
    // the label lies in another subroutine's records.
    memory_.seek(static_cast<uint64_t>(address));
}

void LibraryMachine::register_op(int16_t opcode, int32_t r, int32_t v) {
    // Also catches every use without a library, since the register table is then empty.
    if (r < 0 || static_cast<size_t>(r) >= registers_.size()) {
        message("Library register " + number(r) + " out of range: record ignored\n");
        return;
    }
    int32_t& reg = registers_[static_cast<size_t>(r)];
    switch (opcode) {
        case kSet: reg = v; break;
        case kAdd: reg = add32(reg, v); break;
        case kSubtract: reg = sub32(reg, v); break;
        case kMultiply: reg = mul32(reg, v); break;
        case kDivide:
            if (v == 0)
                message("Library register " + number(r) + ": division by zero ignored\n");
            else
                reg = div32(reg, v);
            break;
        default: break;
    }
}

bool LibraryMachine::local_register(int32_t k, int32_t& v) {
    // Added in 64 bits because k comes from a record and may be any 32-bit value; the sum could
    // otherwise overflow before the range check.
    int64_t index = static_cast<int64_t>(frame_base_) + k;
    if (index < 0 || static_cast<uint64_t>(index) >= stack_.size()) {
        message("Library local register " + number(k) + " is not on the stack: 0 used\n");
        v = 0;
        return false;
    }
    v = stack_[static_cast<size_t>(index)];
    return true;
}

bool LibraryMachine::global_register(int32_t k, int32_t& v) {
    if (k < 0 || static_cast<size_t>(k) >= registers_.size()) {
        message("Library global register " + number(k) + " out of range: 0 used\n");
        v = 0;
        return false;
    }
    v = registers_[static_cast<size_t>(k)];
    return true;
}

bool LibraryMachine::evaluate(int32_t m, int32_t value, int32_t& result, std::string&) {
    int32_t v = 0;
    switch (m) {
        case mode::kValue:
        case mode::kValueX:
        case mode::kValueY: v = value; break;
        // The helpers' results can be ignored: on failure they have already given the message and
        // set v to 0.
        case mode::kLocal:
        case mode::kLocalX:
        case mode::kLocalY: local_register(value, v); break;
        case mode::kGlobal:
        case mode::kGlobalX:
        case mode::kGlobalY: global_register(value, v); break;
        // Two steps: the global register holds the number of a local one. If register 5 holds 2,
        // value 5 yields the second argument of the current call. If the first step fails, v stays
        // 0.
        case mode::kIndirect:
        case mode::kIndirectX:
        case mode::kIndirectY: {
            int32_t k = 0;
            if (global_register(value, k)) local_register(k, v);
            break;
        }
        default:
            // Still reported as success, so a bad mode costs a message and a zero argument and the
            // error text stays unused.
            message("Library argument mode " + number(m) + " unknown: 0 used\n");
            result = 0;
            return true;
    }
    // The origin is added after the lookup, so a missing local register in an X mode yields the x
    // origin itself, not 0.
    if (m == mode::kValueX || m == mode::kLocalX || m == mode::kGlobalX || m == mode::kIndirectX)
        v = add32(v, x_origin_);
    else if (m == mode::kValueY || m == mode::kLocalY || m == mode::kGlobalY || m == mode::kIndirectY)
        v = add32(v, y_origin_);
    result = v;
    return true;
}

bool LibraryMachine::text_entry(int32_t index, std::string_view& text, std::string&) {
    if (index >= 0 && static_cast<size_t>(index) < texts_.size()) {
        // The view includes the closing NUL and points into the table, so it holds only until that
        // entry is dropped, for example by a return.
        text = texts_[static_cast<size_t>(index)];
        return true;
    }
    message("Library text table entry " + number(index) + " is not defined: nothing drawn\n");
    text = {};
    return true;
}

}  // namespace tb::render
