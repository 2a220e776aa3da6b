#pragma once
#include <string>

#include "platform/file_system.h"

namespace velmora::app::tool {

// Why opening name (or a file beside it) was refused, as the file system
// said it: "held by another program" only when another program's hold on
// the file refused it; otherwise the system's reason with the file it names
// ("INVENTOR.DAT: Permission denied", "INVENTOR.K01 is a directory, not a
// regular file").
std::string refusal_text(const platform::FileSystem& files, const std::string& name);

}  // namespace velmora::app::tool
