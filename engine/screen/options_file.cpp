/*
 * Replaces the block of national texts with the one in an options file, provided the file opens,
 * begins with the expected four-byte mark and holds a full block after it.
 */
#include "engine/screen/options_file.h"

#include <array>
#include <cstdint>

namespace velmora::screen {

bool read_options_file(platform::FileSystem& files, frame::NationalTexts& block, const std::string& name) {
    platform::Handle h = platform::kNoHandle;
    if (files.open(name, platform::OpenMode::ReadOnly, h) != 0) return false;
    bool replaced = false;
    std::array<std::uint8_t, 4> mark{};
    std::size_t got = 0;
    // A read can succeed with fewer bytes than asked for, so the count is checked along with the
    // status.
    if (files.read(h, mark.data(), mark.size(), got) == 0 && got == mark.size() && mark[0] == 0x86 &&
        mark[1] == 0xA7 && mark[2] == 0 && mark[3] == 0) {
        // Read into a copy: a short file must not leave half a block behind.
        std::array<std::uint8_t, frame::NationalTexts::kSize> texts{};
        if (files.read(h, texts.data(), texts.size(), got) == 0 && got == texts.size()) {
            block.bytes = texts;
            block.loaded = true;
            replaced = true;
        }
    }
    files.close(h);
    return replaced;
}

}  // namespace velmora::screen
