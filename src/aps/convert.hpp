// APS text to DAD records: the record copy that aps2bin and tb-plot share.
//
// tb-plot's part: the engine opens the APS file ("r") and the DAD file
// ("w+b"), prints the messages of those steps through its console, calls
// convert_for_plot, and on success closes and deletes the APS file and
// plots; on failure it shows the reason, removes the partial DAD file and
// leaves the APS file alone. convert_for_plot has the engine's
// ApsConverter signature:
//
//     startup.convert_aps = tb::aps::convert_for_plot;
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "aps/decoder.hpp"
#include "dad/writer.hpp"

namespace tb::aps {

enum class Outcome : uint8_t {
    complete,       // up to and including the final page end (29 with argument 1)
    unterminated,   // the padding ended the data before a final page end: what
                    // bin2aps makes of a DAD file without one
    premature_end,  // the text ran out before a final page end, at a record
                    // boundary or inside a record: it was cut; see message
    failed,         // a decoding fault or a write failure; see message
};

struct ConvertResult {
    Outcome outcome = Outcome::failed;
    uint64_t records = 0;  // records decoded and written (an inserted spool header not counted)
    std::string message;   // why it failed, for the user (no final newline)
    int write_error = 0;   // failed: the system's reason when the output could not be written
};

// Decodes records from an opened decoder and writes them, stopping after the
// final page end. With insert_spool_header, a first record that is not a
// spool header (opcode 1000, count 23) is preceded by one of 23 zeros, as
// aps2bin does, so that tb-vaze can fill it in. The records written before
// a fault stay written.
ConvertResult decode_to_dad(Decoder& decoder, dad::RecordWriter& out, bool insert_spool_header);

// tb-plot's conversion of an open APS text into an open DAD file: no spool
// header is inserted. complete and unterminated texts convert (the plot
// ends where the data end). False with a one-line reason ending in "\n"
// for a bad header, a cut text, a decoding fault or a write failure (errno
// then holds the system's reason and DAD's error flag is set).
bool convert_for_plot(std::FILE* aps, std::FILE* dad, std::string& why);

}  // namespace tb::aps
