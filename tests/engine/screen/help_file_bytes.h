#pragma once
#include <cstdint>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace velmora::screen::testing {

using Bytes = std::vector<std::uint8_t>;

inline void put16(Bytes& b, unsigned v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void put32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void put_name(Bytes& b, std::string name) {
    name.resize(8, ' ');
    b.insert(b.end(), name.begin(), name.end());
}

// A help file laid out by hand: the 6-byte header, the records one after
// the other, then the index.
inline Bytes help_file(std::uint16_t mark, const std::vector<std::pair<std::string, Bytes>>& topics) {
    Bytes out;
    put16(out, mark);
    put32(out, 0);
    std::vector<std::uint32_t> at;
    for (const auto& [name, record] : topics) {
        at.push_back(static_cast<std::uint32_t>(out.size()));
        out.insert(out.end(), record.begin(), record.end());
    }
    const auto index = static_cast<std::uint32_t>(out.size());
    for (std::size_t i = 0; i < topics.size(); ++i) {
        put_name(out, topics[i].first);
        put32(out, at[i]);
    }
    for (int i = 0; i < 4; ++i) out[2 + i] = static_cast<std::uint8_t>(index >> (8 * i));
    return out;
}

inline void write_file(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A placed cross-reference of 14 bytes; flags 0x02: highlight in reverse.
struct Link {
    int row, column, width;
    std::string topic;
    char letter = ' ';
    std::uint8_t colour = 0;
    std::uint8_t flags = 0x02;
};

// A topic record of format 0x49E0 without runs: height lines of text (each
// padded to width) in one colour, no control bytes; fixed_row 0: placed
// next to the field. An unplaced link alone is the single 10-byte entry.
inline Bytes plain_topic(int height, int width, const std::vector<std::string>& lines, std::uint8_t colour,
                         const std::vector<Link>& links, const std::string& unplaced = "", int fixed_row = 0,
                         int fixed_column = 0) {
    const std::size_t cells = static_cast<std::size_t>(height * width);
    Bytes block{0};
    for (int r = 0; r < height; ++r) {
        std::string line = r < static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(r)] : "";
        line.resize(static_cast<std::size_t>(width), ' ');
        block.insert(block.end(), line.begin(), line.end());
    }
    block.insert(block.end(), cells, colour);
    Bytes out;
    put16(out, static_cast<unsigned>(block.size()));
    put16(out, 0);
    put16(out, 0);
    out.push_back(static_cast<std::uint8_t>(height));
    out.push_back(static_cast<std::uint8_t>(width));
    out.push_back(static_cast<std::uint8_t>(fixed_row != 0 ? 0x80 | fixed_row : 0));
    out.push_back(static_cast<std::uint8_t>(fixed_column));
    if (!unplaced.empty()) {
        out.push_back(1);
        out.push_back(0);
        out.push_back(' ');
        put_name(out, unplaced);
    } else {
        out.push_back(static_cast<std::uint8_t>(links.empty() ? 0 : links.size() + 1));
        for (const Link& l : links) {
            out.push_back(static_cast<std::uint8_t>(l.row));
            out.push_back(static_cast<std::uint8_t>(l.column));
            out.push_back(static_cast<std::uint8_t>(l.width));
            out.push_back(l.colour);
            out.push_back(l.flags);
            out.push_back(static_cast<std::uint8_t>(l.letter));
            put_name(out, l.topic);
        }
    }
    out.insert(out.end(), block.begin(), block.end());
    return out;
}

}  // namespace velmora::screen::testing
