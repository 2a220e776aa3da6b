/*
 * Hands out zero-filled memory blocks by handle and charges their size to the memory manager. A
 * handle is the index in blocks_ plus one, with 0 for failure, and freed handles are used again.
 * Reads, writes and file fills check handle and range before they touch the bytes.
 */
#include "engine/store/movable_store.h"

#include <cstdlib>
#include <cstring>

namespace velmora::store {

// The bytes come from calloc, so they must go back through free, not delete.
void MovableStore::Block::Free::operator()(std::uint8_t* p) const { std::free(p); }

MovableStore::BlockHandle MovableStore::allocate(std::uint32_t size) {
    if (!memory_.charge(size)) return 0;
    Block block;
    // calloc(0) may give nullptr: one byte keeps every block a block.
    block.bytes.reset(static_cast<std::uint8_t*>(std::calloc(size == 0 ? 1 : size, 1)));
    block.size = size;
    if (!block) {
        // The charge came first, so it is given back when calloc fails.
        memory_.release(size);
        return 0;
    }
    if (!free_handles_.empty()) {
        // The handle freed last is given out first; an old copy of it would then reach the new
        // block.
        const BlockHandle h = free_handles_.back();
        free_handles_.pop_back();
        blocks_[h - 1] = std::move(block);
        return h;
    }
    blocks_.push_back(std::move(block));
    return static_cast<BlockHandle>(blocks_.size());
}

void MovableStore::free(BlockHandle handle) {
    if (!valid(handle)) return;
    // The size is read before the block is replaced by an empty one, or the charge would not be
    // returned.
    memory_.release(blocks_[handle - 1].size);
    blocks_[handle - 1] = Block{};
    free_handles_.push_back(handle);
}

bool MovableStore::read(BlockHandle handle, std::uint32_t offset, void* out, std::uint32_t size) const {
    if (!valid(handle)) return false;
    const Block& b = blocks_[handle - 1];
    // Added in 64 bits so that the sum cannot wrap: offset 0xFFFFFFF0 plus size 0x20 would be 0x10
    // in 32 bits and pass.
    if (static_cast<std::uint64_t>(offset) + size > b.size) return false;
    if (size) std::memcpy(out, b.bytes.get() + offset, size);
    return true;
}

bool MovableStore::write(BlockHandle handle, std::uint32_t offset, const void* in, std::uint32_t size) {
    if (!valid(handle)) return false;
    Block& b = blocks_[handle - 1];
    if (static_cast<std::uint64_t>(offset) + size > b.size) return false;
    if (size) std::memcpy(b.bytes.get() + offset, in, size);
    return true;
}

int MovableStore::fill_from_file(BlockHandle handle, std::uint32_t offset, platform::FileSystem& files,
                                 platform::Handle file, std::uint32_t size, std::uint32_t& got) {
    // Set first so that the early returns report nothing read.
    got = 0;
    if (!valid(handle)) return platform::dos::kInvalidHandle;
    Block& b = blocks_[handle - 1];
    if (static_cast<std::uint64_t>(offset) + size > b.size) return platform::dos::kInsufficientMemory;
    std::size_t n = 0;
    const int error = files.read(file, b.bytes.get() + offset, size, n);
    // The count is passed on even when the read reports an error.
    got = static_cast<std::uint32_t>(n);
    return error;
}

// 0 stands for an invalid handle as well as for an empty block.
std::uint32_t MovableStore::size(BlockHandle handle) const { return valid(handle) ? blocks_[handle - 1].size : 0; }

std::uint8_t* MovableStore::data(BlockHandle handle) { return valid(handle) ? blocks_[handle - 1].bytes.get() : nullptr; }

std::size_t MovableStore::blocks_in_use() const {
    std::size_t n = 0;
    // Freed entries stay in blocks_ for reuse, so its size would count too many.
    for (const auto& b : blocks_) n += b ? 1 : 0;
    return n;
}

}  // namespace velmora::store
