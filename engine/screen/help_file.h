#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace velmora::screen {

// A topic name as the index holds it: upper case, padded with spaces to 8.
std::string help_topic_name(std::string_view name);

// One cross-reference of a topic. An unplaced one (the single 10-byte link)
// has no row, column, width or colour.
struct HelpLink {
    bool placed = false;
    int row = 0;  // inside the window, 1-based
    int column = 0;
    int width = 0;
    std::uint8_t colour = 0;
    std::uint8_t flags = 0;
    std::uint8_t letter = ' ';  // a space: the character on the screen at the link
    std::string topic;          // 8 characters
};

// A topic record, its blocks expanded: one character, colour and control
// byte per cell of the window, row after row.
struct HelpTopic {
    int height = 0;
    int width = 0;
    bool fixed = false;  // shown at row, column instead of next to the field
    int row = 0;
    int column = 0;
    int link_count = 0;  // as stored: 1 for the unplaced link, n >= 2 for n - 1 placed ones
    std::vector<HelpLink> links;
    std::vector<std::uint8_t> characters;
    std::vector<std::uint8_t> colours;
    std::vector<std::uint8_t> controls;  // empty: none (format 0x49DE)
};

// Topic name to the position of its record.
using HelpIndex = std::map<std::string, std::uint32_t>;

// The block encodings. Nothing when the stream ends inside a run.
std::optional<std::vector<std::uint8_t>> expand_word_runs(std::span<const std::uint8_t> stored);
std::optional<std::vector<std::uint8_t>> expand_byte_runs(std::span<const std::uint8_t> stored);

// A topic record from its bytes (the head and what follows it); nothing when
// the record is cut short or its blocks do not fill its window.
std::optional<HelpTopic> decode_help_topic(std::uint16_t format, std::span<const std::uint8_t> record);

// The help file while it is open: the header check and the index, then the
// topic records one by one.
class HelpFile {
public:
    explicit HelpFile(platform::FileSystem& files) : files_(files) {}
    ~HelpFile() { close(); }
    HelpFile(const HelpFile&) = delete;
    HelpFile& operator=(const HelpFile&) = delete;

    bool open(const std::string& path);
    bool is_open() const { return handle_ != platform::kNoHandle; }
    void close();

    // The format mark and the index; false when the file is not a help file
    // or its index cannot be read.
    bool read_index(std::uint16_t& format, HelpIndex& index);
    std::optional<HelpTopic> read_topic(std::uint16_t format, std::uint32_t position);

private:
    bool read_at(std::uint64_t position, std::uint8_t* buffer, std::size_t size);

    platform::FileSystem& files_;
    platform::Handle handle_ = platform::kNoHandle;
};

}  // namespace velmora::screen
