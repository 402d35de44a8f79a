// The state of one conversion, shared by the driver and the record readers.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "zavi/attributes.hpp"
#include "zavi/converter.hpp"
#include "zavi/dad_output.hpp"
#include "zavi/field_scan.hpp"
#include "zavi/host_text.hpp"
#include "zavi/placement_transform.hpp"

namespace tb::zavi {

// The area framed by the last US record (mm, y up from the sheet's bottom).
struct FramedArea {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct Converter {
    Converter(HostText& host, const ConvertSettings& settings, const ConsoleWrite& console);

    const ConvertSettings& settings;
    const ConsoleWrite& console;
    HostText& host;
    PlacementTransform transform;
    Attributes attributes;
    DadOutput out;
    bool first_page_started = false;
    FramedArea framed;
    std::vector<Diagnostic> diagnostics;
    long diagnostics_dropped = 0;
    long record_line = 0;  // file line of the record being converted

    AttributeState& state() { return attributes.state(); }
    const CharGeometry& geometry() { return attributes.state().geometry; }

    void write_console(std::string_view text) const {
        if (console) console(text);
    }
    // A diagnostic for the record being converted.
    void note(std::string message);
    // Notes a field that did not convert (and, for records whose fields are
    // all required, a field that is missing).
    void check_fields(const FieldScan& fields, std::string_view code, bool all_required) {
        if (fields.malformed() || (all_required && fields.missing())) note_fields(fields, code, all_required);
    }
    void note_fields(const FieldScan& fields, std::string_view code, bool all_required);

    // The attribute stack; no room ends the conversion.
    void push_state();
    // An end record without a start is noted and ignored.
    void pop_state(std::string_view code);
    // Opens a nested drawing in the placement transform; a transform that
    // cannot be saved is reported on the console and the conversion goes on.
    void place(int32_t sx0, int32_t sy0, int32_t sx1, int32_t sy1, int32_t bound, PlotPoint p1, PlotPoint p2,
               PlotPoint p3);
};

// The record readers: each reads its fields from LINE, the line as read (a
// view that lasts until the host file is read again or positioned).
void record_pe(Converter& c, std::string_view line);
void record_sl(Converter& c, std::string_view line);
void record_fo(Converter& c, std::string_view line);

void record_li(Converter& c, std::string_view line);
void record_mo(Converter& c, std::string_view line);
void record_sh(Converter& c, std::string_view line);
void record_ba(Converter& c, std::string_view line);
void record_sp(Converter& c, std::string_view line);
void record_cu(Converter& c, std::string_view line);
void record_se(Converter& c, std::string_view line);
void record_ar(Converter& c, std::string_view line);
void record_do(Converter& c, std::string_view line);
void record_ti(Converter& c, std::string_view line);

void record_ch(Converter& c, std::string_view line);
void record_po(Converter& c, std::string_view line);
void record_as(Converter& c, std::string_view line);
void record_sy(Converter& c, std::string_view line);

void record_gl(Converter& c, std::string_view line);
void record_nd(Converter& c, std::string_view line);
void record_cn(Converter& c, std::string_view line);
void record_st(Converter& c, std::string_view line);
void record_ve(Converter& c, std::string_view line);

void record_bu(Converter& c, std::string_view line);
void record_eu(Converter& c, std::string_view line);
void record_us(Converter& c, std::string_view line);
void record_de(Converter& c, std::string_view line);
void record_eof(Converter& c, std::string_view line);
void record_pa(Converter& c, std::string_view line);
void record_wi(Converter& c, std::string_view line);

void record_ca(Converter& c, std::string_view line);
void record_ma(Converter& c, std::string_view line);

// The GLO line met by the main loop: the first one of the run starts page 1.
void sheet_line(Converter& c);

}  // namespace tb::zavi
