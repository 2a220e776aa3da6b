#pragma once
#include "engine/files/control_blocks.h"
#include "engine/files/file_check.h"
#include "engine/frame/national_texts.h"

namespace velmora::app::tool {

// The key value of a record of the file, as the engine encodes it; false
// when the record has no key entry (a blank key that the key leaves out).
files::KeyEncoder key_encoder(const files::FileDeclaration& file, const frame::NationalTexts& national);

}  // namespace velmora::app::tool
