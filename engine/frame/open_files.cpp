/*
 * Searches the unsorted list of open files linearly, by canonical path in contains and by handle
 * in remove and path_of.
 */
#include "engine/frame/open_files.h"

#include <algorithm>

namespace velmora::frame {

bool OpenFileTable::contains(const std::string& canonical) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.canonical == canonical; });
}

// Drops every entry with this handle; an unregistered one changes nothing.
void OpenFileTable::remove(platform::Handle handle) {
    std::erase_if(entries_, [&](const Entry& e) { return e.handle == handle; });
}

std::string OpenFileTable::path_of(platform::Handle handle) const {
    for (const auto& e : entries_)
        if (e.handle == handle) return e.path;
    return "";
}

}  // namespace velmora::frame
