// Whether an open key file describes its data file: a key file of another
// data file, or an older copy put back beside a newer data file, is sound as
// a tree and still wrong. OPEN compares the two; what does not agree is
// answered as a key file that must be rebuilt. A file of up to
// whole_key_check_records slots is compared whole (every entry against every
// live record, by two hash sums); a larger one at its ends and at samples
// spread over the tree and over the slots.
//
// The reads here never end the run on a strange node: anything a sound tree
// cannot hold makes the answer "does not describe".
#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/files/compiled_key.h"
#include "engine/files/entry_sum.h"
#include "engine/files/fcb_fields.h"
#include "engine/files/file_engine.h"

namespace velmora::files {

namespace {

constexpr std::size_t kWindowBytes = 64 * 1024;
constexpr std::uint32_t kSampledLeaves = 32;
constexpr std::uint32_t kSampledSlots = 256;
// The newest slots are where a data file grew past an older key file.
constexpr std::uint32_t kNewestSlots = 64;

// A key file's nodes: one at a time, and a window of the nodes that follow
// once reads go from a node to the next (a built tree's leaves lie in order).
class NodeReader {
public:
    NodeReader(FileIo& io, const KeyFile& key)
        : io_(io), key_(key), header_(key.header()), entry_size_(header_.entry_size) {}

    const KeyHeader& header() const { return header_; }
    int entry_size() const { return entry_size_; }

    // Node n; nullptr when out of range, short, or holding more than a node can.
    const KeyNode* node(std::uint32_t n) {
        if (n < 1 || n > header_.nodes) return nullptr;
        if (n < first_ || n >= first_ + held_) {
            const std::uint32_t span = n == last_ + 1 ? static_cast<std::uint32_t>(kWindowBytes / kKeyNodeBytes) : 1;
            const std::uint32_t want = std::min(span, header_.nodes - n + 1);
            window_.resize(want);
            const std::size_t got = io_.read_at(key_.handle(), std::uint64_t{kKeyNodeBytes} * n, window_.data(),
                                                std::size_t{want} * kKeyNodeBytes, key_.path());
            first_ = n;
            held_ = static_cast<std::uint32_t>(got / kKeyNodeBytes);
            if (held_ == 0) return nullptr;
        }
        last_ = n;
        const KeyNode& node = window_[n - first_];
        return node.count() <= header_.capacity ? &node : nullptr;
    }

    // A walk that takes more steps than the tree has nodes goes round.
    bool step(std::uint32_t& steps) const { return ++steps <= header_.nodes + header_.depth + 2; }

    // The leftmost leaf, down the first entry of each level; 0 when the tree cannot lead there.
    std::uint32_t leftmost_leaf() {
        std::uint32_t n = header_.root;
        for (int level = 1; level < header_.depth; ++level) {
            const KeyNode* at = node(n);
            if (at == nullptr || at->count() == 0) return 0;
            n = at->number(0, entry_size_);
        }
        return n;
    }

