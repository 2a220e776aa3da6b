#pragma once
#include <string>
#include <vector>

#include "platform/environment.h"

namespace velmora::screen {

// The help file's name with the default extension HLP when it has none.
std::string help_file_name(const std::string& name);

// The paths the help file is looked for at, in order: the name as given, its
// bare name in the current directory, in the directory of the running
// program, in the install data directory, then in each directory of PATH
// (separated by ':'). A path that came earlier is not tried twice.
std::vector<std::string> help_file_candidates(const std::string& name, platform::Environment& environment);

}  // namespace velmora::screen
