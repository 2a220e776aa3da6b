#pragma once
#include "platform/file_system.h"

namespace velmora::files {

// Holds a data file's change lock for the length of one change (an ADD, a
// PUT, a DELETE, a build, the settling of its key files), so that a reader
// copying the file under the shared lock sees it before or after the
// change, never inside it. Where the system has no such lock the change
// goes ahead without it.
class ChangeGuard {
public:
    ChangeGuard(platform::FileSystem& fs, platform::Handle data) : fs_(fs), handle_(data) {
        held_ = handle_ != platform::kNoHandle && fs_.lock_changes(handle_, platform::ChangeLock::Exclusive) == 0;
    }
    ~ChangeGuard() {
        if (held_) fs_.unlock_changes(handle_);
    }
    ChangeGuard(const ChangeGuard&) = delete;
    ChangeGuard& operator=(const ChangeGuard&) = delete;

private:
    platform::FileSystem& fs_;
    platform::Handle handle_;
    bool held_ = false;
};

}  // namespace velmora::files
