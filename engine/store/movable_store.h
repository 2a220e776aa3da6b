#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/store/memory_manager.h"
#include "platform/file_system.h"

namespace velmora::store {

// Blocks of memory addressed by handles (0 is no block). Offsets and sizes
// are 32-bit; reads and writes outside a block are refused.
class MovableStore {
public:
    using BlockHandle = std::uint32_t;

    explicit MovableStore(MemoryManager& memory) : memory_(memory) {}

    // 0 when the memory is not there (after the failure handler had its say).
    BlockHandle allocate(std::uint32_t size);
    void free(BlockHandle handle);
    bool read(BlockHandle handle, std::uint32_t offset, void* out, std::uint32_t size) const;
    bool write(BlockHandle handle, std::uint32_t offset, const void* in, std::uint32_t size);
    // Fills part of a block directly from an open file at its current position.
    // Returns the DOS error of the read (0) and the bytes read.
    int fill_from_file(BlockHandle handle, std::uint32_t offset, platform::FileSystem& files, platform::Handle file,
                       std::uint32_t size, std::uint32_t& got);
    std::uint32_t size(BlockHandle handle) const;
    // Direct access for the owner of a block; valid until the block is freed.
    std::uint8_t* data(BlockHandle handle);
    std::size_t free_memory() const { return memory_.free_memory(); }
    std::size_t blocks_in_use() const;
    MemoryManager& memory() { return memory_; }

private:
    // A block's zeroed bytes: taken with calloc, whose large blocks come
    // zeroed from the system without a pass over them.
    struct Block {
        struct Free {
            void operator()(std::uint8_t* p) const;
        };
        std::unique_ptr<std::uint8_t[], Free> bytes;
        std::uint32_t size = 0;
        explicit operator bool() const { return bytes != nullptr; }
    };
    bool valid(BlockHandle handle) const { return handle != 0 && handle <= blocks_.size() && blocks_[handle - 1]; }

    MemoryManager& memory_;
    std::vector<Block> blocks_;
    std::vector<BlockHandle> free_handles_;
};

}  // namespace velmora::store
