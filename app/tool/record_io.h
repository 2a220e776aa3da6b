/*
 * Declares the commands that rebuild, export and import through a ToolSession; each puts its text
 * into Output and returns an exit code.
 */
#pragma once
#include <string>
#include <vector>

#include "app/tool/commands.h"
#include "engine/files/control_blocks.h"

namespace velmora::app::tool {

// The commands that go through the engine's record access.
int rebuild(const std::string& dir, const std::vector<const files::FileDeclaration*>& which, Output& o);
// With record_order the records come in the file's own order, otherwise in key order.
int export_records(const std::string& dir, const files::FileDeclaration& file, bool json, bool record_order,
                   Output& o);
int import_records(const std::string& dir, const files::FileDeclaration& file, const std::string& csv_path,
                   Output& o);

}  // namespace velmora::app::tool
