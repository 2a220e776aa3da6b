/*
 * Gives record files and their keys memory for buffers and caches, and takes it back when memory
 * runs short. A request clears the error code, resolves its file or key, opens the file and is
 * sized against the memory free at that moment. Flushing goes the other way: key files are brought
 * to disk and the data file lets its memory go. The constructor joins the two directions by making
 * release_memory the runtime's answer to a failed allocation.
 */
#include <algorithm>
#include <cstring>

#include "engine/files/change_guard.h"
#include "engine/files/fcb_fields.h"
#include "engine/files/file_engine.h"
#include "engine/frame/conversion_matrix.h"

namespace velmora::files {

namespace err = frame::error;

namespace {

// An omitted amount counts as 1.0.
double amount_of(frame::Runtime& rt, frame::SymbolId amount) {
    return amount == frame::kNoSymbol ? 1.0 : frame::value_as_real(rt, amount);
}

}  // namespace

FileEngine::FileEngine(frame::Runtime& rt) : rt_(rt), io_(rt) {
    // The handler captures this, so the object must stay at its address for as long as the runtime
    // can call it.
    rt_.memory.set_failure_handler([this](std::size_t wanted) { return release_memory(wanted); });
}

void FileEngine::release_buffers(RecordFile& f) {
    f.data.release_held();
    for (auto& k : f.keys)
        if (k.file) k.file->release_cache();
}

void FileEngine::BUFFER(frame::SymbolId file, frame::SymbolId amount) { buffer_records(file, amount_of(rt_, amount)); }

void FileEngine::CACHE(frame::SymbolId file_or_key, frame::SymbolId amount) {
    cache_records(file_or_key, amount_of(rt_, amount));
}

void FileEngine::buffer_records(frame::SymbolId file, double amount) {
    rt_.error_code = 0;
    RecordFile& f = record_file(file, "ERROR IN BUFFER");
    // The negated test turns away a NaN along with zero and negative amounts, before the file is
    // opened.
    if (!(amount > 0)) return;
    ensure_open(f, operation::kBuffer, "ERROR IN BUFFER");
    Fcb c{f.fcb};
    // With no records the method ends ahead of the release below, so a buffer already held stays.
    if (c.record_count() == 0) return;
    f.data.release_buffer();  // its memory counts as free for the new one
    f.data.reserve_buffer(records_for_amount(amount, rt_.memory.sizing_free(), c.record_length(), c.record_count()));
}

void FileEngine::cache_records(frame::SymbolId file_or_key, double amount) {
    rt_.error_code = 0;
    const Target t = target(file_or_key, "ERROR IN CACHE", true);
    RecordFile& f = *t.file;
    ensure_open(f, operation::kCache, "ERROR IN CACHE");
    // A negative key number means the file itself was named.
    if (t.key >= 0) {
        KeyState& k = f.keys[static_cast<std::size_t>(t.key)];
        if (!k.file || !k.file->is_open()) return;
        const std::uint32_t nodes = nodes_for_amount(amount, rt_.memory.sizing_free(), k.file->header().nodes);
        k.file->cache_nodes(nodes);
        return;
    }
    Fcb c{f.fcb};
    f.data.release_cache();  // its memory counts as free for the new one
    const std::uint32_t n = records_for_amount(amount, rt_.memory.sizing_free(), c.record_length(), c.record_count());
    if (!f.data.load_cache(n)) rt_.fatal(err::kInsufficientMemory, "ERROR IN CACHE");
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
    // A closed file is left closed; FLUSH does not open it.
    if (!is_open(f)) return;
    {
        // The block ends the guard, and with it the settling, after the key files are durable and
        // before the data file's memory is dropped.
        const ChangeGuard guard(f.data, ChangeGuard::Settling);
        for (auto& k : f.keys)
            if (k.file) k.file->make_durable();
    }
    f.data.drop_buffer_or_cache();
}

void FileEngine::set_flush_after_change(frame::SymbolId file, bool flush) {
    RecordFile& f = record_file(file, "ERROR IN SET");
    Fcb c{f.fcb};
    if (flush) c.set_flags(position::kFlushAfterChange);
    else c.clear_flags(position::kFlushAfterChange);
    for (auto& k : f.keys)
        if (k.file) k.file->set_flush(flush);
}

// Free memory is measured again before each release, so the passes stop giving up memory once the
// request fits: with 100 bytes wanted and 40 free, a first buffer of 70 leaves the rest untouched.
// The result says that something was released, not that enough was.
bool FileEngine::release_memory(std::size_t wanted) {
    bool released = false;
    auto enough = [&] { return rt_.memory.free_memory() >= wanted; };
    for (auto& [block, f] : files_)
        if (!enough() && f.data.release_buffer()) released = true;
    for (auto& [block, f] : files_)
        if (!enough() && f.data.release_cache()) released = true;
    // The node count is tested first so that a key with no cached nodes does not count as a
    // release.
    for (auto& [block, f] : files_)
        for (auto& k : f.keys)
            if (k.file && k.file->cached_nodes() > 0 && !enough()) k.file->release_cache(), released = true;
    // Last, what the engine keeps on its own.
    for (auto& [block, f] : files_) {
        if (!enough() && f.data.release_read_ahead()) released = true;
        if (!enough() && f.data.release_whole_file()) released = true;
        for (auto& k : f.keys)
            if (k.file && k.file->recent_nodes() > 0 && !enough()) k.file->release_recent_nodes(), released = true;
    }
    return released;
}

}  // namespace velmora::files
