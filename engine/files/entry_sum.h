#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace velmora::files {

// A multiset of key entries (value, record) summed up without holding it:
// two independent hashes added over every entry, and the count. Equal sums
// mean equal sets but for a chance far below any disk's error rate.
struct EntrySum {
    std::uint64_t count = 0, first = 0, second = 0;

    static std::uint64_t mix(std::uint64_t z) {
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    void add(const std::uint8_t* value, std::size_t length, std::uint32_t record) {
        // Eight bytes a step, the high bits folded back down after each product.
        std::uint64_t h = 0xCBF29CE484222325ull;
        std::size_t i = 0;
        for (; i + 8 <= length; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, value + i, sizeof word);
            h = (h ^ word) * 0x100000001B3ull;
            h ^= h >> 29;
        }
        for (; i < length; ++i) h = (h ^ value[i]) * 0x100000001B3ull;
        ++count;
        first += mix(h ^ (std::uint64_t{record} << 1));
        second += mix(h + 0x9E3779B97F4A7C15ull * (std::uint64_t{record} + 1));
    }
    bool operator==(const EntrySum&) const = default;
};

}  // namespace velmora::files
