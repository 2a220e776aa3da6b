/*
 * Checks a data file and its key file against a declaration through read-only handles, and gathers
 * each finding as a line of text in the report. check_record_file goes from the header to the
 * slots to the deleted chain, and while scanning the slots it sums up the key entries the live
 * records need. check_key then runs KeyCheck's steps in a fixed order: the header step sets the
 * sizes and ranges the walk relies on, and the walk collects what the later steps compare. The two
 * files meet in a pair of EntrySum values, so full entry sets are built only when those differ.
 * Findings that make slot or node positions unusable end the check early; others let it go on.
 */
#include "engine/files/file_check.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <sstream>

#include "engine/files/data_header.h"
#include "engine/files/entry_sum.h"
#include "engine/files/key_node.h"
#include "engine/frame/bytes.h"

namespace velmora::files {

namespace {

using frame::get16;
using frame::get32;

// Borrows both the file system and the handle: whoever opened the handle closes it, and only after
// the last read made through this object.
class Reader {
public:
    Reader(platform::FileSystem& files, platform::Handle h) : files_(files), h_(h) {}
    // Reads size bytes at offset; false on a short read.
    bool at(std::uint64_t offset, void* out, std::size_t size) {
        // A read that succeeds but stops at the end of the file counts as a failure too, so a
        // caller has one result to test.
        std::size_t got = 0;
        if (files_.read_at(h_, offset, out, size, got) != 0) return false;
        return got == size;
    }
    std::uint64_t size() {
        std::uint64_t end = 0;
        files_.size(h_, end);
        return end;
    }

private:
    platform::FileSystem& files_;
    platform::Handle h_;
};

std::string num(std::uint64_t v) { return std::to_string(v); }

// Borrows the report it appends to; check_record_file owns that report and returns it after the
// last check has run.
struct Checker {
    FileCheckReport& report;
    void problem(const std::string& text) { report.problems.push_back(text); }
};

// The expected descriptor area of the declaration, as the data file holds it.
std::vector<std::uint8_t> expected_descriptors(const FileDeclaration& d) {
    // Fields, then keys, then pictures: the order matters, since the result is compared byte for
    // byte with the area behind the header, and its size also gives the data offset the header
    // must state.
    std::vector<std::uint8_t> out;
    for (const auto& f : d.fields) {
        auto b = field_descriptor(f);
        out.insert(out.end(), b.begin(), b.end());
    }
    for (const auto& k : d.keys) {
        auto b = key_descriptor(k);
        out.insert(out.end(), b.begin(), b.end());
    }
    for (const auto& p : d.pictures) {
        auto b = file_picture_descriptor(p);
        out.insert(out.end(), b.begin(), b.end());
    }
    return out;
}

using Entry = std::pair<std::vector<std::uint8_t>, std::uint32_t>;  // value, record

// The checks of one key file against its declaration and the data file's
// live records, each a step of its own; the tree is walked a level at a
// time, a bit per node, without holding it.
class KeyCheck {
public:
    // c_ and r_ reach the same report, one to add a problem and the other to set its fields. All
    // are references, so the caller's objects must outlive the check.
    KeyCheck(Reader& in, const FileDeclaration& decl, Checker& c) : in_(in), decl_(decl), c_(c), r_(c.report) {}

