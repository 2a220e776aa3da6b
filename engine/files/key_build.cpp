#include "engine/files/key_build.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/files/key_node.h"
#include "engine/files/key_sort.h"
#include "engine/frame/bytes.h"

namespace velmora::files {

int DuplicatesReport::line(const std::string& text) {
    const std::string with_end = text + "\r\n";
    std::size_t written = 0;
    int error = files_.write(handle_, with_end.data(), with_end.size(), written);
    if (!error && written != with_end.size()) error = platform::dos::kDiskFull;
    return error;
}

int DuplicatesReport::duplicate(const std::string& key_path, bool first_of_value, std::uint32_t earlier,
                                std::uint32_t record) {
    bool first_key = false;
    if (!opened_) {
        if (const int e = files_.create_own(path_, handle_)) return e;
        opened_ = true;
        first_key = true;
    }
    char text[64];
    if (key_path != last_key_) {
        // A blank line before every key but the first of the report.
        if (const int e = line(std::string(first_key ? "" : "\r\n") + "The Following record numbers are duplicates for:"))
            return e;
        if (const int e = line(key_path)) return e;
        last_key_ = key_path;
    }
    if (first_of_value) {
        if (const int e = line("")) return e;
        std::snprintf(text, sizeof text, "RECORD NUMBER: %lu", static_cast<unsigned long>(earlier));
        if (const int e = line(text)) return e;
    }
    std::snprintf(text, sizeof text, "RECORD NUMBER: %lu", static_cast<unsigned long>(record));
    return line(text);
}

void DuplicatesReport::close() {
    if (handle_ != platform::kNoHandle) files_.close(handle_);
    handle_ = platform::kNoHandle;
}

namespace {

// Opens the key file to be written anew. An existing file is written over in
// place, which spares the system freeing its blocks and finding new ones for
// the same bytes; its first block is zeroed and synced before any node is
// written, so that until the new header follows the nodes OPEN refuses the
// file, as it refuses a file cut to nothing: a stop part way never leaves
// the old header over new nodes. A missing file is created. existing: the
// size found (0 for a new file).
int open_for_build(platform::FileSystem& files, const std::string& path, platform::Handle& key,
                   std::uint64_t& existing) {
    existing = 0;
    if (files.open_own(path, platform::OpenMode::ReadWriteDenyWrite, key) != 0) return files.create_own(path, key);
    int error = files.size(key, existing);
    if (!error && existing > 0) {
        static constexpr std::uint8_t kVoid[kKeyNodeBytes] = {};
        std::size_t written = 0;
        error = files.write_at(key, 0, kVoid, sizeof kVoid, written);
        if (!error && written != sizeof kVoid) error = platform::dos::kDiskFull;
        if (!error) error = files.flush(key);
    }
    if (error) {
        files.close(key);
        key = platform::kNoHandle;
    }
    return error;
}

}  // namespace

KeyBuildResult build_key_file(platform::FileSystem& files, const KeyBuildSource& source, DuplicatesReport& report,
                              std::size_t sort_ceiling) {
    KeyBuildResult result;
    const std::size_t entry_size = source.key_length + 4u;
    KeyHeader header;
    header.flags = source.flags;
    header.capacity = static_cast<std::uint8_t>(node_capacity(entry_size));
    header.components = source.components;
    header.entry_size = static_cast<std::uint16_t>(entry_size);

    platform::Handle key = platform::kNoHandle;
    std::uint64_t existing = 0;
    if ((result.error = open_for_build(files, source.key_path, key, existing)) != 0) {
        result.failed_path = source.key_path;
        return result;
    }

    // The file each failing call names.
    const std::string* culprit = &source.data_path;
    KeySort sort(files, source.run_path, entry_size, sort_ceiling, source.expected_entries);
    const bool index_blanks = (source.flags & 0x40) != 0;
    result.error = source.scan([&](std::uint32_t record, bool live, const std::uint8_t* data) {
        if (!live) return 0;
        int error = 0;
        std::uint8_t* entry = sort.room(error);
        if (entry == nullptr) {
            culprit = &source.run_path;
            return error;
        }
        if (!source.encode(data, entry + 4) && !index_blanks) return 0;
        frame::put32(entry, record);
        sort.keep();
        return 0;
    });
    result.spilled = sort.spilled();

    if (!result.error) {
        culprit = &source.run_path;
        result.error = sort.start();
    }
    if (!result.error) {
        // What an older, longer file holds past the new one goes.
        const std::uint64_t bytes =
            std::uint64_t{kKeyNodeBytes} * (CompactShape::for_entries(sort.count(), header.capacity).node_count() + 1u);
        culprit = &source.key_path;
        if (existing > bytes) result.error = files.set_size(key, bytes);
    }
    if (!result.error) {
        const bool check = (source.flags & 0x10) == 0;
        std::vector<std::uint8_t> previous(entry_size);
        bool have_previous = false, value_reported = false;
        // Reports each entry of a leaf whose value equals the one before it.
        auto check_duplicates = [&](const std::uint8_t* e, std::uint32_t n) {
            for (std::uint32_t i = 0; i < n; ++i, e += entry_size) {
                const std::uint8_t* before = i > 0 ? e - entry_size : previous.data();
                if ((i > 0 || have_previous) && std::memcmp(before + 4, e + 4, entry_size - 4) == 0) {
                    result.duplicates = true;
                    if (const int r = report.duplicate(source.key_path, !value_reported, frame::get32(before),
                                                       frame::get32(e))) {
                        culprit = &report.path();
                        return r;
                    }
                    value_reported = true;
                } else {
                    value_reported = false;
                }
            }
            std::memcpy(previous.data(), e - entry_size, entry_size);
            have_previous = true;
            return 0;
        };
        CompactTreeWriter writer(files, key, header, sort.count());
        culprit = &source.key_path;
        result.error = writer.write([&](std::uint8_t* out, std::uint32_t n) {
            if (source.progress) source.progress();
            std::size_t taken = 0;
            if (const int r = sort.take(out, n, taken)) {
                culprit = &source.run_path;
                return r;
            }
            if (taken != n) {
                culprit = &source.run_path;
                return platform::dos::kReadFault;
            }
            if (check && n > 0) return check_duplicates(out, n);
            return 0;
        });
        result.header = writer.header();
    }
    if (result.error) result.failed_path = *culprit;
    sort.discard_runs();
    files.close(key);
    return result;
}

}  // namespace velmora::files
