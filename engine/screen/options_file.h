#pragma once
#include <string>

#include "engine/frame/national_texts.h"
#include "platform/file_system.h"

namespace velmora::screen {

inline constexpr const char* kOptionsFileName = "OPTIONS.CTL";

// Reads the options file over the national text block: after the mark (the
// words 0xA786 and 0) a complete block of 1359 bytes replaces it and marks it
// loaded; anything less leaves the block as it was. True when replaced.
bool read_options_file(platform::FileSystem& files, frame::NationalTexts& block,
                       const std::string& name = kOptionsFileName);

}  // namespace velmora::screen