    // The header against the declaration and the file's size; false when
    // the tree cannot be walked.
    bool header(const std::uint8_t* block);
    // Walks the tree level by level: each node's count and links, each
    // inner entry against its child, the leaf entries in order.
    void walk();
    // What the header says of the tree against what the walk found.
    void totals();
    // Nodes outside the tree are emptied ones: zero-filled.
    void unused_nodes();
    // Exactly one entry per live record with a non-blank key; told apart
    // entry by entry only when the sums differ.
    void entries(const EntrySum& expected_sum, const std::function<std::multiset<Entry>()>& expected);
    // Set when a node cannot be read or is met twice. The walk is then incomplete, and check_key
    // leaves out the steps that compare against it.
    bool broken() const { return broken_; }

private:
    // Block 0 holds the header, so node n lies at n times the block size: with 512-byte blocks
    // node 3 starts at byte 1536. Number 0 and numbers above the header's node count fail without
    // a read.
    bool load(std::uint32_t n, std::uint8_t* out) {
        return n >= 1 && n <= kh_.nodes && in_.at(std::uint64_t(n) * kKeyNodeBytes, out, kKeyNodeBytes);
    }
    static std::uint32_t count_of(const std::uint8_t* node) { return node[0]; }
    // A node holds its count in byte 0, the right link at 1, the left link at 5, the parent at 9
    // and its entries from 13. Each entry is a 4-byte number followed by the value. With a 10-byte
    // key es_ is 14, so entry 2 starts at 13 + 28 = 41 and its value at 45. The number in front,
    // read at value - 4, is a record in a leaf and a child node in an inner node.
    const std::uint8_t* value_at(const std::uint8_t* node, std::uint32_t i) const { return node + 13 + i * es_ + 4; }
    void problem(const std::string& text) { c_.problem(text); }
    // One node of the level being walked, at its place in the level; false
    // when the walk cannot go on along the level.
    bool node(const std::vector<std::uint32_t>& level, std::size_t i, std::vector<std::uint32_t>& below);
    void leaf_entries(const std::uint8_t* node, std::uint32_t count);
    void children(std::uint32_t n, const std::uint8_t* node, std::uint32_t count, std::vector<std::uint32_t>& below);

    Reader& in_;
    const FileDeclaration& decl_;
    Checker& c_;
    FileCheckReport& r_;
    KeyHeader kh_{};
    // Taken from the declaration and not from the key file; header must set both before any entry
    // is read.
    std::uint32_t es_ = 0, vlen_ = 0;

