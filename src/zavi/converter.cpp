/*
 * Drives a conversion: it reads the host text line by line, finds the record reader for the line's
 * first two letters and lets it write to the DAD output through one shared Converter. The order of
 * the run matters: reset the state, open the output, rewind the host, loop over the lines, check
 * for a read error, close the output, collect the result. What stops the run leaves as a
 * ConvertFailure with the lines to print; what can be read in some way becomes a diagnostic and
 * the run goes on.
 */
#include "zavi/converter.hpp"

#include <array>
#include <cstdio>
#include <new>

#include "zavi/converter_state.hpp"
#include "zavi/zavi_texts.hpp"

namespace tb::zavi {

namespace {

// A record reader gets the line as a view into the host file's buffer: it
// reads the line's fields before it reads any further line.
using Reader = void (*)(Converter&, std::string_view);

struct Code {
    const char* code;
    Reader reader;  // null: the line is ignored
};

void record_en(Converter&, std::string_view) {}  // handled by the main loop

// The record codes in the order in which a line's first two characters are
// compared with them.
constexpr std::array<Code, 36> kCodes{{
    {"LI", record_li}, {"PO", record_po}, {"PE", record_pe}, {"SH", record_sh}, {"CH", record_ch},
    {"SY", record_sy}, {"CU", record_cu}, {"SE", record_se}, {"CN", record_cn}, {"ND", record_nd},
    {"SP", record_sp}, {"SL", record_sl}, {"FO", record_fo}, {"BU", record_bu}, {"EU", record_eu},
    {"US", record_us}, {"DE", record_de}, {"EO", record_eof}, {"SG", nullptr}, {"TI", record_ti},
    {"CA", record_ca}, {"PA", record_pa}, {"WI", record_wi}, {"BA", record_ba}, {"AR", record_ar},
    {"SM", nullptr},   {"AS", record_as}, {"MA", record_ma}, {"VE", record_ve}, {"DO", record_do},
    {"MO", record_mo}, {"ST", record_st}, {"HO", nullptr},   {"GL", record_gl}, {"EN", record_en},
    {"XX", nullptr},
}};

// The code table indexed by the two letters of a code, upper case.
constexpr int letter_index(char c) {
    if (c >= 'a' && c <= 'z') return c - 'a';
    if (c >= 'A' && c <= 'Z') return c - 'A';
    return -1;
}

// Built at compile time so that a lookup is one index instead of up to 36 comparisons. "GL" is 6 *
// 26 + 11 = 167, which holds 33, its place in kCodes; unused pairs hold -1. The loop fills from
// the back, so if a code were listed twice its first entry would win, as in a comparison in table
// order.
constexpr std::array<int8_t, 26 * 26> kCodeByLetters = [] {
    std::array<int8_t, 26 * 26> table{};
    table.fill(-1);
    for (std::size_t i = kCodes.size(); i-- > 0;)
        table[static_cast<std::size_t>(letter_index(kCodes[i].code[0]) * 26 + letter_index(kCodes[i].code[1]))] =
            static_cast<int8_t>(i);
    return table;
}();

// The record code of a line: its first two characters without regard to case.
const Code* find_code(std::string_view line) {
    // Null makes the main loop skip the line: so do lines under two characters and lines starting
    // with a blank, a digit or a sign, since the code must stand in the first two columns.
    if (line.size() < 2) return nullptr;
    const int a = letter_index(line[0]), b = letter_index(line[1]);
    if (a < 0 || b < 0) return nullptr;
    const int8_t i = kCodeByLetters[static_cast<std::size_t>(a * 26 + b)];
    return i < 0 ? nullptr : &kCodes[static_cast<std::size_t>(i)];
}

}  // namespace

// Settings and console are kept as references and must outlive the Converter. The transform, the
// attributes and the output are built in the order the struct declares them; each later one takes
// a reference to the earlier ones, so keep that order.
Converter::Converter(HostText& h, const ConvertSettings& s, const ConsoleWrite& con)
    : settings(s),
      console(con),
      host(h),
      transform(s.transform_capacity),
      attributes(transform, s.stack_capacity),
      out(attributes, transform, s.output_limit) {}

void Converter::note(std::string message) {
    // Uses record_line as the position, so the main loop sets it before it calls a reader.
    if (diagnostics.size() < kMaxDiagnostics) diagnostics.push_back({record_line, std::move(message)});
    else ++diagnostics_dropped;
}

void Converter::note_fields(const FieldScan& fields, std::string_view code, bool all_required) {
    const std::string field = std::to_string(fields.failed_field());
    // A malformed field is reported whatever the record; a missing one only where the record
    // requires all its fields. At most one note results per call, for the first of the two that
    // applies.
    if (fields.malformed())
        note(std::string(code) + " record: field " + field + " is not a number; it and the fields after it read as 0");
    else if (all_required && fields.missing())
        note(std::string(code) + " record: field " + field + " is missing; it and the fields after it read as 0");
}

void Converter::push_state() {
    if (!attributes.push())
        throw ConvertFailure{{std::string(kNoStackMemory), std::string(kConversionAborted)}};
}

void Converter::pop_state(std::string_view code) {
    if (!attributes.pop()) note(std::string(code) + " record without a drawing to end; ignored");
}

void Converter::place(int32_t sx0, int32_t sy0, int32_t sx1, int32_t sy1, int32_t bound, PlotPoint p1,
                      PlotPoint p2, PlotPoint p3) {
    const PlaceOutcome o = transform.place(sx0, sy0, sx1, sy1, bound, p1, p2, p3);
    if (!o.saved) write_console(kTransformAllocation);
    if (o.degenerate) note("nested drawing has no area where it is placed; nothing of it is drawn");
    if (o.out_of_range) note("nested drawing maps beyond the plot unit range; nothing of it is drawn");
}

Conversion convert_host(HostText& host, const ConvertSettings& settings, const DadSink& sink,
                        const ConsoleWrite& console) {
    try {
        Converter c(host, settings, console);
        // Without a sink the bytes gather in memory and end up in Conversion::dad.
        if (sink) c.out.stream_to(sink);
        const bool display = settings.display != 0;
        if (display) {
            c.write_console(kConvertingLine1);
            c.write_console(kConvertingLine2);
        }
        c.attributes.reset();
        c.transform.reset();
        c.state().sheet = settings.sheet;
        // Has to precede the first call of the sink, which writes to the file created here.
        if (settings.open_output) settings.open_output();
        c.out.open();
        c.host.rewind();

        std::string_view line;
        int count = 0;
        char progress[40];
        while (c.host.next_line(line)) {
            const Code* code = find_code(line);
            if (display) {
                if (count % 25 == 0) {
                    std::snprintf(progress, sizeof progress, kProgressFormat, count);
                    c.write_console(progress);
                }
                ++count;
            }
            if (!code || !code->reader) continue;
            c.record_line = c.host.last_line();
            // An EN inside a nested drawing is passed over. At level 0 it ends the run, and the
            // lines after it are not converted.
            if (code->reader == record_en) {
                if (c.transform.level() > 0) continue;
                break;
            }
            code->reader(c, line);
        }
        // The loop also ends when reading fails, so this test keeps a partly read host file from
        // being closed off as a complete drawing.
        if (!c.host.io_error().empty())
            throw ConvertFailure{{std::string(kReadFailedPrefix) + c.host.io_error() + "\n", std::string(kPlotAborted)}};
        if (display) c.write_console(kProcessingComplete);
        c.out.close();

        Conversion result;
        // Read only after close(), which writes the last records and hands on the rest of the
        // chunk; before that, take() would lack the tail.
        result.pages = c.out.pages();
        result.dad_size = c.out.size();
        result.dad = c.out.take();
        result.diagnostics = std::move(c.diagnostics);
        result.diagnostics_dropped = c.diagnostics_dropped;
        return result;
    } catch (const OutputLimitReached&) {
        // A ConvertFailure thrown by a reader, the sink or open_output matches neither handler and
        // reaches the caller unchanged.
        throw ConvertFailure{{std::string(kOutputTooLarge), std::string(kPlotAborted)}};
    } catch (const std::bad_alloc&) {
        throw ConvertFailure{{std::string(kNoLayoutMemory), std::string(kPlotAbortedNoStop)}};
    }
}

Conversion convert_host_text(std::string host_text, const ConvertSettings& settings, const ConsoleWrite& console) {
    HostText host(std::move(host_text));
    return convert_host(host, settings, {}, console);
}

}  // namespace tb::zavi
