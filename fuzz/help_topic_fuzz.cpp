// Topic records of either help file format: decoding never reads outside the
// record, and a decoded topic always fills its window.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "engine/screen/help_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint16_t format = (data[0] & 1) != 0 ? 0x49DE : 0x49E0;
    const auto topic = velmora::screen::decode_help_topic(format, std::span(data + 1, size - 1));
    if (!topic) return 0;
    const auto cells = static_cast<std::size_t>(topic->height * topic->width);
    if (topic->characters.size() != cells || topic->colours.size() != cells) std::abort();
    if (!topic->controls.empty() && topic->controls.size() != cells) std::abort();
    if (topic->link_count >= 2 && topic->links.size() != static_cast<std::size_t>(topic->link_count - 1)) std::abort();
    return 0;
}
