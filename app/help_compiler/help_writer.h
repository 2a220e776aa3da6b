#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "app/help_compiler/help_source.h"

namespace velmora::help_compiler {

// A block in the byte-run encoding, its switch byte first: runs of four or
// more equal bytes, and every zero byte, as (0, byte, count) when that is
// shorter than the bytes as they stand (switch 0).
std::vector<std::uint8_t> encode_byte_runs(std::span<const std::uint8_t> bytes);

// The help file (format 0x49E0) of the topics: the header, the topic
// records in order, the index sorted by name.
std::vector<std::uint8_t> write_help_file(const std::vector<Topic>& topics);

}  // namespace velmora::help_compiler