    // Whether the tree holds the entry (value, record).
    bool contains(const std::uint8_t* value, std::uint32_t record) {
        const std::uint16_t length = static_cast<std::uint16_t>(entry_size_ - 4);
        std::uint32_t n = header_.root, steps = 0;
        for (int level = 1; level < header_.depth;) {
            const KeyNode* at = node(n);
            if (at == nullptr || !step(steps)) return false;
            int i = 0;
            while (i < at->count() && std::memcmp(at->key(i, entry_size_), value, length) < 0) ++i;
            if (i < at->count()) {
                n = at->number(i, entry_size_);
                ++level;
            } else if (at->right() != 0) {
                n = at->right();
            } else {
                return false;
            }
        }
        while (true) {
            const KeyNode* at = node(n);
            if (at == nullptr || !step(steps)) return false;
            for (int i = 0; i < at->count(); ++i) {
                const int order = std::memcmp(at->key(i, entry_size_), value, length);
                const std::uint32_t r = at->number(i, entry_size_);
                if (order > 0 || (order == 0 && r >= record)) return order == 0 && r == record;
            }
            if (at->right() == 0) return false;
            n = at->right();
        }
    }

private:
    FileIo& io_;
    const KeyFile& key_;
    KeyHeader header_;
    int entry_size_;
    std::vector<KeyNode> window_;
    std::uint32_t first_ = 0;
    std::uint32_t held_ = 0;
    std::uint32_t last_ = 0;  // the node asked for last
};

// A data file's slots and one key's values of them.
struct DataSlots {
    DataFile& file;
    std::uint16_t length;  // of a slot
    std::uint32_t count;
    const CompiledKey& encoder;
    bool blanks;  // blank values are indexed
    // The key value of slot data into out; false when it has no entry (a blank value left out).
    bool indexed(const std::uint8_t* slot, std::uint8_t* out) const {
        return encoder.encode(slot + kRecordPrefixBytes, out) || blanks;
    }
};

// One key file against its data file.
class KeyBinding {
public:
    // whole: every entry against every slot; else the ends and samples.
    KeyBinding(FileIo& io, const KeyFile& key, const DataSlots& data, bool whole)
        : whole_(whole), tree_(io, key), h_(tree_.header()), es_(tree_.entry_size()), data_(data),
          value_(static_cast<std::size_t>(es_ - 4)), slot_(data.length) {}

    bool holds() {
        const std::uint32_t count = data_.count;
        if ((h_.entries == 0) != (h_.first_record == 0) || (h_.entries == 0) != (h_.last_record == 0)) return false;
        if (h_.first_record > count || h_.last_record > count) return false;
        return whole_ ? whole() : sampled();
    }

private:
    // The record's own key value into value_; false when the slot is deleted or cannot be read.
    bool record_value(std::uint32_t n, bool& indexed) {
        if (n < 1 || n > data_.count) return false;
        if (data_.file.read_slots(n, 1, slot_.data()) < data_.length)
            return false;
        if (slot_[0] & slot_bit::kDeleted) return false;
        indexed = data_.indexed(slot_.data(), value_.data());
        return true;
    }

    // Every entry of a leaf names a live record and carries its key value, in order.
    bool leaf_matches(const KeyNode& leaf) {
        for (int i = 0; i < leaf.count(); ++i) {
            bool indexed = false;
            if (!record_value(leaf.number(i, es_), indexed) || !indexed) return false;
            if (std::memcmp(value_.data(), leaf.key(i, es_), value_.size()) != 0) return false;
            if (i > 0) {
                const int order = std::memcmp(leaf.key(i - 1, es_), leaf.key(i, es_), value_.size());
                if (order > 0 || (order == 0 && leaf.number(i - 1, es_) >= leaf.number(i, es_))) return false;
            }
        }
        return true;
    }

    // The entries of the leaves, left to right, against those of the live slots.
    bool whole() {
        EntrySum tree_sum;
        std::uint32_t n = tree_.leftmost_leaf(), from = 0, steps = 0, last = 0;
        std::vector<std::uint8_t> previous(value_.size());
        std::uint32_t previous_record = 0;
        while (n != 0) {
            const KeyNode* leaf = tree_.node(n);
            if (leaf == nullptr || !tree_.step(steps) || leaf->left() != from) return false;
            if (leaf->count() == 0 && h_.entries != 0) return false;
            for (int i = 0; i < leaf->count(); ++i) {
                const std::uint8_t* v = leaf->key(i, es_);
                const std::uint32_t r = leaf->number(i, es_);
                if (tree_sum.count == 0) {
                    if (r != h_.first_record) return false;
                } else {
                    const int order = std::memcmp(previous.data(), v, previous.size());
                    if (order > 0 || (order == 0 && previous_record >= r)) return false;
                }
                std::memcpy(previous.data(), v, previous.size());
                previous_record = r;
                tree_sum.add(v, previous.size(), r);
            }
            last = n;
            from = n;
            n = leaf->right();
        }
        if (last != h_.last_leaf || tree_sum.count != h_.entries || previous_record != h_.last_record) return false;

        EntrySum data_sum;
        const std::uint16_t length = data_.length;
        const std::uint32_t per_read = static_cast<std::uint32_t>(std::max<std::size_t>(1, kWindowBytes / length));
        std::vector<std::uint8_t> slots(std::size_t{per_read} * length);
        for (std::uint32_t first = 1; first <= data_.count; first += per_read) {
            const std::uint32_t run = std::min(per_read, data_.count - first + 1);
            const std::size_t want = std::size_t{run} * length;
            if (data_.file.read_slots(first, run, slots.data()) < want) return false;
            for (std::uint32_t j = 0; j < run; ++j) {
                const std::uint8_t* slot = slots.data() + std::size_t{j} * length;
                if ((slot[0] & slot_bit::kDeleted) == 0 && data_.indexed(slot, value_.data()))
                    data_sum.add(value_.data(), value_.size(), first + j);
            }
        }
        return data_sum == tree_sum;
    }

