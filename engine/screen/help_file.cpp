/*
 * Reads a help file and turns its packed topic records into HelpTopic values. After open,
 * read_index gives the format mark and the map from topic names to record positions; the caller
 * passes the mark and one position back to read_topic, which reads that record and hands it to
 * decode_help_topic. A record that is cut short or does not fill its window yields nothing instead
 * of a partial topic.
 */
#include "engine/screen/help_file.h"

#include <algorithm>

#include "engine/frame/bytes.h"
#include "engine/screen/help_file_format.h"

namespace velmora::screen {

namespace fmt = help_format;
using frame::get16;
using frame::get32;

// Cuts or pads to 8 characters and raises only a to z, whatever the locale: intro becomes INTRO
// with three blanks, configuration becomes CONFIGUR. Index keys and link targets both pass through
// here, so lookups can compare whole strings.
std::string help_topic_name(std::string_view name) {
    std::string out(name.substr(0, fmt::kTopicNameSize));
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    out.resize(fmt::kTopicNameSize, ' ');
    return out;
}

std::optional<std::vector<std::uint8_t>> expand_word_runs(std::span<const std::uint8_t> in) {
    std::vector<std::uint8_t> out;
    std::size_t i = 0;
    while (i < in.size()) {
        // The marker counts only at the start of a unit: FF 41 07 03 gives the pair 41 07 three
        // times. A literal pair therefore cannot begin with FF.
        if (in[i] == fmt::kWordRunMarker) {
            if (i + 4 > in.size()) return std::nullopt;
            for (int n = in[i + 3]; n > 0; --n) {
                out.push_back(in[i + 1]);
                out.push_back(in[i + 2]);
            }
            i += 4;
        } else {
            if (i + 2 > in.size()) return std::nullopt;
            out.push_back(in[i]);
            out.push_back(in[i + 1]);
            i += 2;
        }
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> expand_byte_runs(std::span<const std::uint8_t> in) {
    std::vector<std::uint8_t> out;
    if (in.empty()) return out;
    // The first byte is a switch, not data. With it set, 01 41 00 20 03 expands to 41 20 20 20;
    // with it 0, later zero bytes are copied as they stand.
    const bool runs = in[0] != 0;
    std::size_t i = 1;
    while (i < in.size()) {
        if (runs && in[i] == fmt::kByteRunMarker) {
            if (i + 3 > in.size()) return std::nullopt;
            out.insert(out.end(), in[i + 2], in[i + 1]);
            i += 3;
        } else {
            out.push_back(in[i++]);
        }
    }
    return out;
}

namespace {

std::size_t links_size(int count) {
    if (count == 0) return 0;
    if (count == 1) return fmt::kUnplacedLinkSize;
    // The stored count is one more than the number of placed links, so 3 means 2 links of 14
    // bytes, 28 in all.
    return static_cast<std::size_t>(count - 1) * fmt::kPlacedLinkSize;
}

HelpLink decode_link(const std::uint8_t* p, bool placed) {
    HelpLink link;
    link.placed = placed;
    if (placed) {
        link.row = p[0];
        link.column = p[1];
        link.width = p[2];
        link.colour = p[3];
        // Past these four bytes both layouts are alike, so the rest is read the same way.
        p += 4;
    }
    link.flags = p[0];
    link.letter = p[1];
    link.topic = help_topic_name(std::string_view(reinterpret_cast<const char*>(p + 2), fmt::kTopicNameSize));
    return link;
}

}  // namespace

std::optional<HelpTopic> decode_help_topic(std::uint16_t format, std::span<const std::uint8_t> record) {
    if (record.size() < fmt::kHeadSize) return std::nullopt;
    const std::uint8_t* head = record.data();
    HelpTopic t;
    t.height = head[fmt::head::kHeight];
    t.width = head[fmt::head::kWidth];
    t.fixed = (head[fmt::head::kRow] & fmt::kFixedRow) != 0;
    t.row = head[fmt::head::kRow] & ~fmt::kFixedRow;
    t.column = head[fmt::head::kColumn];
    t.link_count = head[fmt::head::kLinkCount];
    // These limits keep the cell count below at 2000 or less and rule out an empty window.
    if (t.height < 1 || t.height > 25 || t.width < 1 || t.width > 80) return std::nullopt;

    std::size_t at = fmt::kHeadSize;
    const std::size_t link_bytes = links_size(t.link_count);
    const std::size_t cells_length = get16(head + fmt::head::kCellsLength);
    const std::size_t control_length = get16(head + fmt::head::kControlLength);
    // Must come before the links and blocks are read, since decode_link does no length check of
    // its own.
    if (record.size() < at + link_bytes + cells_length + control_length) return std::nullopt;
    if (t.link_count == 1) {
        t.links.push_back(decode_link(record.data() + at, false));
    } else {
        for (int i = 0; i + 1 < t.link_count; ++i)
            t.links.push_back(decode_link(record.data() + at + i * fmt::kPlacedLinkSize, true));
    }
    at += link_bytes;

    const bool words = format == fmt::kWordRuns;
    const auto expand = words ? expand_word_runs : expand_byte_runs;
    const auto cells = expand(record.subspan(at, cells_length));
    const auto controls = expand(record.subspan(at + cells_length, control_length));
    if (!cells || !controls) return std::nullopt;
    const auto n = static_cast<std::size_t>(t.height * t.width);
    if (cells->size() < 2 * n) return std::nullopt;
    t.characters.resize(n);
    t.colours.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        // For a 2 by 3 window n is 6: cell 4 has its character and colour at bytes 8 and 9 in the
        // word format, at 4 and 10 in the byte format.
        t.characters[i] = words ? (*cells)[2 * i] : (*cells)[i];
        t.colours[i] = words ? (*cells)[2 * i + 1] : (*cells)[n + i];
    }
    // Control bytes act only in the byte-run format; an empty block means none.
    if (!words && !controls->empty()) {
        if (controls->size() < n) return std::nullopt;
        t.controls.assign(controls->begin(), controls->begin() + static_cast<std::ptrdiff_t>(n));
    }
    return t;
}

bool HelpFile::open(const std::string& path) {
    // Closing first keeps an earlier handle from being lost; after a failed open the object is
    // closed.
    close();
    platform::Handle h = platform::kNoHandle;
    if (files_.open(path, platform::OpenMode::ReadOnly, h) != platform::dos::kOk) return false;
    handle_ = h;
    return true;
}

void HelpFile::close() {
    if (handle_ == platform::kNoHandle) return;
    files_.close(handle_);
    handle_ = platform::kNoHandle;
}

bool HelpFile::read_at(std::uint64_t position, std::uint8_t* buffer, std::size_t size) {
    if (!is_open()) return false;
    std::uint64_t at = 0;
    if (files_.seek(handle_, static_cast<std::int64_t>(position), platform::SeekFrom::Start, at) != 0) return false;
    std::size_t got = 0;
    // A read that ends early counts as a failure, so a half-filled buffer is not decoded.
    return files_.read(handle_, buffer, size, got) == 0 && got == size;
}

bool HelpFile::read_index(std::uint16_t& format, HelpIndex& index) {
    std::uint8_t header[fmt::kHeaderSize];
    if (!read_at(0, header, sizeof header)) return false;
    format = get16(header);
    const std::uint32_t position = get32(header + 2);
    if ((format != fmt::kWordRuns && format != fmt::kByteRuns) || position <= fmt::kHeaderSize) return false;
    std::uint64_t size = 0;
    if (files_.size(handle_, size) != 0 || position > size) return false;
    // Rounded down to whole entries: 30 bytes from the index position on give 2 entries of 12, and
    // the last 6 bytes are ignored.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size - position) / fmt::kIndexEntrySize *
                                    fmt::kIndexEntrySize);
    if (!bytes.empty() && !read_at(position, bytes.data(), bytes.size())) return false;
    index.clear();
    for (std::size_t at = 0; at < bytes.size(); at += fmt::kIndexEntrySize) {
        const std::string name(reinterpret_cast<const char*>(bytes.data() + at), fmt::kTopicNameSize);
        // emplace keeps the first entry when a name occurs twice.
        index.emplace(help_topic_name(name), get32(bytes.data() + at + fmt::kTopicNameSize));
    }
    return true;
}

std::optional<HelpTopic> HelpFile::read_topic(std::uint16_t format, std::uint32_t position) {
    std::vector<std::uint8_t> record(fmt::kHeadSize);
    if (!read_at(position, record.data(), record.size())) return std::nullopt;
    // Only the head tells how long the rest is, so a record takes two reads.
    const std::size_t rest = links_size(record[fmt::head::kLinkCount]) + get16(record.data() + fmt::head::kCellsLength) +
                             get16(record.data() + fmt::head::kControlLength);
    record.resize(fmt::kHeadSize + rest);
    if (rest > 0 && !read_at(position + fmt::kHeadSize, record.data() + fmt::kHeadSize, rest)) return std::nullopt;
    return decode_help_topic(format, record);
}

}  // namespace velmora::screen
