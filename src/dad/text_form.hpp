// The text form of DAD records, one record a line, used by dadtool and for
// library sources and test fixtures:
//
//     opcode count item item ... ["text bytes"]
//
// all decimal, separated by blanks; the stored count and its |count| items
// as they stand (nothing evaluated); the stored text bytes of opcodes 2 and
// 36 as a double-quoted string in which \\, \" and \xHH stand for a
// backslash, a quote and any byte, and every byte outside 0x20..0x7E is
// written \xHH. Assembling skips blank lines, and a '#' outside a string
// starts a comment that runs to the end of the line.
#pragma once
#include <string>
#include <string_view>

#include "dad/record.hpp"

namespace tb::dad {

// One line (without newline) for a record as RecordReader::read_raw gives it.
std::string format_record(const Record& record);

// Appends bytes as a double-quoted string of the text form.
void append_quoted(std::string& out, std::string_view bytes);

struct AssembleError {
    int line = 0;  // 1-based line of the source
    std::string message;
};

// Assembles the text form into DAD bytes appended to out. On the first bad
// line returns false with its line number and reason; out is then unchanged.
bool assemble(std::string_view source, std::string& out, AssembleError& error);

}  // namespace tb::dad
