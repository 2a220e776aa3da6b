#include "app/tool/refusal_text.h"

namespace velmora::app::tool {

std::string refusal_text(const platform::FileSystem& files, const std::string& name) {
    if (files.extended_error() == platform::dos::kSharingViolation)
        return name + " is held by another program (velmora?); try again when it has ended";
    const std::string path = files.last_error_path();
    const std::string failed = path.empty() ? name : path.substr(path.find_last_of('/') + 1);
    const std::string reason = files.last_error_text();
    if (reason.empty()) return failed + " cannot be opened";
    // The file system's own reasons for what stands in a file's place name it.
    if (reason.starts_with(failed + " ")) return reason;
    return failed + ": " + reason;
}

}  // namespace velmora::app::tool
