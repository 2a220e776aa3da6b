#include "engine/files/key_file.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "engine/files/control_blocks.h"
#include "engine/frame/error_table.h"

namespace velmora::files {

using frame::get16;
using frame::get32;
using frame::put16;
using frame::put32;

namespace {
constexpr const char* kGetNode = "ERROR IN GETNODE";
constexpr const char* kPutNode = "ERROR IN PUTNODE";
constexpr const char* kAddKey = "ERROR IN ADDKEY ";
}  // namespace

std::array<std::uint8_t, kKeyFileHeaderBytes> KeyHeader::encode() const {
    std::array<std::uint8_t, kKeyFileHeaderBytes> b{};
    put32(b.data() + 0, root);
    put32(b.data() + 4, entries);
    put32(b.data() + 8, nodes);
    put32(b.data() + 12, last_leaf);
    put32(b.data() + 16, last_record);
    put32(b.data() + 20, first_record);
    put32(b.data() + 24, changing);
    b[28] = flags;
    b[29] = capacity;
    b[30] = components;
    put16(b.data() + 31, entry_size);
    put16(b.data() + 33, depth);
    return b;
}

KeyHeader KeyHeader::decode(const std::uint8_t* b) {
    KeyHeader h;
    h.root = get32(b + 0);
    h.entries = get32(b + 4);
    h.nodes = get32(b + 8);
    h.last_leaf = get32(b + 12);
    h.last_record = get32(b + 16);
    h.first_record = get32(b + 20);
    h.changing = get32(b + 24);
    h.flags = b[28];
    h.capacity = b[29];
    h.components = b[30];
    h.entry_size = get16(b + 31);
    h.depth = get16(b + 33);
    return h;
}

KeyHeader KeyHeader::fresh(std::uint8_t flags, std::uint8_t components, std::uint16_t key_length) {
    KeyHeader h;
    h.flags = flags;
    h.components = components;
    h.entry_size = static_cast<std::uint16_t>(key_length + 4);
    h.capacity = static_cast<std::uint8_t>(node_capacity(h.entry_size));
    return h;
}

KeyFile::KeyFile(frame::Runtime& rt, FileIo& io, std::string path, std::uint16_t key_length)
    : rt_(rt), io_(io), path_(std::move(path)), key_length_(key_length), entry_size_(key_length + 4) {}

int KeyFile::create(FileIo& io, const std::string& path, std::uint8_t flags, std::uint8_t components,
                    std::uint16_t key_length) {
    platform::Handle h = platform::kNoHandle;
    if (const int e = io.fs().create_own(path, h)) return e;
    std::vector<std::uint8_t> blocks(2 * kKeyNodeBytes, 0);
    const auto header = KeyHeader::fresh(flags, components, key_length).encode();
    std::memcpy(blocks.data(), header.data(), header.size());
    io.write_at(h, 0, blocks.data(), blocks.size(), path);
    io.flush(h, path);
    io.fs().close(h);
    return 0;
}

int KeyFile::open(bool read_only, std::uint8_t declared_flags) {
    using platform::OpenMode;
    platform::Handle h = platform::kNoHandle;
    const int e = io_.fs().open_own(path_, read_only ? OpenMode::ReadOnlyDenyWrite : OpenMode::ReadWriteDenyWrite, h);
    if (e != 0) {
        if (e != platform::dos::kFileNotFound) return rt_.dos_failure(e);
        rt_.last_dos_error = e;
        return frame::error::kKeyFileMustBeRebuilt;
    }
    handle_ = h;
    read_only_ = read_only;
    changing_ = false;
    insertion_hint_ = 0;
    if (!usable(declared_flags)) {
        close();
        return frame::error::kKeyFileMustBeRebuilt;
    }
    return 0;
}

// Whether the file holds a tree this key can work on. Anything else (cut
// short, a header of another key or of nothing, a file left in the middle of
// a change) is answered with a rebuild: the data file holds every entry.
bool KeyFile::usable(std::uint8_t declared_flags) {
    std::array<std::uint8_t, kKeyFileHeaderBytes> b{};
    if (io_.read_at(handle_, 0, b.data(), b.size(), path_) < b.size()) return false;
    header_ = KeyHeader::decode(b.data());
    constexpr std::uint8_t kCompared = key_flag::kDuplicates | key_flag::kUpperCase | key_flag::kIndexBlanks;
    if (header_.entry_size != key_length_ + 4 || ((header_.flags ^ declared_flags) & kCompared) != 0) return false;
    if (header_.changing != 0) return false;
    const bool sane = header_.capacity >= 2 && header_.capacity <= node_capacity(header_.entry_size) &&
                      header_.depth >= 1 && header_.root >= 1 && header_.root <= header_.nodes &&
                      header_.last_leaf >= 1 && header_.last_leaf <= header_.nodes;
    if (!sane) return false;
    if (io_.size(handle_, path_) < std::uint64_t{kKeyNodeBytes} * (std::uint64_t{header_.nodes} + 1)) return false;
    if (io_.read_at(handle_, std::uint64_t{kKeyNodeBytes} * header_.root, root_.bytes.data(), kKeyNodeBytes, path_) <
        kKeyNodeBytes)
        return false;
    if (root_.count() > header_.capacity || root_.parent() != 0) return false;
    // A lone leaf holds every entry; an upper root leads somewhere.
    return header_.depth == 1 ? static_cast<std::uint32_t>(root_.count()) == header_.entries : root_.count() > 0;
}

void KeyFile::use_recent_nodes(bool on, std::size_t protected_nodes) {
    if (!on) {
        if (recent_) write_back_or_fail();
        recent_.reset();
    } else if (!recent_) {
        recent_ = std::make_unique<NodeCache>(
            rt_.memory,
            [this](std::uint32_t n, const KeyNode& node) {
                io_.write_at(handle_, std::uint64_t{kKeyNodeBytes} * n, node.bytes.data(), kKeyNodeBytes, path_);
            },
            protected_nodes);
    }
}

void KeyFile::set_flush(bool flush) {
    if (flush && !flush_) write_back_or_fail();
    flush_ = flush;
}

int KeyFile::close() {
    if (handle_ == platform::kNoHandle) {
        discard_held();
        return 0;
    }
    // After a fatal error the tree may be half changed: the mark stays, and
    // the next OPEN asks for a rebuild.
    const int settled = changing_ && !rt_.in_error ? settle() : 0;
    discard_held();
    const int e = io_.fs().close(handle_);
    handle_ = platform::kNoHandle;
    changing_ = false;
    return settled != 0 ? settled : e;
}

// --- the changing mark

void KeyFile::begin_change() {
    if (changing_ || !is_open() || read_only_) return;
    header_.changing = kChangingMark;
    write_header();
    if (flush_) io_.flush(handle_, path_);
    changing_ = true;
}

int KeyFile::settle() {
    platform::FileSystem& fs = io_.fs();
    if (const int e = write_back()) return e;
    if (flush_)
        if (const int e = fs.flush(handle_)) return e;
    header_.changing = 0;
    const auto b = header_.encode();
    std::size_t written = 0;
    if (const int e = fs.write_at(handle_, 0, b.data(), b.size(), written)) return e;
    if (written != b.size()) return platform::dos::kDiskFull;
    if (flush_)
        if (const int e = fs.flush(handle_)) return e;
    changing_ = false;
    return 0;
}

void KeyFile::make_durable() {
    if (!changing_ || !is_open()) return;
    if (const int e = settle()) {
        rt_.last_dos_error = e;
        io_.fail(e, path_);
    }
}

void KeyFile::damaged(int code, const std::string& context) {
    // Whatever the tree holds now, the next start rebuilds it.
    if (is_open() && !read_only_) {
        header_.changing = kChangingMark;
        const auto b = header_.encode();
        std::size_t written = 0;
        io_.fs().write_at(handle_, 0, b.data(), b.size(), written);
        changing_ = true;
    }
    rt_.fatal(code, context);
}

// --- node traffic

void KeyFile::check_node_number(std::uint32_t n, const char* context) {
    if (n < 1 || n > header_.nodes) damaged(frame::error::kInvalidKeyFile, context);
}

void KeyFile::read_from_disk(std::uint32_t n, KeyNode& node) {
    if (io_.read_at(handle_, std::uint64_t{kKeyNodeBytes} * n, node.bytes.data(), kKeyNodeBytes, path_) < kKeyNodeBytes)
        damaged(frame::error::kInvalidKeyFile, kGetNode);
}

KeyNode KeyFile::current(std::uint32_t n) {
    if (const KeyNode* held = cache_.find(n)) return *held;
    if (const KeyNode* recent = recent_ ? recent_->peek(n) : nullptr) return *recent;
    KeyNode node;
    read_from_disk(n, node);
    return node;
}

KeyNode KeyFile::read_node(std::uint32_t n, bool inner) { return view_node(n, inner); }

const KeyNode& KeyFile::view_node(std::uint32_t n, bool inner) {
    check_node_number(n, kGetNode);
    if (!is_open()) rt_.fatal(frame::error::kFileNotOpen, path_);
    const KeyNode* node = nullptr;
    if (n == header_.root) {
        node = &root_;
    } else if (const KeyNode* held = cache_.find(n)) {
        node = held;
    } else if (const KeyNode* recent = recent_ ? recent_->find(n, inner) : nullptr) {
        node = recent;
    } else {
        ++node_reads_;
        read_from_disk(n, view_);
        if (recent_) recent_->insert(n, view_, inner);
        node = &view_;
    }
    if (node->count() > header_.capacity) damaged(frame::error::kInvalidKeyFile, kGetNode);
    return *node;
}

bool KeyFile::cache_nodes(std::uint32_t count) {
    release_cache();
    if (count == 0 || header_.depth < 2) return true;
    const std::size_t bytes = std::size_t{count} * 516;
    if (!rt_.memory.charge(bytes)) return false;
    cache_charge_ = bytes;
    cache_.reserve(count, header_.nodes);
    std::vector<std::uint8_t> picked(std::size_t{header_.nodes} + 1, 0);
    // Breadth first from the root: the upper levels first, leaves last.
    std::vector<std::uint32_t> level{header_.root};
    for (std::uint32_t depth = 1; depth < header_.depth && cache_.size() < count; ++depth) {
        std::vector<std::uint32_t> below;
        for (std::uint32_t n : level) {
            const KeyNode node = read_node(n);
            for (int i = 0; i < node.count(); ++i) below.push_back(node.number(i, entry_size_));
        }
        // The first of them that fit, read in order of their place in the file.
        std::vector<std::uint32_t> wanted;
        for (std::uint32_t n : below) {
            if (cache_.size() + wanted.size() >= count) break;
            check_node_number(n, kGetNode);
            if (picked[n]) continue;
            picked[n] = 1;
            wanted.push_back(n);
        }
        std::sort(wanted.begin(), wanted.end());
        hold_nodes(wanted);
        level.swap(below);
    }
    return true;
}

// Reads the nodes (ascending numbers) into the cache, those close together
// with one read of up to 64 KiB; a node the recent nodes hold (perhaps
// changed and not yet written) is taken from there.
void KeyFile::hold_nodes(const std::vector<std::uint32_t>& wanted) {
    constexpr std::uint32_t kSpan = 128;
    std::vector<std::uint8_t> run(std::size_t{kSpan} * kKeyNodeBytes);
    for (std::size_t i = 0; i < wanted.size();) {
        const std::uint32_t from = wanted[i];
        std::size_t j = i;
        while (j + 1 < wanted.size() && wanted[j + 1] - from < kSpan) ++j;
        const std::size_t want = std::size_t{wanted[j] - from + 1} * kKeyNodeBytes;
        const std::size_t got = io_.read_at(handle_, std::uint64_t{kKeyNodeBytes} * from, run.data(), want, path_);
        for (; i <= j; ++i) {
            const std::size_t at = std::size_t{wanted[i] - from} * kKeyNodeBytes;
            KeyNode& node = cache_.add(wanted[i]);
            if (const KeyNode* recent = recent_ ? recent_->peek(wanted[i]) : nullptr) {
                node = *recent;
            } else {
                if (got < at + kKeyNodeBytes) damaged(frame::error::kInvalidKeyFile, kGetNode);
                ++node_reads_;
                std::memcpy(node.bytes.data(), run.data() + at, kKeyNodeBytes);
            }
            if (node.count() > header_.capacity) damaged(frame::error::kInvalidKeyFile, kGetNode);
        }
    }
}

void KeyFile::release_cache() {
    // The changed nodes go back to the file first; after a fatal error the
    // mark stays and the file is rebuilt, so they are dropped.
    if (!cache_changed_.empty() && !rt_.in_error && is_open()) write_back_or_fail();
    cache_.clear();
    cache_changed_.clear();
    rt_.memory.release(cache_charge_);
    cache_charge_ = 0;
}

void KeyFile::release_recent_nodes() {
    if (!recent_) return;
    if (!rt_.in_error && is_open()) write_back_or_fail();
    recent_->clear();
}

void KeyFile::discard_held() {
    cache_.clear();
    cache_changed_.clear();
    rt_.memory.release(cache_charge_);
    cache_charge_ = 0;
    if (recent_) recent_->clear();
}

std::size_t KeyFile::held_changes() const {
    return cache_changed_.size() + (recent_ ? recent_->changed().size() : 0);
}

// Every held copy follows the change; true when one of them keeps it.
bool KeyFile::hold(std::uint32_t n, const KeyNode& node) {
    if (flush_) return false;
    if (KeyNode* held = cache_.find(n)) {
        *held = node;
        cache_changed_.insert(n);
        if (recent_) recent_->update(n, node);
        return true;
    }
    return recent_ && recent_->hold(n, node);
}

bool KeyFile::hold_link(std::uint32_t n) {
    if (flush_) return false;
    if (cache_.find(n) != nullptr) {
        cache_changed_.insert(n);
        return true;
    }
    return recent_ && recent_->mark_changed(n);
}

int KeyFile::write_back() {
    std::vector<std::uint32_t> nodes(cache_changed_.begin(), cache_changed_.end());
    if (recent_) {
        const std::vector<std::uint32_t> more = recent_->changed();
        std::vector<std::uint32_t> both;
        std::set_union(nodes.begin(), nodes.end(), more.begin(), more.end(), std::back_inserter(both));
        nodes.swap(both);
    }
    std::vector<std::uint8_t> run;
    for (std::size_t i = 0; i < nodes.size();) {
        std::size_t j = i + 1;
        while (j < nodes.size() && nodes[j] == nodes[j - 1] + 1) ++j;
        run.resize((j - i) * kKeyNodeBytes);
        for (std::size_t k = i; k < j; ++k) {
            const KeyNode* held = cache_.find(nodes[k]);
            const KeyNode& node = held != nullptr ? *held : *recent_->peek(nodes[k]);
            std::memcpy(run.data() + (k - i) * kKeyNodeBytes, node.bytes.data(), kKeyNodeBytes);
        }
        std::size_t written = 0;
        if (const int e = io_.fs().write_at(handle_, std::uint64_t{kKeyNodeBytes} * nodes[i], run.data(), run.size(),
                                            written))
            return e;
        if (written != run.size()) return platform::dos::kDiskFull;
        i = j;
    }
    cache_changed_.clear();
    if (recent_) recent_->mark_clean();
    return 0;
}

void KeyFile::write_back_or_fail() {
    if (const int e = write_back()) {
        rt_.last_dos_error = e;
        io_.fail(e, path_);
    }
}

void KeyFile::write_node(std::uint32_t n, const KeyNode& node) {
    check_node_number(n, kPutNode);
    if (n == header_.root) root_ = node;
    if (n == watched_) watched_written_ = true;
    if (hold(n, node)) return;
    if (KeyNode* held = cache_.find(n)) *held = node;
    if (recent_) recent_->update(n, node);
    io_.write_at(handle_, std::uint64_t{kKeyNodeBytes} * n, node.bytes.data(), kKeyNodeBytes, path_);
}

void KeyFile::write_link(std::uint32_t n, int link, std::uint32_t value) {
    check_node_number(n, kPutNode);
    if (n == header_.root) put32(root_.bytes.data() + link, value);
    if (KeyNode* held = cache_.find(n)) put32(held->bytes.data() + link, value);
    std::uint8_t b[4];
    put32(b, value);
    if (recent_) recent_->patch(n, link, b, sizeof b);
    if (hold_link(n)) return;
    io_.write_at(handle_, std::uint64_t{kKeyNodeBytes} * n + static_cast<std::uint64_t>(link), b, 4, path_);
}

void KeyFile::write_zeros(std::uint32_t n) { write_node(n, KeyNode{}); }

void KeyFile::write_header() {
    const auto h = header_.encode();
    io_.write_at(handle_, 0, h.data(), h.size(), path_);
}

// While the changing mark is on disk the header's other fields say nothing
// (OPEN answers the mark with a rebuild), so a change leaves the header to
// the settling (CLOSE, FLUSH, the end of the run), which writes it whole.
void KeyFile::flush_after_change() {
    if (!changing_) write_header();
}

int KeyFile::compare(const std::uint8_t* a, const std::uint8_t* b) const { return std::memcmp(a, b, key_length_); }

namespace {
// Entries are in order of value, then record number: the first entry for
// which past(i) holds, by halving.
template <typename Past>
int first_past(int count, Past past) {
    int low = 0, high = count;
    while (low < high) {
        const int mid = (low + high) / 2;
        if (past(mid)) high = mid;
        else low = mid + 1;
    }
    return low;
}
}  // namespace

int KeyFile::first_not_below(const KeyNode& node, const std::uint8_t* value, const std::uint32_t* record) const {
    return first_past(node.count(), [&](int i) {
        const int c = compare(node.key(i, entry_size_), value);
        return c > 0 || (c == 0 && (record == nullptr || node.number(i, entry_size_) >= *record));
    });
}

int KeyFile::first_above(const KeyNode& node, const std::uint8_t* value, std::uint32_t record) const {
    return first_past(node.count(), [&](int i) {
        const int c = compare(node.key(i, entry_size_), value);
        return c > 0 || (c == 0 && node.number(i, entry_size_) > record);
    });
}

int KeyFile::child_index(const KeyNode& parent, std::uint32_t child, int code, const char* context) {
    for (int i = 0; i < parent.count(); ++i)
        if (parent.number(i, entry_size_) == child) return i;
    damaged(code, context);
}

// Every walk visits a node at most once per level; more steps mean the
// links form a loop, which only a damaged file can hold.
void KeyFile::count_step(std::uint32_t& steps) {
    if (++steps > header_.nodes + header_.depth + 2) damaged(frame::error::kInvalidKeyFile, kGetNode);
}

// The neighbour on the same level, whose link back must name this node:
// anything else is a damaged file (and could make a walk go round).
const KeyNode& KeyFile::neighbour(std::uint32_t from, std::uint32_t to, bool right) {
    const KeyNode& node = view_node(to);
    if ((right ? node.left() : node.right()) != from) damaged(frame::error::kInvalidKeyFile, kGetNode);
    return node;
}

std::uint32_t KeyFile::leftmost_leaf() {
    std::uint32_t n = header_.root;
    for (int level = 1; level < header_.depth; ++level) {
        const KeyNode& node = view_node(n);
        if (node.count() == 0) damaged(frame::error::kInvalidKeyFile, kGetNode);
        n = node.number(0, entry_size_);
    }
    return n;
}

// --- search and stepping

bool KeyFile::descend(const std::uint8_t* value, int level, std::uint32_t& n, const KeyNode*& node,
                      std::uint32_t& steps) {
    while (level < header_.depth) {
        count_step(steps);
        const int i = first_not_below(*node, value, nullptr);
        if (i < node->count()) {
            n = node->number(i, entry_size_);
            ++level;
        } else if (node->right() != 0) {
            n = node->right();
        } else {
            return false;
        }
        node = &view_node(n, level < header_.depth);
    }
    return true;
}

KeyPlace KeyFile::search(const std::uint8_t* value, const std::uint32_t* record) {
    if (header_.entries == 0) return {Found::PastEnd, 0, header_.root, 0};
    std::uint32_t n = header_.root;
    const KeyNode* node = &view_node(n);
    std::uint32_t steps = 0;
    if (!descend(value, 1, n, node, steps))
        return {Found::PastEnd, 0, header_.last_leaf, view_node(header_.last_leaf).count()};
    while (true) {
        count_step(steps);
        if (const int i = first_not_below(*node, value, record); i < node->count()) {
            const int c = compare(node->key(i, entry_size_), value);
            const std::uint32_t r = node->number(i, entry_size_);
            const bool exact = c == 0 && (record == nullptr || r == *record);
            return {exact ? Found::Exact : Found::Greater, r, n, i};
        }
        if (node->right() == 0) break;
        const std::uint32_t right = node->right();
        node = &neighbour(n, right, true);
        n = right;
    }
    return {Found::PastEnd, 0, header_.last_leaf, view_node(header_.last_leaf).count()};
}

bool KeyFile::exact_lookup(const std::uint8_t* value) {
    const KeyPlace p = search(value, nullptr);
    if (p.code == Found::Exact) return true;
    insertion_hint_ = p.node;
    return false;
}

KeyPlace KeyFile::first() {
    if (header_.entries == 0) return {Found::PastEnd, 0, header_.root, 0};
    const std::uint32_t n = leftmost_leaf();
    const KeyNode& node = view_node(n);
    if (node.count() == 0) return {Found::PastEnd, 0, n, 0};
    return {Found::Exact, node.number(0, entry_size_), n, 0};
}

KeyPlace KeyFile::last() {
    if (header_.entries == 0) return {Found::PastEnd, 0, header_.root, 0};
    const KeyNode& node = view_node(header_.last_leaf);
    if (node.count() == 0) return {Found::PastEnd, 0, header_.last_leaf, 0};
    return {Found::Exact, node.number(node.count() - 1, entry_size_), header_.last_leaf, node.count() - 1};
}

KeyPlace KeyFile::next(std::uint32_t n, int index) {
    const KeyNode* node = &view_node(n);
    int i = index + 1;
    std::uint32_t steps = 0;
    while (i >= node->count()) {
        count_step(steps);
        if (node->right() == 0) return {Found::PastEnd, 0, n, index};
        const std::uint32_t right = node->right();
        node = &neighbour(n, right, true);
        n = right;
        i = 0;
    }
    return {Found::Exact, node->number(i, entry_size_), n, i};
}

KeyPlace KeyFile::previous(std::uint32_t n, int index) {
    const KeyNode* node = &view_node(n);
    int i = std::min(index, node->count()) - 1;
    std::uint32_t steps = 0;
    while (i < 0) {
        count_step(steps);
        if (node->left() == 0) return {Found::PastEnd, 0, n, index};
        const std::uint32_t left = node->left();
        node = &neighbour(n, left, false);
        n = left;
        i = node->count() - 1;
    }
    return {Found::Exact, node->number(i, entry_size_), n, i};
}

KeyPlace KeyFile::by_ordinal(std::uint32_t k) {
    if (header_.entries == 0 || k == 0) return {Found::PastEnd, 0, header_.root, 0};
    std::uint32_t n = leftmost_leaf();
    std::uint32_t steps = 0;
    while (true) {
        count_step(steps);
        const KeyNode node = read_node(n);
        if (k <= static_cast<std::uint32_t>(node.count())) {
            const int i = static_cast<int>(k) - 1;
            return {Found::Exact, node.number(i, entry_size_), n, i};
        }
        k -= static_cast<std::uint32_t>(node.count());
        if (node.right() == 0) return {Found::PastEnd, 0, n, node.count()};
        neighbour(n, node.right(), true);
        n = node.right();
    }
}

std::uint32_t KeyFile::ordinal_of(std::uint32_t record) {
    if (header_.entries == 0 || record == 0) return 0;
    std::uint32_t n = leftmost_leaf();
    std::uint32_t seen = 0;
    std::uint32_t steps = 0;
    while (n != 0) {
        count_step(steps);
        const KeyNode node = read_node(n);
        for (int i = 0; i < node.count(); ++i) {
            ++seen;
            if (node.number(i, entry_size_) == record) return seen;
        }
        if (node.right() != 0) neighbour(n, node.right(), true);
        n = node.right();
    }
    return 0;
}

bool KeyFile::entry_at(std::uint32_t n, int index, std::uint32_t& record, std::uint8_t* value) {
    if (n < 1 || n > header_.nodes || index < 0) return false;
    const KeyNode& node = view_node(n);
    if (index >= node.count()) return false;
    record = node.number(index, entry_size_);
    if (value != nullptr) std::memcpy(value, node.key(index, entry_size_), key_length_);
    return true;
}

// --- adding

void KeyFile::locate_insert(const std::uint8_t* value, std::uint32_t record, std::uint32_t& n, int& index,
                            bool& append, KeyNode& node) {
    append = false;
    const bool hinted = insertion_hint_ != 0 && insertion_hint_ != header_.root &&
                        insertion_hint_ <= header_.nodes && view_node(insertion_hint_).count() > 0;
    n = hinted ? insertion_hint_ : header_.root;
    const KeyNode* at = &view_node(n);
    std::uint32_t steps = 0;
    if (!descend(value, hinted ? header_.depth : 1, n, at, steps)) {
        append = true;  // above everything
        n = header_.last_leaf;
        node = read_node(n);
        index = node.count();
        return;
    }
    while (true) {
        count_step(steps);
        if (const int i = first_above(*at, value, record); i < at->count()) {
            index = i;
            node = *at;
            return;
        }
        if (at->right() == 0) break;
        n = at->right();
        at = &view_node(n);
    }
    append = true;
    n = header_.last_leaf;
    node = read_node(n);
    index = node.count();
}

void KeyFile::add(const std::uint8_t* value, std::uint32_t record, KeyCursor* cursor) {
    if (!is_open()) rt_.fatal(frame::error::kFileNotOpen, path_);
    watched_ = cursor != nullptr ? cursor->node : 0;
    watched_written_ = false;

    std::uint32_t n = 0;
    int d = 0;
    bool append = false;
    KeyNode leaf;
    locate_insert(value, record, n, d, append, leaf);
    insertion_hint_ = 0;
    if (d == 0 && leaf.left() == 0) header_.first_record = record;
    ++header_.entries;

    Entry& e = added_;  // kept: one allocation per file, not per entry
    e.resize(static_cast<std::size_t>(entry_size_));
    put32(e.data(), record);
    std::memcpy(e.data() + 4, value, key_length_);
    if (append) {
        append_entry(n, e, 1, &leaf);
        header_.last_record = record;
    } else {
        insert_entry(n, d, e, 1, &leaf);
    }
    if (cursor != nullptr && watched_written_) cursor->find_again = true;
    watched_ = 0;
    flush_after_change();
}

void KeyFile::append_entry(std::uint32_t n, const Entry& e, std::uint32_t level, const KeyNode* known) {
    // Each call goes one level up: more levels than the tree has mean the
    // parent links go round.
    if (level > header_.depth) damaged(frame::error::kInvalidKeyFile, kAddKey);
    const bool leaf = level == 1;
    KeyNode node = known != nullptr ? *known : read_node(n);
    const std::uint8_t* value = e.data() + 4;
    if (node.count() < header_.capacity) {
        std::memcpy(node.entry(node.count(), entry_size_), e.data(), e.size());
        node.set_count(node.count() + 1);
        write_node(n, node);
        if (!leaf) set_parent(get32(e.data()), n);
        // Every ancestor's last entry now leads to the new highest value.
        std::uint32_t steps = 0;
        for (std::uint32_t p = node.parent(); p != 0;) {
            count_step(steps);
            KeyNode parent = read_node(p);
            if (parent.count() == 0) damaged(frame::error::kInvalidKeyFile, kAddKey);
            std::memcpy(parent.entry(parent.count() - 1, entry_size_) + 4, value, key_length_);
            write_node(p, parent);
            p = parent.parent();
        }
        return;
    }
    // Full: a new right neighbour with the one entry.
    const std::uint32_t m = ++header_.nodes;
    KeyNode fresh;
    std::memcpy(fresh.entry(0, entry_size_), e.data(), e.size());
    fresh.set_count(1);
    fresh.set_left(n);
    fresh.set_parent(node.parent());
    write_link(n, node_link::kRight, m);
    if (leaf) header_.last_leaf = m;
    if (node.parent() == 0) {
        const std::uint32_t r = ++header_.nodes;
        fresh.set_parent(r);
        write_node(m, fresh);
        if (!leaf) set_parent(get32(e.data()), m);
        write_link(n, node_link::kParent, r);
        grow_root(r, n, node.key(node.count() - 1, entry_size_), m, value);
        return;
    }
    write_node(m, fresh);
    if (!leaf) set_parent(get32(e.data()), m);
    Entry up(static_cast<std::size_t>(entry_size_));
    put32(up.data(), m);
    std::memcpy(up.data() + 4, value, key_length_);
    append_entry(node.parent(), up, level + 1);
}

namespace {
// Puts an entry at index `at`, the ones from there on one place to the right.
void put_at(KeyNode& into, int at, const std::uint8_t* entry, int es) {
    std::memmove(into.entry(at + 1, es), into.entry(at, es), static_cast<std::size_t>((into.count() - at) * es));
    std::memcpy(into.entry(at, es), entry, static_cast<std::size_t>(es));
    into.set_count(into.count() + 1);
}
}  // namespace

void KeyFile::grow_root(std::uint32_t r, std::uint32_t left, const std::uint8_t* left_highest, std::uint32_t right,
                        const std::uint8_t* right_highest) {
    KeyNode root;
    put32(root.entry(0, entry_size_), left);
    std::memcpy(root.entry(0, entry_size_) + 4, left_highest, key_length_);
    put32(root.entry(1, entry_size_), right);
    std::memcpy(root.entry(1, entry_size_) + 4, right_highest, key_length_);
    root.set_count(2);
    header_.root = r;
    write_node(r, root);
    ++header_.depth;
}

void KeyFile::insert_entry(std::uint32_t n, int d, const Entry& e, std::uint32_t level, const KeyNode* known) {
    if (level > header_.depth) damaged(frame::error::kInvalidKeyFile, kAddKey);
    const bool leaf = level == 1;
    KeyNode node = known != nullptr ? *known : read_node(n);
    if (node.count() < header_.capacity) {
        put_at(node, d, e.data(), entry_size_);
        write_node(n, node);
        if (!leaf) set_parent(get32(e.data()), n);
        return;
    }
    if (rotate_left(n, node, d, e, leaf)) return;
    split(n, node, d, e, level);
}

bool KeyFile::rotate_left(std::uint32_t n, KeyNode& node, int d, const Entry& e, bool leaf) {
    const int es = entry_size_;
    const std::uint32_t left_number = node.left();
    if (left_number == 0) return false;
    KeyNode left = read_node(left_number);
    if (left.count() >= header_.capacity) return false;
    if (d == 0) {
        put_at(left, left.count(), e.data(), es);
        write_node(left_number, left);
        if (!leaf) set_parent(get32(e.data()), left_number);
    } else {
        Entry first(node.entry(0, es), node.entry(0, es) + es);
        put_at(left, left.count(), first.data(), es);
        std::memmove(node.entry(0, es), node.entry(1, es), static_cast<std::size_t>((d - 1) * es));
        std::memcpy(node.entry(d - 1, es), e.data(), static_cast<std::size_t>(es));
        write_node(left_number, left);
        write_node(n, node);
        if (!leaf) {
            set_parent(get32(first.data()), left_number);
            set_parent(get32(e.data()), n);
        }
    }
    update_parent_key(left_number, left);
    return true;
}

bool KeyFile::split_leaf(KeyNode& node, KeyNode& fresh, int d, const Entry& e) {
    const int es = entry_size_;
    const int count = node.count();
    const int half = header_.capacity / 2;
    std::memcpy(fresh.entry(0, es), node.entry(0, es), static_cast<std::size_t>(half * es));
    fresh.set_count(half);
    std::memmove(node.entry(0, es), node.entry(half, es), static_cast<std::size_t>((count - half) * es));
    std::memset(node.entry(count - half, es), 0, static_cast<std::size_t>(half * es));
    node.set_count(count - half);
    if (d <= half) {
        put_at(fresh, d, e.data(), es);
        return false;
    }
    put_at(node, d - half, e.data(), es);
    return true;
}

bool KeyFile::split_branch(KeyNode& node, KeyNode& fresh, int d, const Entry& e) {
    const int es = entry_size_;
    fresh.set_count(1);
    if (d == 0) {
        std::memcpy(fresh.entry(0, es), e.data(), static_cast<std::size_t>(es));
        return false;
    }
    std::memcpy(fresh.entry(0, es), node.entry(0, es), static_cast<std::size_t>(es));
    std::memmove(node.entry(0, es), node.entry(1, es), static_cast<std::size_t>((d - 1) * es));
    std::memcpy(node.entry(d - 1, es), e.data(), static_cast<std::size_t>(es));
    return true;
}

void KeyFile::split(std::uint32_t n, KeyNode& node, int d, const Entry& e, std::uint32_t level) {
    const bool leaf = level == 1;
    const int es = entry_size_;
    const std::uint32_t left_number = node.left();
    const std::uint32_t m = ++header_.nodes;
    KeyNode fresh;
    fresh.set_left(node.left());
    fresh.set_right(n);
    fresh.set_parent(node.parent());
    node.set_left(m);
    if (left_number != 0) write_link(left_number, node_link::kRight, m);
    const bool new_in_n = leaf ? split_leaf(node, fresh, d, e) : split_branch(node, fresh, d, e);

    Entry up(static_cast<std::size_t>(es));
    put32(up.data(), m);
    std::memcpy(up.data() + 4, fresh.key(fresh.count() - 1, es), key_length_);
    const std::uint32_t parent = node.parent();
    if (parent == 0) {
        const std::uint32_t r = ++header_.nodes;
        fresh.set_parent(r);
        node.set_parent(r);
        write_node(m, fresh);
        write_node(n, node);
        grow_root(r, m, up.data() + 4, n, node.key(node.count() - 1, es));
    } else {
        write_node(m, fresh);
        write_node(n, node);
    }
    if (!leaf) {
        for (int i = 0; i < fresh.count(); ++i) set_parent(fresh.number(i, es), m);
        if (new_in_n) set_parent(get32(e.data()), n);
    }
    if (parent != 0) {
        const int j = child_index(view_node(parent), n, frame::error::kInvalidKeyFile, kAddKey);
        insert_entry(parent, j, up, level + 1);
    }
}

void KeyFile::update_parent_key(std::uint32_t n, const KeyNode& node) {
    if (node.count() == 0) return;
    Entry highest(node.key(node.count() - 1, entry_size_), node.key(node.count() - 1, entry_size_) + key_length_);
    std::uint32_t child = n;
    std::uint32_t p = node.parent();
    std::uint32_t steps = 0;
    while (p != 0) {
        count_step(steps);
        KeyNode parent = read_node(p);
        const int j = child_index(parent, child, frame::error::kInvalidKeyFile, kAddKey);
        std::memcpy(parent.entry(j, entry_size_) + 4, highest.data(), key_length_);
        write_node(p, parent);
        if (j != parent.count() - 1) break;
        child = p;
        p = parent.parent();
    }
}

// --- deleting

void KeyFile::remove(const std::uint8_t* value, std::uint32_t record, KeyCursor* cursor) {
    if (!is_open()) rt_.fatal(frame::error::kFileNotOpen, path_);
    const KeyPlace f = search(value, &record);
    if (f.code != Found::Exact) damaged(frame::error::kKeyFileMustBeRebuilt, path_);
    const KeyNode leaf = read_node(f.node);
    const int i = f.index;
    const int count = leaf.count();
    --header_.entries;

    const bool was_last = f.node == header_.last_leaf && i == count - 1;
    const bool was_first = leaf.left() == 0 && i == 0;
    if (f.node == header_.last_leaf && count == 1 && leaf.left() != 0) header_.last_leaf = leaf.left();
    if (was_last) {
        std::uint32_t r = 0;
        if (i > 0) r = leaf.number(i - 1, entry_size_);
        else if (leaf.left() != 0) {
            const KeyNode left = read_node(leaf.left());
            if (left.count() > 0) r = left.number(left.count() - 1, entry_size_);
        }
        header_.last_record = r;
        if (cursor != nullptr && r != 0 && cursor->record == r) cursor->at_end = true;
    }
    if (was_first) {
        std::uint32_t r = 0;
        if (i + 1 < count) r = leaf.number(i + 1, entry_size_);
        else if (leaf.right() != 0) {
            const KeyNode right = read_node(leaf.right());
            if (right.count() > 0) r = right.number(0, entry_size_);
        }
        header_.first_record = r;
        if (cursor != nullptr && r != 0 && cursor->record == r) cursor->at_start = true;
    }
    remove_from(f.node, i, 1, cursor);
    if (header_.entries == 0) header_.first_record = header_.last_record = 0;
    flush_after_change();
}

void KeyFile::remove_from(std::uint32_t n, int i, std::uint32_t level, KeyCursor* cursor) {
    if (level > header_.depth) damaged(frame::error::kKeyFileMustBeRebuilt, path_);
    const bool leaf = level == 1;
    KeyNode node = read_node(n);
    const int count = node.count();
    const int es = entry_size_;

    if (count == 1 && n != header_.root) {
        // The node goes: its neighbours meet, then its parent loses its entry.
        const std::uint32_t left = node.left();
        const std::uint32_t right = node.right();
        if (left != 0) write_link(left, node_link::kRight, right);
        if (right != 0) write_link(right, node_link::kLeft, left);
        if (leaf && cursor != nullptr && cursor->node == n) {
            if (right != 0) {
                cursor->node = right;
                cursor->index = 0;
                cursor->next_here = true;
                cursor->moved = true;
            } else if (left != 0) {
                cursor->node = left;
                cursor->index = read_node(left).count() - 1;
                cursor->previous_here = true;
                cursor->moved = true;
            }
        }
        const std::uint32_t parent = node.parent();
        write_zeros(n);
        if (parent == 0) damaged(frame::error::kKeyFileMustBeRebuilt, path_);
        const int j = child_index(view_node(parent), n, frame::error::kKeyFileMustBeRebuilt, path_.c_str());
        remove_from(parent, j, level + 1, cursor);
        return;
    }
    if (count == 1) {  // the root's last entry
        if (!leaf) damaged(frame::error::kKeyFileMustBeRebuilt, path_);
        write_zeros(n);
        header_.first_record = header_.last_record = 0;
        return;
    }
    if (n == header_.root && !leaf && count == 2) {
        // The other child becomes the root, and so on down single-entry roots.
        std::uint32_t other = node.number(1 - i, es);
        write_zeros(n);
        KeyNode top = current(other);
        std::uint32_t steps = 0;
        while (true) {
            count_step(steps);
            top.set_left(0);
            top.set_right(0);
            top.set_parent(0);
            header_.root = other;
            --header_.depth;
            write_node(other, top);
            if (header_.depth < 2 || top.count() != 1) break;
            const std::uint32_t below = top.number(0, es);
            check_node_number(below, kGetNode);
            write_zeros(other);
            top = current(below);
            other = below;
        }
        return;
    }

    std::memmove(node.entry(i, es), node.entry(i + 1, es), static_cast<std::size_t>((count - 1 - i) * es));
    std::memset(node.entry(count - 1, es), 0, static_cast<std::size_t>(es));
    node.set_count(count - 1);
    write_node(n, node);
    if (leaf && cursor != nullptr && cursor->node == n && cursor->index >= i) {
        if (cursor->index == i) {
            if (i > 0) {
                --cursor->index;
                cursor->previous_here = true;
            } else {
                cursor->next_here = true;
            }
        } else {
            --cursor->index;
        }
        cursor->moved = true;
    }
    if (i == count - 1) update_parent_key(n, node);
}

}  // namespace velmora::files
