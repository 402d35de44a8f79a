// Opcodes, limits and fixed record layouts of the DAD plot format.
#pragma once
#include <cmath>
#include <cstdint>

#include "common/arith.hpp"

namespace tb::dad {

// Record kinds. Opcodes not listed here are read like any record and ignored
// by the interpreter.
inline constexpr int16_t kPolyline = 1;
inline constexpr int16_t kText = 2;
inline constexpr int16_t kArc = 3;
inline constexpr int16_t kSymbol = 4;
inline constexpr int16_t kFilledBox = 6;
inline constexpr int16_t kRectangle = 7;
inline constexpr int16_t kPen = 11;
inline constexpr int16_t kTextAttributes = 12;
inline constexpr int16_t kSymbolAttributes = 13;
inline constexpr int16_t kLineStyle = 14;
inline constexpr int16_t kAreaStart = 15;
inline constexpr int16_t kAreaEnd = 16;
inline constexpr int16_t kPageStart = 17;
inline constexpr int16_t kFont = 18;
inline constexpr int16_t kPlotSize = 21;
inline constexpr int16_t kClip = 23;
inline constexpr int16_t kUnclip = 24;
inline constexpr int16_t kPageEnd = 29;
inline constexpr int16_t kLibraryHeader = 31;    // library file only
inline constexpr int16_t kSubroutineEntry = 32;  // library file only
inline constexpr int16_t kCall = 33;
inline constexpr int16_t kReturn = 34;
inline constexpr int16_t kPush = 35;
inline constexpr int16_t kTextArgument = 36;
inline constexpr int16_t kJumpIf = 37;
inline constexpr int16_t kSet = 39;
inline constexpr int16_t kAdd = 40;
inline constexpr int16_t kSubtract = 41;
inline constexpr int16_t kMultiply = 42;
inline constexpr int16_t kDivide = 43;
inline constexpr int16_t kLabel = 45;            // library file only
inline constexpr int16_t kSpoolHeader = 1000;

// Primitives (opcode <= this) are turned into kSpoolHeader, and so skipped,
// while clipping hides everything.
inline constexpr int16_t kLastPrimitive = 10;

// A reader holds at most this many argument items and trailing text bytes.
inline constexpr int kMaxItems = 400;
inline constexpr int kMaxTextBytes = 2002;

// Page end argument that also ends the plot.
inline constexpr int32_t kFinalPage = 1;

// Modes of computed arguments, the first item of each (mode, value) pair.
namespace mode {
inline constexpr int32_t kValue = 0;           // value
inline constexpr int32_t kLocal = 1;           // local register value
inline constexpr int32_t kGlobal = 2;          // global register value
inline constexpr int32_t kValueX = 3;          // value + x origin
inline constexpr int32_t kLocalX = 4;          // local register + x origin
inline constexpr int32_t kGlobalX = 5;         // global register + x origin
inline constexpr int32_t kValueY = 6;          // value + y origin
inline constexpr int32_t kLocalY = 7;          // local register + y origin
inline constexpr int32_t kGlobalY = 8;         // global register + y origin
inline constexpr int32_t kIndirect = 9;        // local register numbered by global register value
inline constexpr int32_t kIndirectX = 10;      // as kIndirect, + x origin
inline constexpr int32_t kIndirectY = 11;      // as kIndirect, + y origin
}  // namespace mode

// The 23 values of the spool header record, by index.
namespace spool {
inline constexpr int kCount = 23;
inline constexpr int kPlotterNumber = 0;  // 1-based plotter table line; <= 0: use the next three
inline constexpr int kDeviceType = 1;
inline constexpr int kPort = 2;
inline constexpr int kPaper = 3;          // 100 x roll flag + paper size index
inline constexpr int kCopies = 4;
inline constexpr int kScale = 5;          // scale x 100; <= 0: fit to the paper
inline constexpr int kRotation = 6;
inline constexpr int kPlacement = 7;      // 1..9, -1 not set
inline constexpr int kWindowWidth = 8;
inline constexpr int kWindowHeight = 9;
inline constexpr int kWindowColumn = 10;
inline constexpr int kWindowRow = 11;
inline constexpr int kPageCount = 12;
inline constexpr int kPageList = 13;      // first of kPageListSize page numbers
inline constexpr int kPageListSize = 10;

// The header's scale (x 100) and window sizes (plot units) from a scale and
// millimetres: cut toward zero, as tb-vaze has always written them.
inline int32_t scale_value(double scale) { return clamp_to_int32(std::trunc(scale * 100.0)); }
inline int32_t window_size_value(double mm) { return clamp_to_int32(std::trunc(mm * 10.0)); }
}  // namespace spool

}  // namespace tb::dad
