#include "engine/files/file_engine.h"

namespace velmora::files {

void FileEngine::close_all() {}
void FileEngine::initialise() {}

}  // namespace velmora::files
