/*
 * Lays topics out as a help file: a header, the topics one after another, then an index of names
 * and positions sorted by name. write_help_file notes where a topic starts as it appends it, and
 * fills in the index position in the header once the topics are written. encode_byte_runs packs
 * the cell data and falls back to plain bytes when packing gains nothing.
 */
#include "app/help_compiler/help_writer.h"

#include <algorithm>
#include <string>

#include "engine/frame/bytes.h"
#include "engine/screen/help_file_format.h"

namespace velmora::help_compiler {

namespace fmt = screen::help_format;

namespace {

// A run takes three bytes, so four equal bytes are the fewest that save space.
constexpr std::size_t kShortestRun = 4;
constexpr std::size_t kLongestRun = 255;

std::string padded_name(const std::string& name) {
    std::string n = name.substr(0, fmt::kTopicNameSize);
    n.resize(fmt::kTopicNameSize, ' ');
    return n;
}

}  // namespace

// The first byte tells the form: 1 for runs, 0 for plain. Eighty blanks become 1, marker, blank,
// 80: four bytes instead of 81.
std::vector<std::uint8_t> encode_byte_runs(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> runs{1};
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t n = 1;
        while (i + n < bytes.size() && bytes[i + n] == bytes[i] && n < kLongestRun) ++n;
        // The marker value is written as a run even when it occurs once, as a bare one would read
        // as the start of a run.
        if (n >= kShortestRun || bytes[i] == fmt::kByteRunMarker) {
            runs.insert(runs.end(), {fmt::kByteRunMarker, bytes[i], static_cast<std::uint8_t>(n)});
        } else {
            runs.insert(runs.end(), bytes.begin() + static_cast<std::ptrdiff_t>(i),
                        bytes.begin() + static_cast<std::ptrdiff_t>(i + n));
        }
        i += n;
    }
    if (runs.size() < bytes.size() + 1) return runs;
    std::vector<std::uint8_t> plain{0};
    plain.insert(plain.end(), bytes.begin(), bytes.end());
    return plain;
}

std::vector<std::uint8_t> write_help_file(const std::vector<Topic>& topics) {
    std::vector<std::uint8_t> out;
    frame::ByteWriter w(out);
    w.u16(fmt::kByteRuns);
    w.u32(0);  // the index position, filled in below
    std::vector<std::pair<std::string, std::uint32_t>> index;
    for (const Topic& t : topics) {
        index.emplace_back(padded_name(t.name), static_cast<std::uint32_t>(out.size()));
        std::vector<std::uint8_t> cells(t.characters);
        cells.insert(cells.end(), t.colours.begin(), t.colours.end());
        const std::vector<std::uint8_t> first = encode_byte_runs(cells);
        const std::vector<std::uint8_t> second = encode_byte_runs(t.controls);
        const bool unplaced = t.links.size() == 1 && !t.links.front().placed;
        w.u16(static_cast<std::uint16_t>(first.size()));
        w.u16(static_cast<std::uint16_t>(second.size()));
        w.u16(0);
        w.u8(static_cast<std::uint8_t>(t.height));
        w.u8(static_cast<std::uint8_t>(t.width));
        w.u8(static_cast<std::uint8_t>(t.fixed ? (fmt::kFixedRow | t.row) : 0));
        w.u8(static_cast<std::uint8_t>(t.fixed ? t.column : 0));
        // 0 means no links, 1 the single unplaced link, and n + 1 stands for n placed ones, so one
        // placed link is stored as 2.
        w.u8(static_cast<std::uint8_t>(t.links.empty() ? 0 : unplaced ? 1 : t.links.size() + 1));
        for (const Link& l : t.links) {
            if (l.placed) {
                w.u8(static_cast<std::uint8_t>(l.row));
                w.u8(static_cast<std::uint8_t>(l.column));
                w.u8(static_cast<std::uint8_t>(l.width));
                w.u8(l.colour);
            }
            w.u8(l.flags);
            w.u8(l.letter);
            const std::string name = padded_name(l.topic);
            out.insert(out.end(), name.begin(), name.end());
        }
        out.insert(out.end(), first.begin(), first.end());
        out.insert(out.end(), second.begin(), second.end());
    }
    // Offset 2 skips the leading 16-bit value; the index begins where the topics end.
    frame::put32(out.data() + 2, static_cast<std::uint32_t>(out.size()));
    std::sort(index.begin(), index.end());
    for (const auto& [name, position] : index) {
        out.insert(out.end(), name.begin(), name.end());
        w.u32(position);
    }
    return out;
}

}  // namespace velmora::help_compiler