    // The ends, a sample of leaves spread over the tree, and a sample of
    // slots (spread over the file, and the newest) looked up in it.
    bool sampled() {
        if (h_.entries != 0 && !ends_and_leaves_match()) return false;
        auto found = [&](std::uint32_t n) {
            bool indexed = false;
            return !record_value(n, indexed) || !indexed || tree_.contains(value_.data(), n);
        };
        const std::uint32_t count = data_.count;
        for (std::uint32_t s = 0; s < kSampledSlots; ++s)
            if (!found(1 + static_cast<std::uint32_t>(std::uint64_t{count} * s / kSampledSlots))) return false;
        for (std::uint32_t n = count; n > count - std::min(count, kNewestSlots); --n)
            if (!found(n)) return false;
        return true;
    }

    bool ends_and_leaves_match() {
        const KeyNode* first = tree_.node(tree_.leftmost_leaf());
        if (first == nullptr || first->count() == 0 || first->left() != 0 || first->number(0, es_) != h_.first_record ||
            !leaf_matches(*first))
            return false;
        const KeyNode* last = tree_.node(h_.last_leaf);
        if (last == nullptr || last->count() == 0 || last->right() != 0 ||
            last->number(last->count() - 1, es_) != h_.last_record || !leaf_matches(*last))
            return false;
        for (std::uint32_t s = 0; s < kSampledLeaves; ++s) {
            // Down the tree at a fraction of the way across each level.
            double across = (s + 0.5) / kSampledLeaves;
            std::uint32_t n = h_.root;
            for (int level = 1; level < h_.depth; ++level) {
                const KeyNode* at = tree_.node(n);
                if (at == nullptr || at->count() == 0) return false;
                const double place = across * at->count();
                const int i = std::min(at->count() - 1, static_cast<int>(place));
                across = place - i;
                n = at->number(i, es_);
            }
            const KeyNode* leaf = tree_.node(n);
            if (leaf == nullptr || !leaf_matches(*leaf)) return false;
        }
        return true;
    }

    bool whole_;
    NodeReader tree_;
    const KeyHeader& h_;
    int es_;
    const DataSlots& data_;
    std::vector<std::uint8_t> value_;
    std::vector<std::uint8_t> slot_;
};

}  // namespace

bool FileEngine::keys_describe_data(RecordFile& f) {
    for (std::size_t i = 0; i < f.keys.size(); ++i) {
        const KeyState& k = f.keys[i];
        if (k.index || !k.file || !k.file->is_open()) continue;
        if (!key_describes_data(f, static_cast<int>(i))) return false;
    }
    return true;
}

bool FileEngine::key_describes_data(RecordFile& f, int key) {
    Fcb c{f.fcb};
    const KeyState& k = f.keys[static_cast<std::size_t>(key)];
    const std::uint32_t count = c.record_count();
    // Every entry names a live record: never more of them than records.
    if (k.file->header().entries > count - c.u32(fcb::kDeletedCount)) return false;
    const std::uint16_t length = c.record_length();
    const CompiledKey encoder(k.shape, static_cast<std::uint16_t>(length - kRecordPrefixBytes), rt_.national);
    const DataSlots data{f.data, length, count, encoder, (k.shape.flags & key_flag::kIndexBlanks) != 0};
    return KeyBinding(io_, *k.file, data, count <= whole_key_check_records).holds();
}

}  // namespace velmora::files
