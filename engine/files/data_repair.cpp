// The data file's header against its slots, and its mending by BUILD: what
// a stop in the middle of a change can leave (rules 11 and 13 of data_file.h).
#include <algorithm>
#include <vector>

#include "engine/files/data_file.h"
#include "engine/files/fcb_fields.h"

namespace velmora::files {

bool DataFile::consistent() {
    Fcb c{fcb_};
    const std::uint32_t count = c.record_count();
    if (io_.size(handle_, path_) < slot_offset(count + 1)) return false;
    const std::uint32_t head = c.u32(fcb::kDeletedHead);
    const std::uint32_t deleted = c.u32(fcb::kDeletedCount);
    if ((head == 0) != (deleted == 0) || deleted > count) return false;
    if (head != 0 && (head > count || (slot_status(head) & slot_bit::kDeleted) == 0)) return false;
    const std::uint32_t first = c.first_live(), last = c.last_live();
    if ((first == 0) != (last == 0) || first > last || last > count) return false;
    if (last == 0) return deleted == count;
    return (slot_status(first) & slot_bit::kDeleted) == 0 && (slot_status(last) & slot_bit::kDeleted) == 0;
}

void DataFile::mend_slot_count() {
    Fcb c{fcb_};
    const std::uint64_t size = io_.size(handle_, path_);
    const std::uint64_t data = c.u32(fcb::kDataOffset);
    const std::uint64_t whole = size > data ? (size - data) / c.record_length() : 0;
    if (whole >= c.record_count()) return;
    // Slots the header counts but the file never got: a change that did not
    // reach the disk. The scan that follows puts the rest in order.
    c.set32(fcb::kRecordCount, static_cast<std::uint32_t>(whole));
    keep_taken();
    read_ahead_.forget();
    whole_file_.forget();
    if (c.last_live() > whole) c.set32(fcb::kLastLive, 0);
    if (c.first_live() > whole) c.set32(fcb::kFirstLive, 0);
    if (c.u32(fcb::kDeletedHead) > whole) c.set32(fcb::kDeletedHead, 0);
    stamp_change();
    write_header();
    sync();
}

void DataFile::mend(const SlotSummary& slots) {
    Fcb c{fcb_};
    const std::uint32_t count = c.record_count();
    auto deleted_link = [&](std::uint32_t n, std::uint32_t& link) {
        const auto at = std::lower_bound(slots.deleted.begin(), slots.deleted.end(), std::make_pair(n, 0u));
        if (at == slots.deleted.end() || at->first != n) return false;
        link = at->second;
        return true;
    };
    // The chain as far as it runs over deleted slots, each met once.
    std::vector<bool> on_chain(static_cast<std::size_t>(count) + 1, false);
    std::vector<std::uint32_t> chain;
    std::uint32_t n = c.u32(fcb::kDeletedHead);
    std::uint32_t link = 0;
    while (n != 0 && n <= count && !on_chain[n] && deleted_link(n, link)) {
        on_chain[n] = true;
        chain.push_back(n);
        n = link;
    }
    const bool chain_whole = n == 0 && chain.size() == slots.deleted.size();
    if (chain_whole && c.u32(fcb::kDeletedCount) == chain.size() && c.first_live() == slots.first_live &&
        c.last_live() == slots.last_live)
        return;

    // The slots no chain reaches follow the chain's sound part.
    std::vector<std::uint32_t> strays;
    for (auto it = slots.deleted.rbegin(); it != slots.deleted.rend(); ++it)
        if (!on_chain[it->first]) strays.push_back(it->first);
    auto set_link = [&](std::uint32_t slot, std::uint32_t to) {
        std::uint8_t bytes[4];
        frame::put32(bytes, to);
        write_slot(slot, 1, bytes, sizeof bytes);
    };
    if (!chain_whole) {
        if (!chain.empty()) set_link(chain.back(), strays.empty() ? 0 : strays.front());
        for (std::size_t i = 0; i < strays.size(); ++i) set_link(strays[i], i + 1 < strays.size() ? strays[i + 1] : 0);
        c.set32(fcb::kDeletedHead, !chain.empty() ? chain.front() : strays.empty() ? 0 : strays.front());
    }
    c.set32(fcb::kDeletedCount, static_cast<std::uint32_t>(slots.deleted.size()));
    c.set32(fcb::kFirstLive, slots.first_live);
    c.set32(fcb::kLastLive, slots.last_live);
    stamp_change();
    write_header();
    sync();
}

}  // namespace velmora::files
