#pragma once
#include <array>
#include <cstdint>
#include <cstring>

#include "engine/frame/bytes.h"

namespace velmora::files {

inline constexpr std::uint32_t kKeyNodeBytes = 512;
inline constexpr std::uint32_t kNodeHeaderBytes = 13;
inline constexpr std::uint32_t kKeyFileHeaderBytes = 35;
// The bytes of a node that hold entries (the node less its header).
inline constexpr std::uint32_t kUsableNodeBytes = kKeyNodeBytes - kNodeHeaderBytes;
// How many entries of a size a node holds.
constexpr std::uint32_t node_capacity(std::uint32_t entry_size) { return kUsableNodeBytes / entry_size; }

// One 512-byte node: count, right, left and parent links, then the entries
// (a 4-byte record or child number followed by the key value).
struct KeyNode {
    std::array<std::uint8_t, kKeyNodeBytes> bytes{};

    int count() const { return bytes[0]; }
    void set_count(int n) { bytes[0] = static_cast<std::uint8_t>(n); }
    std::uint32_t right() const { return frame::get32(bytes.data() + 1); }
    std::uint32_t left() const { return frame::get32(bytes.data() + 5); }
    std::uint32_t parent() const { return frame::get32(bytes.data() + 9); }
    void set_right(std::uint32_t v) { frame::put32(bytes.data() + 1, v); }
    void set_left(std::uint32_t v) { frame::put32(bytes.data() + 5, v); }
    void set_parent(std::uint32_t v) { frame::put32(bytes.data() + 9, v); }

    std::uint8_t* entry(int i, int entry_size) { return bytes.data() + kNodeHeaderBytes + i * entry_size; }
    const std::uint8_t* entry(int i, int entry_size) const {
        return bytes.data() + kNodeHeaderBytes + i * entry_size;
    }
    std::uint32_t number(int i, int entry_size) const { return frame::get32(entry(i, entry_size)); }
    const std::uint8_t* key(int i, int entry_size) const { return entry(i, entry_size) + 4; }
    void clear() { bytes.fill(0); }
    // Asks the processor for every line of the node at once: a search
    // through a node long out of the caches then waits for one miss, not one
    // per halving.
    void fetch_ahead() const {
        for (std::size_t at = 0; at < kKeyNodeBytes; at += 64) __builtin_prefetch(bytes.data() + at);
    }
};

// Link offsets inside a node, for writing one link of another node.
namespace node_link {
inline constexpr int kRight = 1;
inline constexpr int kLeft = 5;
inline constexpr int kParent = 9;
}  // namespace node_link

// The changing mark of a key file's header.
inline constexpr std::uint32_t kChangingMark = 0x47484356;  // "VCHG"

// Block 0 of a key file.
struct KeyHeader {
    std::uint32_t root = 1;
    std::uint32_t entries = 0;
    std::uint32_t nodes = 1;
    std::uint32_t last_leaf = 1;
    std::uint32_t last_record = 0;
    std::uint32_t first_record = 0;
    // Non-zero while a program changes the tree and the file may lag behind
    // its data file (offset 24, zero in every file closed properly).
    std::uint32_t changing = 0;
    std::uint8_t flags = 0;
    std::uint8_t capacity = 0;
    std::uint8_t components = 0;
    std::uint16_t entry_size = 0;
    std::uint16_t depth = 1;

    std::array<std::uint8_t, kKeyFileHeaderBytes> encode() const;
    static KeyHeader decode(const std::uint8_t* bytes);
    // The header of a new key file for a key of this length.
    static KeyHeader fresh(std::uint8_t flags, std::uint8_t components, std::uint16_t key_length);
};


}  // namespace velmora::files
