/*
 * Turns five environment variables into stores of two kinds: plain memory, whose bytes set_up adds
 * up and returns, and directories, where reserve creates a file and stretches it to the wanted
 * size. One random state runs through the whole set_up call, so a later store continues the number
 * sequence of an earlier one. set_up clears its entries without deleting files; shut_down does
 * that from the recorded paths, so it has to run before another set_up.
 */
#include "engine/frame/swap_stores.h"

#include <cctype>
#include <string>

namespace velmora::frame {

namespace {

bool equals_memory(const std::string& s) {
    static const std::string kMemory = "MEMORY";
    if (s.size() != kMemory.size()) return false;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(s[i])) != kMemory[i]) return false;
    return true;
}

}  // namespace

std::optional<SwapStoreSetting> parse_swap_store(const std::string& value) {
    const auto comma = value.find(',');
    if (comma == std::string::npos) return std::nullopt;
    SwapStoreSetting setting;
    std::string dir = value.substr(0, comma).substr(0, 80);
    std::string rest = value.substr(comma + 1);
    const auto comma2 = rest.find(',');
    // The cut at 15 characters keeps the number below 10^15, so the later multiplication by 1024
    // still fits a signed 64-bit size.
    std::string size = rest.substr(0, comma2).substr(0, 15);
    if (comma2 != std::string::npos && comma2 + 1 < rest.size()) setting.letter = rest[comma2 + 1];
    // Reading stops at the first other character: 512K gives 512, and a size that starts with a
    // blank gives 0.
    for (char c : size) {
        if (!std::isdigit(static_cast<unsigned char>(c))) break;
        setting.kilobytes = setting.kilobytes * 10 + static_cast<std::uint64_t>(c - '0');
    }
    setting.memory = equals_memory(dir);
    if (!setting.memory && !dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '/';
    if (!dir.empty() && dir.back() == '\\') dir.back() = '/';
    setting.directory = dir;
    return setting;
}

bool SwapStores::reserve(Store& store, platform::FileSystem& files, std::uint32_t& random) {
    // A name "VM" + number that does not exist there yet.
    std::string path;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        // The state wraps at 32 bits; bits 16 to 30 give a name number from 0 to 32767.
        random = random * 1103515245u + 12345u;
        path = store.setting.directory + "VM" + std::to_string((random >> 16) & 0x7FFF);
        if (!files.exists(path)) break;
        path.clear();
    }
    if (path.empty()) return false;
    platform::Handle h = platform::kNoHandle;
    if (files.create_own(path, h) != 0) return false;
    std::int64_t size = static_cast<std::int64_t>(store.setting.kilobytes) * 1024;
    bool reserved = false;
    // Writing one byte at the last position sets the length. Each failure asks for 10240 bytes
    // less: 25 KB tries 25600, then 15360, and gives up at 5120.
    while (size >= 10'240) {
        std::uint64_t pos = 0;
        std::size_t written = 0;
        const std::uint8_t byte = 0;
        if (files.seek(h, size - 1, platform::SeekFrom::Start, pos) == 0 && files.write(h, &byte, 1, written) == 0 &&
            written == 1) {
            reserved = true;
            break;
        }
        size -= 10'240;
    }
    files.close(h);
    if (!reserved) {
        files.remove(path);
        return false;
    }
    // Recorded only on success, so shut_down finds no path for a store that failed.
    store.path = path;
    store.bytes = static_cast<std::uint64_t>(size);
    return true;
}

std::uint64_t SwapStores::set_up(platform::Environment& env, platform::FileSystem& files, std::uint32_t seed) {
    std::uint64_t memory_bytes = 0;
    std::uint32_t random = seed;
    for (int i = 0; i < 5; ++i) {
        Store& store = stores_[i];
        store = Store{};
        const auto value = env.get("QUEVM" + std::to_string(i));
        if (!value) continue;
        const auto setting = parse_swap_store(*value);
        if (!setting) continue;
        store.setting = *setting;
        if (setting->memory) {
            store.bytes = setting->kilobytes * 1024;
            store.in_use = true;
            memory_bytes += store.bytes;
        } else {
            store.in_use = reserve(store, files, random);
        }
    }
    return memory_bytes;
}

void SwapStores::shut_down(platform::FileSystem& files) {
    for (Store& store : stores_) {
        if (!store.path.empty()) files.remove(store.path);
        store = Store{};
    }
}

}  // namespace velmora::frame
