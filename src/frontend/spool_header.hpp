// The spool header record that carries the options to tb-plot: opcode 1000,
// 23 values, written in place over the first record of the DAD file.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "dad/opcodes.hpp"
#include "frontend/options.hpp"

namespace tb::frontend {

using SpoolValues = std::array<int32_t, dad::spool::kCount>;

// The 23 values for OPTIONS.
SpoolValues spool_values(const Options& options);

// The record as stored: 96 bytes.
std::string encode_spool_header(const SpoolValues& values);

struct SpoolWrite {
    bool ok = true;
    std::string error;  // why it failed
};

// Overwrites the first 96 bytes of the DAD file on FD with the header for
// VALUES, but only when its first record is a 23-value spool header already:
// any other file is left as it is (ok false).
SpoolWrite write_spool_header(int fd, const SpoolValues& values);

// For a DAD file PATH, open on FD, whose first record is not a spool header:
// puts the header for VALUES in front of all of its bytes. The header and
// the old contents, streamed from FD, go to a temporary file beside it,
// which is synced and renamed over PATH with its permissions and, where
// allowed, its owner. FD then still holds the old contents. On failure PATH
// is left as it was.
SpoolWrite prepend_spool_header(const std::string& path, int fd, const SpoolValues& values);

}  // namespace tb::frontend
