#pragma once
#include "engine/files/data_file.h"

namespace velmora::files {

// Holds a data file's change lock for the length of one change (an ADD, a
// PUT, a DELETE, a build, the settling of its key files), so that a reader
// copying the file under the shared lock sees it before or after the
// change, never inside it. A file not flushed after each change keeps the
// lock from its first change to the settling (DataFile, rule 1). Where the
// system has no such lock the change goes ahead without it.
class ChangeGuard {
public:
    enum Kind { Change, Settling };
    explicit ChangeGuard(DataFile& data, Kind kind = Change) : data_(data), kind_(kind) { data_.begin_change(); }
    ~ChangeGuard() { data_.end_change(kind_ == Settling); }
    ChangeGuard(const ChangeGuard&) = delete;
    ChangeGuard& operator=(const ChangeGuard&) = delete;

private:
    DataFile& data_;
    Kind kind_;
};

}  // namespace velmora::files
