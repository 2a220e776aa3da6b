// The change lock of a data file: an open-file-description byte-range lock
// on one byte far beyond any slot. It belongs to the open file, not to the
// process, so two handles in one process exclude each other as two
// processes do, and it never meets the whole-file flock of an open for
// writing.
#include <fcntl.h>

#include <cerrno>

#include "platform/linux/posix_file_system.h"

namespace velmora::platform {

namespace {

constexpr off_t kChangeLockByte = static_cast<off_t>(0x7FFFFFFF00000000LL);

int set_change_lock(Handle h, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = kChangeLockByte;
    lock.l_len = 1;
    while (::fcntl(h, F_OFD_SETLKW, &lock) != 0)
        if (errno != EINTR) return dos::kLockViolation;
    return dos::kOk;
}

}  // namespace

int PosixFileSystem::lock_changes(Handle h, ChangeLock kind) {
    return set_change_lock(h, kind == ChangeLock::Shared ? F_RDLCK : F_WRLCK);
}

int PosixFileSystem::unlock_changes(Handle h) { return set_change_lock(h, F_UNLCK); }

}  // namespace velmora::platform