    // Indexed by node number, hence one element more than there are nodes; element 0 stays unused.
    std::vector<bool> in_tree_;
    std::uint32_t reached_ = 0, depth_ = 0, last_leaf_ = 0;
    // Kept in the order the walk met them, so that entries can read the leaves again without a
    // second walk.
    std::vector<std::uint32_t> leaves_;
    // Its count also tells leaf_entries whether there is a previous entry to compare with.
    EntrySum found_sum_;
    std::vector<std::uint8_t> previous_;
    std::uint32_t previous_record_ = 0, first_record_ = 0, last_record_ = 0;
    bool in_order_ = true;
    std::uint64_t out_of_order_at_ = 0;
    bool broken_ = false;
};

// Findings are of two sorts here: a wrong entry size, node count or root makes the tree unusable,
// since the walk's offsets and node range rest on them, while differing flags or component counts
// are only noted.
bool KeyCheck::header(const std::uint8_t* block) {
    kh_ = KeyHeader::decode(block);
    r_.key = kh_;
    // Marked while a program changes it (or by one that stopped in the
    // middle): OPEN asks for a rebuild, but the tree itself is judged below.
    r_.key_changing = kh_.changing != 0;
    // Only the first declared key is checked, so the declaration must have at least one.
    const KeyDeclaration& k = decl_.keys.front();
    // The 4 bytes on top of the key length are the record or child number in front of each value.
    es_ = k.length() + 4u;
    vlen_ = es_ - 4;
    bool usable = true;
    if (kh_.entry_size != es_) {
        problem("the key file's entry size is " + num(kh_.entry_size) + ", the key needs " + num(es_));
        usable = false;
    }
    if (kh_.capacity != node_capacity(es_))
        problem("the key file's node capacity is " + num(kh_.capacity) + ", not " + num(node_capacity(es_)));
    // Only these three bits are compared; a difference in any other flag bit goes unreported.
    if ((kh_.flags & 0x70) != (k.flags & 0x70)) problem("the key file's flags differ from the declaration");
    if (kh_.components != k.components.size()) problem("the key file's component count differs from the declaration");
    // One of these blocks is the header: a file of 10 blocks has room for nodes 1 to 9, so a count
    // of 9 passes and 10 is reported. Room to spare is accepted.
    const std::uint64_t file_nodes = in_.size() / kKeyNodeBytes;
    if (in_.size() % kKeyNodeBytes != 0) problem("the key file's size is not a whole number of 512-byte blocks");
    if (kh_.nodes == 0 || kh_.nodes + 1 > file_nodes) {
        problem("the key file's node count " + num(kh_.nodes) + " does not match its size");
        usable = false;
    }
    if (kh_.root == 0 || kh_.root > kh_.nodes) {
        problem("the key file's root node " + num(kh_.root) + " is out of range");
        usable = false;
    }
    // With a capacity of 0 leaf_entries would take no entry at all, so a walk could not tell
    // anything about the leaves.
    return usable && kh_.capacity != 0;
}

// Each level is a list of node numbers from left to right. The nodes append their children to
// below in entry order, so the next level comes out in left-to-right order as well, which is what
// lets node derive the expected sibling links from the list alone.
void KeyCheck::walk() {
    in_tree_.assign(std::size_t{kh_.nodes} + 1, false);
    // Must have the value's full length before the first leaf, since leaf_entries copies into it
    // with memcpy.
    previous_.assign(vlen_, 0);
    std::vector<std::uint32_t> level{kh_.root};
    while (!level.empty() && !broken_) {
        ++depth_;
        // A second stop beside the marks in in_tree_: a header depth of 0, for one, never equals
        // depth_, which is 1 on the first level, so no level would count as the leaves.
        if (depth_ > 64) {
            problem("the key tree is deeper than 64 levels: a cycle");
            break;
        }
        std::vector<std::uint32_t> below;
        // The header's depth decides which level is read as leaves, not anything in the nodes:
        // with a depth of 3 the numbers in the third level's entries are taken as records and no
        // longer as children.
        const bool leaf_level = depth_ == kh_.depth;
        for (std::size_t i = 0; i < level.size(); ++i)
            if (!node(level, i, below)) break;
        if (leaf_level) break;
        level.swap(below);
    }
    // Filled in after a broken walk too, and then counts the nodes met up to that point.
    r_.nodes_in_tree = reached_;
}

// The node is marked, loaded, compared with its neighbours and then handed on as a leaf or an
// inner node. False comes back only together with broken_, which also ends the outer loop in walk.
bool KeyCheck::node(const std::vector<std::uint32_t>& level, std::size_t i, std::vector<std::uint32_t>& below) {
    const std::uint32_t n = level[i];
    std::uint8_t node[kKeyNodeBytes];
    // Reached twice means a cycle or two parents. Going on would add the same entries to the sum
    // again, so the walk ends here.
    if (n >= 1 && n <= kh_.nodes && in_tree_[n]) {
        problem("node " + num(n) + " is reached twice");
        broken_ = true;
        return false;
    }
    // The range test protects the index into in_tree_; a number outside it is refused by load just
    // below.
    if (n >= 1 && n <= kh_.nodes) {
        in_tree_[n] = true;
        ++reached_;
    }
    if (!load(n, node)) {
        problem("node " + num(n) + " cannot be read");
        broken_ = true;
        return false;
    }
    const std::uint32_t cnt = count_of(node);
    if (cnt > kh_.capacity) problem("node " + num(n) + " holds " + num(cnt) + " entries, above the capacity");
    // An empty node is accepted in one case: as the root of a tree whose header counts no entries.
    if (cnt == 0 && !(n == kh_.root && kh_.entries == 0)) problem("node " + num(n) + " is empty");
    // In the level 4, 7, 9 node 7 must link left to 4 and right to 9, while 4 links left to 0 and
    // 9 links right to 0.
    const std::uint32_t want_left = i > 0 ? level[i - 1] : 0;
    const std::uint32_t want_right = i + 1 < level.size() ? level[i + 1] : 0;
    if (get32(node + 5) != want_left)
        problem("node " + num(n) + " links left to " + num(get32(node + 5)) + ", not " + num(want_left));
    if (get32(node + 1) != want_right)
        problem("node " + num(n) + " links right to " + num(get32(node + 1)) + ", not " + num(want_right));
    if (depth_ == kh_.depth) {
        leaves_.push_back(n);
        leaf_entries(node, cnt);
        last_leaf_ = n;
    } else {
        children(n, node, cnt, below);
    }
    // Parent links are otherwise compared in children, from the entry above; the root has no such
    // entry and must hold 0.
    if (n == kh_.root && get32(node + 9) != 0) problem("the root names a parent");
    return true;
}

// Called leaf by leaf from left to right. The previous entry is kept across calls, so the step
// from the last entry of one leaf to the first of the next is tested for order like any other.
void KeyCheck::leaf_entries(const std::uint8_t* node, std::uint32_t count) {
    for (std::uint32_t e = 0; e < std::min<std::uint32_t>(count, kh_.capacity); ++e) {
        const std::uint8_t* v = value_at(node, e);
        const std::uint32_t record = get32(v - 4);
        if (found_sum_.count > 0 && in_order_) {
            const int order = std::memcmp(previous_.data(), v, vlen_);
            // Entries with equal values must have rising record numbers: value A with record 5
            // followed by A with record 3 breaks the order, and so does the same pair twice.
            if (order > 0 || (order == 0 && previous_record_ >= record)) {
                in_order_ = false;
                // Counted from 1: with 6 entries already summed the break is at entry 7. Since
                // in_order_ is now false, a later break does not overwrite this place.
                out_of_order_at_ = found_sum_.count + 1;
            }
        }
        if (found_sum_.count == 0) first_record_ = record;
        last_record_ = record;
        std::memcpy(previous_.data(), v, vlen_);
        previous_record_ = record;
        // Comes last in the loop, because the tests above read the count as the number of entries
        // before this one.
        found_sum_.add(v, vlen_, record);
    }
}

// Reads each child once here, to compare it with the entry that names it; the child's own count
// and sibling links are tested when its level is walked.
void KeyCheck::children(std::uint32_t n, const std::uint8_t* node, std::uint32_t count,
                        std::vector<std::uint32_t>& below) {
    for (std::uint32_t e = 0; e < count; ++e) {
        const std::uint32_t child = get32(value_at(node, e) - 4);
        std::uint8_t cn[kKeyNodeBytes];
        if (!load(child, cn)) {
            problem("node " + num(n) + " names child " + num(child) + ", which cannot be read");
            // Ends this node's entries only. node still returns true, so its siblings on the level
            // are checked before walk sees broken_ and stops.
            broken_ = true;
            return;
        }
        if (get32(cn + 9) != n) problem("node " + num(child) + " names parent " + num(get32(cn + 9)) + ", not " + num(n));
        const std::uint32_t ccnt = count_of(cn);
        // An inner entry repeats the last value of its child: a child holding 10, 20 and 30 needs
        // 30 above it. An empty child has no last entry, and ccnt - 1 would wrap around, hence the
        // test on the count.
        if (ccnt > 0 && std::memcmp(value_at(cn, ccnt - 1), value_at(node, e), vlen_) != 0)
            problem("the entry of node " + num(n) + " for child " + num(child) +
                    " does not carry the child's highest value");
        below.push_back(child);
    }
}

// Makes sense only after a walk that did not break, since the figures gathered by a partial one
// would differ from the header for that reason alone.
void KeyCheck::totals() {
    if (depth_ != kh_.depth) problem("the header says depth " + num(kh_.depth) + ", the tree has " + num(depth_));
    if (last_leaf_ != kh_.last_leaf)
        problem("the header's last leaf is " + num(kh_.last_leaf) + ", the rightmost leaf is " + num(last_leaf_));
    if (found_sum_.count != kh_.entries)
        problem("the header counts " + num(kh_.entries) + " entries, the leaves hold " + num(found_sum_.count));
    if (!in_order_) problem("the leaf entries are out of order at entry " + num(out_of_order_at_));
    // A tree without entries leaves both records at 0, so the header must hold 0 for them as well.
    if (kh_.first_record != first_record_)
        problem("the header's first entry record is " + num(kh_.first_record) + ", not " + num(first_record_));
    if (kh_.last_record != last_record_)
        problem("the header's last entry record is " + num(kh_.last_record) + ", not " + num(last_record_));
}

void KeyCheck::unused_nodes() {
    for (std::uint32_t n = 1; n <= kh_.nodes; ++n) {
        if (in_tree_[n]) continue;
        std::uint8_t node[kKeyNodeBytes];
        if (load(n, node) && std::any_of(node, node + kKeyNodeBytes, [](std::uint8_t b) { return b != 0; })) {
            problem("node " + num(n) + " is outside the tree but not zero-filled");
            // One line is enough however many such nodes there are: the first one ends the scan.
            break;
        }
    }
}

void KeyCheck::entries(const EntrySum& expected_sum, const std::function<std::multiset<Entry>()>& expected) {
    // The usual way out: both sums come from scans that hold no entries, and expected, which reads
    // the data file once more, is not called.
    if (found_sum_ == expected_sum) return;
    // A multiset, so that duplicates count: a pair stored twice in the leaves but needed once is
    // left over once as an extra entry.
    std::multiset<Entry> found;
    std::uint8_t node[kKeyNodeBytes];
    for (const std::uint32_t n : leaves_)
        if (load(n, node))
            for (std::uint32_t e = 0; e < std::min<std::uint32_t>(count_of(node), kh_.capacity); ++e) {
                const std::uint8_t* v = value_at(node, e);
                found.emplace(std::vector<std::uint8_t>(v, v + vlen_), get32(v - 4));
            }
    const std::multiset<Entry> wanted = expected();
    std::vector<Entry> missing, extra;
    // set_difference needs both ranges sorted alike; the multisets order their pairs by value and
    // then by record, so the first missing or extra entry is the one with the lowest value.
    std::set_difference(wanted.begin(), wanted.end(), found.begin(), found.end(), std::back_inserter(missing));
    std::set_difference(found.begin(), found.end(), wanted.begin(), wanted.end(), std::back_inserter(extra));
    // Stays false when the sums agree or the tree could not be walked, so it speaks only of a tree
    // that was read to its end.
    r_.key_mismatch = !missing.empty() || !extra.empty();
    if (!missing.empty())
        problem(num(missing.size()) + " live records have no key entry (the first: record " +
                num(missing.front().second) + ")");
    if (!extra.empty())
        problem(num(extra.size()) + " key entries match no live record (the first names record " +
                num(extra.front().second) + ")");
}

// Runs while the data file's handle is still open, because expected reads through it.
void check_key(platform::FileSystem& files, const FileDeclaration& decl, const std::string& key_path,
               const EntrySum& expected_sum, const std::function<std::multiset<Entry>()>& expected, Checker& c) {
    platform::Handle h = platform::kNoHandle;
    if (files.open(key_path, platform::OpenMode::ReadOnly, h) != 0) {
        c.problem("the key file " + key_path + " is missing or cannot be read (" + files.last_error_text() + ")");
        return;
    }
    c.report.key_present = true;
    Reader in(files, h);
    std::uint8_t block[kKeyNodeBytes];
    if (!in.at(0, block, kKeyFileHeaderBytes)) {
        c.problem("the key file header is short");
    } else if (KeyCheck check(in, decl, c); check.header(block)) {
        check.walk();
        // The header step must have passed and the walk must have ended unbroken before its
        // results are compared.
        if (!check.broken()) {
            check.totals();
            check.unused_nodes();
            check.entries(expected_sum, expected);
        }
    }
    // Every path after a successful open comes through here, with a short header or a broken tree
    // as well.
    files.close(h);
}

}  // namespace

// The key file is looked at only when the data file has the declared layout and room for all its
// slots; on an earlier return key_present stays false without the key file having been tried. The
// encoder must write exactly the first key's length.
FileCheckReport check_record_file(platform::FileSystem& files, const FileDeclaration& decl,
                                  const std::string& data_path, const std::string& key_path,
                                  const KeyEncoder& encode) {
    FileCheckReport report;
    Checker c{report};
    platform::Handle h = platform::kNoHandle;
    if (files.open(data_path, platform::OpenMode::ReadOnly, h) != 0) {
        c.problem("the data file " + data_path + " is missing or cannot be read (" + files.last_error_text() + ")");
        return report;
    }
    Reader in(files, h);
    std::uint8_t head[kHeaderBytes];
    if (!in.at(0, head, kHeaderBytes)) {
        c.problem("the data file header is short");
        files.close(h);
        return report;
    }
    const DataFileHeader header = DataFileHeader::decode(head);
    if (!header.signed_q3()) {
        c.problem("the data file does not begin with the signature Q3");
        files.close(h);
        return report;
    }
    const std::uint16_t record_length = header.record_length;
    const std::uint32_t data_offset = header.data_offset;
    // The header's own counts go into the report before they are tested; live and keyless are
    // counted from the slots instead.
    report.records = header.record_count;
    report.deleted = header.deleted_count;
    report.change_time = header.change_time;
    report.change_date = header.change_date;
    const std::uint32_t last_live = header.last_live, first_live = header.first_live, deleted_head = header.deleted_head;

    const std::vector<std::uint8_t> descriptors = expected_descriptors(decl);
    // Cleared by the two findings that would misplace every slot, the record length and the data
    // offset. The others are noted and the check goes on.
    bool layout_ok = true;
    // Each slot starts with a 5-byte prefix, the status byte and a 4-byte link, so 40 bytes of
    // data need a record length of 45.
    if (record_length != decl.data_length + kRecordPrefixBytes) {
        c.problem("the record length is " + num(record_length) + ", the declaration's is " + num(decl.data_length + 5));
        layout_ok = false;
    }
    if (header.key_count != decl.keys.size())
        c.problem("the header counts " + num(header.key_count) + " keys, the declaration " + num(decl.keys.size()));
    if (header.field_count != decl.fields.size())
        c.problem("the header counts " + num(header.field_count) + " fields, the declaration " + num(decl.fields.size()));
    if (header.picture_count != decl.pictures.size())
        c.problem("the header counts " + num(header.picture_count) + " pictures, the declaration " + num(decl.pictures.size()));
    if (data_offset != kHeaderBytes + descriptors.size()) {
        c.problem("the data offset is " + num(data_offset) + ", the declaration gives " + num(kHeaderBytes + descriptors.size()));
        layout_ok = false;
    }
    if ((header.attributes & 0x2E) != (decl.attributes & 0x2E)) c.problem("the attribute bits differ from the declaration");
    // A short prefix is padded with blanks to three characters before the comparison, so AB
    // matches a header holding AB and a blank.
    if (std::string(reinterpret_cast<const char*>(header.prefixes.data()), 3) != (decl.prefix + "   ").substr(0, 3))
        c.problem("the file prefix differs from the declaration");
    // Sized by the declaration, not by the header, so a wrong data offset does not change which
    // bytes are compared.
    std::vector<std::uint8_t> on_disk(descriptors.size());
    if (!in.at(kHeaderBytes, on_disk.data(), on_disk.size()) || on_disk != descriptors)
        c.problem("the field, key or picture descriptors differ from the declaration");
    if (!layout_ok) {
        files.close(h);
        return report;
    }
    // Widened to 64 bits before the product: 100,000,000 records of 100 bytes need 10,000,000,000
    // bytes, which 32 bits cannot hold. A file longer than needed passes.
    const std::uint64_t needed = data_offset + std::uint64_t(report.records) * record_length;
    if (in.size() < needed) {
        c.problem("the data file is shorter than its " + num(report.records) + " record slots");
        files.close(h);
        return report;
    }

    // Every slot: status, and the key entries the live ones need, read 64 KiB
    // at a time.
    std::vector<bool> deleted(std::size_t{report.records} + 1, false);
    EntrySum expected_sum;
    std::uint32_t first = 0, last = 0, deleted_slots = 0;
    const std::uint32_t vlen = decl.keys.front().length();
    // One buffer for all encoded values, used by the scan and again by expected; its content holds
    // only until the next encode call.
    std::vector<std::uint8_t> value(vlen);
    // Whole slots only: a record length of 100 gives 655 slots a read. A 16-bit length cannot
    // exceed 65535, so at least one slot fits.
    const std::uint32_t per_read = std::max<std::uint32_t>(1, 65536u / record_length);
    std::vector<std::uint8_t> slots(std::size_t{per_read} * record_length);
    // Visits the live slots' key values; false when a slot cannot be read.
    auto each_entry = [&](const std::function<void(std::uint32_t n, const std::uint8_t* slot)>& visit) {
        // Slot numbers start at 1, which leaves 0 free to mean that all were read. Otherwise the
        // result is the first slot of the batch that failed: at 655 a batch, a failure in the
        // second gives 656.
        for (std::uint32_t from = 1; from <= report.records; from += per_read) {
            // The last batch may be shorter: of 1000 records the second one takes 1000 - 656 + 1 =
            // 345.
            const std::uint32_t count = std::min(per_read, report.records - from + 1);
            if (!in.at(data_offset + std::uint64_t(from - 1) * record_length, slots.data(), std::size_t{count} * record_length))
                return from;
            for (std::uint32_t j = 0; j < count; ++j) visit(from + j, slots.data() + std::size_t{j} * record_length);
        }
        return 0u;
    };
    const std::uint32_t unreadable = each_entry([&](std::uint32_t n, const std::uint8_t* slot) {
        // Bit 0x10 marks a deleted slot. It is remembered by number for the chain check below and
        // gets no key entry.
        if (slot[0] & 0x10) {
            deleted[n] = true;
            ++deleted_slots;
            return;
        }
        ++report.live;
        if (!first) first = n;
        last = n;
        // A blank key is no problem in itself: the record is listed as keyless and kept out of the
        // sum, so an entry for it in the key file would show up as an extra one.
        if (encode(slot + kRecordPrefixBytes, value.data()))
            expected_sum.add(value.data(), vlen, n);
        else
            report.keyless.push_back(n);
    });
    // The scan ends at that batch, so first, last and the counts compared below cover the slots
    // before it.
    if (unreadable != 0) c.problem("record slot " + num(unreadable) + " cannot be read");
    if (first != first_live) c.problem("the header's first live record is " + num(first_live) + ", not " + num(first));
    if (last != last_live) c.problem("the header's last live record is " + num(last_live) + ", not " + num(last));

    // The deleted chain: no cycle, every link a deleted slot, the count right.
    std::set<std::uint32_t> chain;
    // The loop has no step of its own: the link read at its end becomes the next n, and 0 ends the
    // chain.
    for (std::uint32_t n = deleted_head; n != 0;) {
        // Has to come before the lookup in deleted, which has elements only up to the record
        // count.
        if (n > report.records) {
            c.problem("the deleted chain links to record " + num(n) + ", beyond the file");
            break;
        }
        if (!deleted[n]) {
            c.problem("the deleted chain links to record " + num(n) + ", which is live");
            break;
        }
        // A chain 5, 3, 5 is caught at the second 5; without this it would be followed forever.
        if (!chain.insert(n).second) {
            c.problem("the deleted chain runs in a cycle at record " + num(n));
            break;
        }
        std::uint8_t prefix[kRecordPrefixBytes];
        if (!in.at(data_offset + std::uint64_t(n - 1) * record_length, prefix, sizeof prefix)) break;
        n = get32(prefix + 1);
    }
    if (chain.size() != report.deleted)
        c.problem("the header counts " + num(report.deleted) + " deleted slots, the chain holds " + num(chain.size()));
    // Tells of deleted slots that the chain does not reach: 4 slots marked and 3 on the chain
    // leave one that cannot be found from the head.
    if (deleted_slots != chain.size())
        c.problem(num(deleted_slots) + " slots are deleted, " + num(chain.size()) + " of them on the chain");

    // A second scan that builds the entries themselves, under the same two conditions as the
    // first, so the set agrees with expected_sum. It reuses the slots and value buffers, and the
    // set takes a copy of each value. It must run before the data file is closed.
    auto expected = [&] {
        std::multiset<Entry> wanted;
        each_entry([&](std::uint32_t n, const std::uint8_t* slot) {
            if ((slot[0] & 0x10) == 0 && encode(slot + kRecordPrefixBytes, value.data())) wanted.emplace(value, n);
        });
        return wanted;
    };
    check_key(files, decl, key_path, expected_sum, expected, c);
    files.close(h);
    return report;
}

}  // namespace velmora::files
