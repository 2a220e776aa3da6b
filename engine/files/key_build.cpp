#include "engine/files/key_build.h"

#include <cstdio>
#include <cstring>
#include <vector>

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
        if (const int e = files_.create(path_, handle_)) return e;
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
constexpr std::uint32_t kProgressMask = 4096 - 1;  // progress after every 4,096 entries
}  // namespace

KeyBuildResult build_key_file(platform::FileSystem& files, const KeyBuildSource& source, DuplicatesReport& report,
                              std::size_t sort_ceiling) {
    KeyBuildResult result;
    const std::size_t entry_size = source.key_length + 4u;
    KeyHeader header;
    header.flags = source.flags;
    header.capacity = static_cast<std::uint8_t>(499 / entry_size);
    header.components = source.components;
    header.entry_size = static_cast<std::uint16_t>(entry_size);

    platform::Handle key = platform::kNoHandle;
    if ((result.error = files.create(source.key_path, key)) != 0) {
        result.failed_path = source.key_path;
        return result;
    }

    // The file each failing call names.
    const std::string* culprit = &source.data_path;
    KeySort sort(files, source.run_path, entry_size, sort_ceiling);
    const bool index_blanks = (source.flags & 0x40) != 0;
    std::vector<std::uint8_t> entry(entry_size);
    result.error = source.scan([&](std::uint32_t record, bool live, const std::uint8_t* data) {
        if (!live) return 0;
        const bool present = source.encode(data, entry.data() + 4);
        if (!present && !index_blanks) return 0;
        frame::put32(entry.data(), record);
        culprit = &source.run_path;
        const int e = sort.add(entry.data());
        culprit = &source.data_path;
        return e;
    });
    result.spilled = sort.spilled();

    if (!result.error) {
        culprit = &source.run_path;
        result.error = sort.start();
    }
    if (!result.error) {
        const bool check = (source.flags & 0x10) == 0;
        std::vector<std::uint8_t> previous;
        bool have_previous = false, value_reported = false;
        std::uint32_t previous_record = 0;
        std::uint32_t written = 0;
        CompactTreeWriter writer(files, key, header, sort.count());
        culprit = &source.key_path;
        result.error = writer.write([&](const std::uint8_t*& e) {
            if (const int r = sort.next(e)) {
                culprit = &source.run_path;
                return r;
            }
            if (source.progress && (++written & kProgressMask) == 0) source.progress();
            if (e == nullptr || !check) return 0;
            if (have_previous && std::memcmp(previous.data(), e + 4, entry_size - 4) == 0) {
                result.duplicates = true;
                if (const int r = report.duplicate(source.key_path, !value_reported, previous_record, frame::get32(e))) {
                    culprit = &report.path();
                    return r;
                }
                value_reported = true;
            } else {
                value_reported = false;
            }
            previous.assign(e + 4, e + entry_size);
            previous_record = frame::get32(e);
            have_previous = true;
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
