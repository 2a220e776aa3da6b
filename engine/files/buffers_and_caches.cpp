#include <algorithm>
#include <cstring>

#include "engine/files/change_guard.h"
#include "engine/files/fcb_fields.h"
#include "engine/files/file_engine.h"
#include "engine/frame/conversion_matrix.h"

namespace velmora::files {

namespace err = frame::error;

namespace {

double amount_of(frame::Runtime& rt, frame::SymbolId amount) {
    return amount == frame::kNoSymbol ? 1.0 : frame::value_as_real(rt, amount);
}

// The 16 bytes of a buffer or cache descriptor: capacity, block, first, last.
void describe(std::uint8_t* d, const SlotBlock* b) {
    frame::put32(d, b ? b->capacity() : 0);
    frame::put32(d + 4, b && b->active() ? 1 : 0);
    frame::put32(d + 8, b ? b->first() : 0);
    frame::put32(d + 12, b ? b->last() : 0);
}

}  // namespace

FileEngine::FileEngine(frame::Runtime& rt) : rt_(rt), io_(rt) {
    rt_.memory.set_failure_handler([this](std::size_t wanted) { return release_memory(wanted); });
}

void FileEngine::sync_buffer_descriptors(RecordFile& f) {
    describe(f.fcb + fcb::kRecordBuffer, f.buffer.get());
    describe(f.fcb + fcb::kRecordCache, f.cache.get());
}

void FileEngine::release_buffers(RecordFile& f) {
    f.buffer.reset();
    f.cache.reset();
    f.read_ahead.release();
    f.whole_file.release();
    for (auto& k : f.keys)
        if (k.file) k.file->release_cache();
    sync_buffer_descriptors(f);
}

void FileEngine::BUFFER(frame::SymbolId file, frame::SymbolId amount) { buffer_records(file, amount_of(rt_, amount)); }

void FileEngine::CACHE(frame::SymbolId file_or_key, frame::SymbolId amount) {
    cache_records(file_or_key, amount_of(rt_, amount));
}

void FileEngine::buffer_records(frame::SymbolId file, double amount) {
    rt_.error_code = 0;
    RecordFile& f = record_file(file, "ERROR IN BUFFER");
    if (!(amount > 0)) return;
    ensure_open(f, operation::kBuffer, "ERROR IN BUFFER");
    Fcb c{f.fcb};
    if (c.record_count() == 0) return;
    f.buffer.reset();
    const std::uint32_t n = records_for_amount(amount, rt_.memory.sizing_free(), c.record_length(), c.record_count());
    if (n > 0) {
        f.buffer = std::make_unique<SlotBlock>(rt_.movable, c.record_length());
        // A buffer that does not fit is no buffer; nothing is reported.
        if (!f.buffer->reserve(n)) f.buffer.reset();
    }
    sync_buffer_descriptors(f);
}

void FileEngine::cache_records(frame::SymbolId file_or_key, double amount) {
    rt_.error_code = 0;
    const Target t = target(file_or_key, "ERROR IN CACHE", true);
    RecordFile& f = *t.file;
    ensure_open(f, operation::kCache, "ERROR IN CACHE");
    if (t.key >= 0) {
        KeyState& k = f.keys[static_cast<std::size_t>(t.key)];
        if (!k.file || !k.file->is_open()) return;
        const std::uint32_t nodes = nodes_for_amount(amount, rt_.memory.sizing_free(), k.file->header().nodes);
        k.file->cache_nodes(nodes);
        return;
    }
    Fcb c{f.fcb};
    f.cache.reset();
    const std::uint32_t n = records_for_amount(amount, rt_.memory.sizing_free(), c.record_length(), c.record_count());
    if (n > 0) {
        f.cache = std::make_unique<SlotBlock>(rt_.movable, c.record_length());
        if (!f.cache->reserve(n)) {
            f.cache.reset();
            rt_.fatal(err::kInsufficientMemory, "ERROR IN CACHE");
        }
        const std::uint16_t length = c.record_length();
        f.cache->load(1, n, [&](std::uint32_t first, std::uint32_t count, std::uint8_t* out) {
            const std::size_t want = std::size_t{count} * length;
            if (io_.read_at(f.handle, slot_offset(f, first), out, want, f.path) < want)
                rt_.fatal(err::kInvalidDataFile, f.path);
            return 0;
        });
    }
    sync_buffer_descriptors(f);
}

void FileEngine::FLUSH(frame::SymbolId file_or_key) {
    rt_.error_code = 0;
    const Target t = target(file_or_key, "ERROR IN FLUSH", true);
    RecordFile& f = *t.file;
    // Whatever it releases, FLUSH brings the key files to disk.
    if (t.key >= 0) {
        KeyState& k = f.keys[static_cast<std::size_t>(t.key)];
        if (k.file) {
            k.file->release_cache();
            k.file->make_durable();
        }
        return;
    }
    if (!is_open(f)) return;
    {
        const ChangeGuard guard(io_.fs(), f.handle);
        for (auto& k : f.keys)
            if (k.file) k.file->make_durable();
    }
    if (f.buffer) f.buffer.reset();
    else f.cache.reset();
    sync_buffer_descriptors(f);
}

void FileEngine::set_flush_after_change(frame::SymbolId file, bool flush) {
    RecordFile& f = record_file(file, "ERROR IN SET");
    Fcb c{f.fcb};
    if (flush) c.set_flags(position::kFlushAfterChange);
    else c.clear_flags(position::kFlushAfterChange);
    for (auto& k : f.keys)
        if (k.file) k.file->set_flush(flush);
}

const std::uint8_t* FileEngine::held_slot(RecordFile& f, std::uint32_t n) {
    if (f.cache && f.cache->holds(n)) return f.cache->slot(n);
    if (!f.buffer) return nullptr;
    if (f.buffer->holds(n)) return f.buffer->slot(n);
    // Refill only for scans in record order.
    Fcb c{f.fcb};
    const std::uint8_t last = c.u8(fcb::kLastOperation);
    if (f.set_key != -1 || (last != operation::kNext && last != operation::kPrevious)) return nullptr;
    const std::uint32_t capacity = f.buffer->capacity();
    const std::uint32_t count = c.record_count();
    std::uint32_t first = n, final = std::min(count, n + capacity - 1);
    if (last == operation::kPrevious) {
        final = n;
        first = n > capacity ? n - capacity + 1 : 1;
    }
    const std::uint16_t length = c.record_length();
    f.buffer->load(first, final, [&](std::uint32_t from, std::uint32_t slots, std::uint8_t* out) {
        const std::size_t want = std::size_t{slots} * length;
        ++f.slot_reads;
        if (io_.read_at(f.handle, slot_offset(f, from), out, want, f.path) < want)
            rt_.fatal(err::kInvalidDataFile, f.path);
        return 0;
    });
    sync_buffer_descriptors(f);
    return f.buffer->slot(n);
}

const std::uint8_t* FileEngine::read_ahead_slot(RecordFile& f, std::uint32_t n) {
    if (const std::uint8_t* held = f.read_ahead.slot(n)) return held;
    if (!automatic_caches || !f.read_ahead.follows(n)) return nullptr;
    Fcb c{f.fcb};
    const std::uint16_t length = c.record_length();
    if (!f.read_ahead.reserve(rt_.memory, length)) return nullptr;
    const std::uint32_t count = std::min(f.read_ahead.capacity(), c.record_count() - n + 1);
    ++f.slot_reads;
    const std::size_t got = io_.read_at(f.handle, slot_offset(f, n), f.read_ahead.window(),
                                        std::size_t{count} * length, f.path);
    f.read_ahead.hold(n, static_cast<std::uint32_t>(got / length));
    return f.read_ahead.slot(n);
}

const std::uint8_t* FileEngine::whole_file_slot(RecordFile& f, std::uint32_t n) {
    if (!automatic_caches || !f.whole_file.note_miss()) return nullptr;
    Fcb c{f.fcb};
    const std::uint16_t length = c.record_length();
    if (!f.whole_file.reserve(rt_.memory, length, c.record_count())) {
        f.whole_file.forget();
        return nullptr;
    }
    ++f.slot_reads;
    const std::size_t got = io_.read_at(f.handle, slot_offset(f, 1), f.whole_file.bytes(),
                                        std::size_t{c.record_count()} * length, f.path);
    f.whole_file.hold(static_cast<std::uint32_t>(got / length));
    return f.whole_file.slot(n);
}

void FileEngine::write_through(RecordFile& f, std::uint32_t n, std::uint32_t offset, const std::uint8_t* bytes,
                               std::uint32_t size) {
    f.read_ahead.write_through(n, offset, bytes, size);
    f.whole_file.write_through(n, offset, bytes, size);
    if (f.buffer) f.buffer->write_through(n, offset, bytes, size);
    if (f.cache) f.cache->write_through(n, offset, bytes, size);
}

bool FileEngine::release_memory(std::size_t wanted) {
    bool released = false;
    auto enough = [&] { return rt_.memory.free_memory() >= wanted; };
    for (auto& [block, f] : files_)
        if (f.buffer && !enough()) f.buffer.reset(), sync_buffer_descriptors(f), released = true;
    for (auto& [block, f] : files_)
        if (f.cache && !enough()) f.cache.reset(), sync_buffer_descriptors(f), released = true;
    for (auto& [block, f] : files_)
        for (auto& k : f.keys)
            if (k.file && k.file->cached_nodes() > 0 && !enough()) k.file->release_cache(), released = true;
    // Last, what the engine keeps on its own.
    for (auto& [block, f] : files_) {
        if (f.read_ahead.active() && !enough()) f.read_ahead.release(), released = true;
        if (f.whole_file.active() && !enough()) f.whole_file.release(), released = true;
        for (auto& k : f.keys)
            if (k.file && k.file->recent_nodes() > 0 && !enough()) k.file->release_recent_nodes(), released = true;
    }
    return released;
}

}  // namespace velmora::files
