// Random ADD, PUT and DELETE checked after every step against a model of
// the live records, with a walk of the whole key tree from its bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "engine/files/key_value.h"
#include "tests/engine/files/file_fixture.h"

namespace velmora::files {
namespace {

using frame::SymbolId;
using frame::get16;
using frame::get32;
using Entry = std::pair<std::vector<std::uint8_t>, std::uint32_t>;  // value, record

struct Shape {
    const char* name;
    files::FileDeclaration decl;
    int steps;
    int names;  // distinct names drawn, so values repeat
};

// Walks the key file's bytes and checks every invariant of the tree;
// returns the leaf entries in order.
std::vector<Entry> walk_tree(const std::vector<std::uint8_t>& k, std::uint16_t key_length, std::string& why) {
    // Keeps the first reason and returns an empty list. An empty list is also the right answer for
    // an empty tree, so the caller has to look at why before it trusts the entries.
    auto fail = [&](const std::string& s) {
        if (why.empty()) why = s;
        return std::vector<Entry>{};
    };
    if (k.size() < 1024 || k.size() % 512 != 0) return fail("size");
    const std::uint32_t root = get32(&k[0]), entries = get32(&k[4]), nodes = get32(&k[8]), last_leaf = get32(&k[12]);
    const std::uint32_t last_record = get32(&k[16]), first_record = get32(&k[20]);
    const int es = get16(&k[31]), capacity = k[29], depth = get16(&k[33]);
    // An entry is a 4-byte number plus the value, and 499 bytes of a node are left for entries. A
    // 120-byte value makes 124 bytes, hence 4 to a node.
    if (es != key_length + 4 || capacity != 499 / es) return fail("entry size or capacity");
    // Block 0 is the header, so node n lies at 512 * n. The count includes nodes that have been
    // emptied, since the file keeps their blocks.
    if (k.size() != 512u * (nodes + 1)) return fail("node count against the file size");
    auto node = [&](std::uint32_t n) { return &k[512 * n]; };
    auto count = [&](std::uint32_t n) { return static_cast<int>(node(n)[0]); };
    auto entry = [&](std::uint32_t n, int i) { return node(n) + 13 + i * es; };
    // The links at offsets 1, 5 and 9 are right neighbour, left neighbour and parent; the root has
    // none of them.
    if (get32(node(root) + 1) || get32(node(root) + 5) || get32(node(root) + 9)) return fail("root links");

    // Collects every node reached. A second visit shows a node hanging in two places, and whatever
    // is absent at the end must be an emptied node.
    std::set<std::uint32_t> used;
    // One level at a time, left to right, so the neighbour links can be checked across the borders
    // between parents, too.
    std::vector<std::uint32_t> level{root};
    for (int d = 1; d <= depth; ++d) {
        const bool leaf = d == depth;
        for (std::size_t j = 0; j < level.size(); ++j) {
            const std::uint32_t n = level[j];
            if (n < 1 || n > nodes || !used.insert(n).second) return fail("node reused or out of range");
            // Only the root of a tree without entries may be empty, and it is then a leaf as well.
            if (count(n) > capacity || (count(n) == 0 && !(n == root && leaf && entries == 0)))
                return fail("count of node " + std::to_string(n));
            if (get32(node(n) + 5) != (j == 0 ? 0 : level[j - 1])) return fail("left link of " + std::to_string(n));
            if (get32(node(n) + 1) != (j + 1 == level.size() ? 0 : level[j + 1]))
                return fail("right link of " + std::to_string(n));
        }
        if (leaf) break;
        std::vector<std::uint32_t> below;
        for (std::uint32_t n : level)
            for (int i = 0; i < count(n); ++i) {
                const std::uint32_t child = get32(entry(n, i));
                if (child < 1 || child > nodes) return fail("child out of range");
                if (get32(node(child) + 9) != n) return fail("parent of " + std::to_string(child));
                // Has to precede the comparison below, which takes the child's last entry at count
                // - 1.
                if (count(child) == 0) return fail("empty child");
                // A branch entry repeats the highest value of its child. A change to a child's
                // last entry therefore has to be carried up to the parent.
                if (std::memcmp(entry(n, i) + 4, entry(child, count(child) - 1) + 4, key_length) != 0)
                    return fail("highest value of child " + std::to_string(child));
                below.push_back(child);
            }
        level = below;
    }
    if (level.back() != last_leaf) return fail("last leaf");
    std::vector<Entry> out;
    for (std::uint32_t n : level)
        for (int i = 0; i < count(n); ++i)
            out.emplace_back(std::vector<std::uint8_t>(entry(n, i) + 4, entry(n, i) + 4 + key_length),
                             get32(entry(n, i)));
    if (!std::is_sorted(out.begin(), out.end())) return fail("entry order");
    if (out.size() != entries) return fail("entry count");
    if ((out.empty() ? 0 : out.front().second) != first_record) return fail("first entry record");
    if ((out.empty() ? 0 : out.back().second) != last_record) return fail("last entry record");
    static const std::uint8_t kZeros[512] = {};
    for (std::uint32_t n = 1; n <= nodes; ++n)
        if (!used.count(n) && std::memcmp(node(n), kZeros, 512) != 0)
            return fail("emptied node " + std::to_string(n) + " not zero-filled");
    return out;
}

// The parameter is an index into shapes().
class Model : public ::testing::TestWithParam<int> {};

// Low capacities make nodes split and empty after few changes. The last shape's flags leave out
// kDuplicates, so it is the one that also exercises refused changes with certainty.
std::vector<Shape> shapes() {
    using namespace testing;
    return {
        {"long names, capacity 4", make_file("LONG", "LNG", {text("NAME", 120), decimal("N", 3, 0)}, {1}), 2500, 40},
        {"amount and name, capacity 7",
         make_file("MIXED", "MIX", {text("NAME", 60), decimal("AMT", 7, 2)}, {2, 1}), 2000, 12},
        {"the inventory key, capacity 15", household("INVENTOR"), 1500, 30},
        {"unique long names, capacity 4",
         make_file("UNIQ", "UNQ", {text("NAME", 120), decimal("N", 3, 0)}, {1}, key_flag::kUpperCase), 2500, 300},
    };
}

TEST_P(Model, RandomChangesKeepTheTreeAndTheModelInStep) {
    const Shape shape = shapes()[static_cast<std::size_t>(GetParam())];
    testing::Harness h({shape.decl});
    const auto& decl = h.at(0).decl;
    const SymbolId file = h.at(0).file;
    const SymbolId key = h.at(0).key;
    h.fs.skip_flush = true;
    ASSERT_EQ(h.fe.CREATE(file), 0);
    const std::string key_path = h.path(decl.label + ".K01");

    // The model encodes its values from the same key declaration as the engine was given, so the
    // bytes in the tree can be compared directly.
    KeyShape ks;
    ks.flags = decl.keys[0].flags;
    ks.length = decl.keys[0].length();
    for (const auto& c : decl.keys[0].components)
        ks.components.push_back({c.type == field_type::kDecimal ? KeyEncoding::Decimal : KeyEncoding::String, c.offset,
                                 c.length});
    std::uint8_t* record = h.rt.global_table().data_at(h.at(0).record_offset);

    // A fixed seed for each shape, so a failing step number turns up again on the next run.
    std::mt19937 rng(1234u + static_cast<unsigned>(GetParam()));
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    std::map<std::uint32_t, std::vector<std::uint8_t>> live;  // record -> key value
    // The highest record number handed out so far. Deleting does not lower it, so slots -
    // live.size() is the number of dead slots.
    std::uint32_t slots = 0;
    int max_depth = 0;

    auto fill = [&] {
        for (const auto& f : decl.fields) {
            const int field = static_cast<int>(&f - decl.fields.data()) + 1;
            if (f.type == field_type::kDecimal) {
                const int r = pick(7);
                // One draw in seven is zero, the rest are up to 49 either way. Quarters are exact
                // both in binary and in two decimal places: 13 / 4.0 is 3.25, with nothing to
                // round.
                h.set_number(0, field, r == 0 ? 0.0 : (pick(2) ? -1.0 : 1.0) * pick(50) / (f.places ? 4.0 : 1.0));
            } else {
                const int r = pick(shape.names + 2);
                // The two extra draws give an empty text, so some records have blank names. The
                // multiplication scatters neighbouring draws: 1 gives n7 and 14 gives n1, as 98 %
                // 97 is 1.
                std::string v = r >= shape.names ? "" : "n" + std::to_string(r * 7 % 97);
                if (pick(3) == 0) std::transform(v.begin(), v.end(), v.begin(), ::toupper);
                h.set_text(0, field, v);
            }
        }
    };
    // Encodes whatever the record buffer holds at this moment, so it must be called before another
    // statement or fill() replaces the contents.
    auto value_now = [&] {
        std::vector<std::uint8_t> v(ks.length);
        build_key_value(ks, record, decl.data_length, h.rt.national, v.data());
        return v;
    };
    auto blank = [&](const std::vector<std::uint8_t>& v) { return key_value_is_blank(ks, v.data(), h.rt.national); };
    auto model_order = [&] {
        std::vector<Entry> m;
        // A record with a blank value stays live but has no entry in the key, so the tree may be
        // smaller than the model.
        for (const auto& [r, v] : live)
            if (!blank(v)) m.emplace_back(v, r);
        std::sort(m.begin(), m.end());
        return m;
    };
    // Needs at least one live record, because pick(0) would divide by zero. The main loop ensures
    // this by adding while there are fewer than five.
    auto random_live = [&] {
        auto it = live.begin();
        std::advance(it, pick(static_cast<int>(live.size())));
        return it->first;
    };

    for (int step = 0; step < shape.steps; ++step) {
        // Half the draws add and three in ten delete, so the file tends to grow while slots and
        // nodes are still emptied throughout.
        const int op = live.size() < 5 ? 0 : pick(10);
        std::string what;
        if (op < 5) {  // ADD
            fill();
            const bool unique = (decl.keys[0].flags & key_flag::kDuplicates) == 0;
            const auto v = value_now();
            // Blank values never clash, since they are not in the key.
            const bool taken = !blank(v) && std::any_of(live.begin(), live.end(), [&](const auto& e) { return e.second == v; });
            if (unique && taken) {
                ASSERT_EQ(h.fe.ADD(file), 40) << step;
                // The refused change is not entered in the model. If it had left a trace in the
                // tree, the next step that is checked would show it.
                continue;
            }
            ASSERT_EQ(h.fe.ADD(file), 0);
            const auto r = static_cast<std::uint32_t>(h.pointer(file));
            // The number may be one that a deleted record had, but not one still in use.
            ASSERT_FALSE(live.count(r)) << step;
            slots = std::max(slots, r);
            live[r] = value_now();
            what = "ADD " + std::to_string(r);
        } else if (op < 7) {  // PUT
            const std::uint32_t r = random_live();
            ASSERT_EQ(h.fe.GET(file, h.number(static_cast<std::int32_t>(r))), 0);
            // Checks that the record read back still encodes to the value noted when it was last
            // written, before fill() overwrites the buffer.
            ASSERT_EQ(value_now(), live[r]);
            fill();
            const bool unique = (decl.keys[0].flags & key_flag::kDuplicates) == 0;
            const auto v = value_now();
            // A record may keep its own value, so only a value that differs from its old one can
            // clash with another record.
            const bool taken = !blank(v) && v != live[r] &&
                               std::any_of(live.begin(), live.end(), [&](const auto& e) { return e.second == v; });
            if (unique && taken) {
                ASSERT_EQ(h.fe.PUT(file), 40) << step;
                continue;
            }
            ASSERT_EQ(h.fe.PUT(file), 0);
            live[r] = value_now();
            what = "PUT " + std::to_string(r);
        } else if (op < 9) {  // DELETE
            const std::uint32_t r = random_live();
            ASSERT_EQ(h.fe.GET(file, h.number(static_cast<std::int32_t>(r))), 0);
            ASSERT_EQ(h.fe.DELETE(file), 0);
            live.erase(r);
            what = "DELETE " + std::to_string(r);
        } else {  // DELETE while reading in key order, then step on
            // Taken before the deletion, so at + 1 and at - 1 still name the neighbours of the
            // deleted entry afterwards.
            const auto order = model_order();
            if (order.empty()) continue;
            const std::size_t at = static_cast<std::size_t>(pick(static_cast<int>(order.size())));
            const bool forward = pick(2) == 0;
            h.fe.SET(key);
            // Steps from the near end to the entry itself. With five entries and at = 1, that is
            // two calls of NEXT or four of PREVIOUS.
            for (std::size_t i = 0; i <= (forward ? at : order.size() - 1 - at); ++i)
                ASSERT_EQ(forward ? h.fe.NEXT(file) : h.fe.PREVIOUS(file), 0);
            ASSERT_EQ(static_cast<std::uint32_t>(h.pointer(file)), order[at].second) << step;
            ASSERT_EQ(h.fe.DELETE(file), 0);
            live.erase(order[at].second);
            // The position has to survive the loss of its entry: the next step must neither skip
            // the neighbour nor start over. Past either end the result is 33.
            const int rc = forward ? h.fe.NEXT(file) : h.fe.PREVIOUS(file);
            const bool has_neighbour = forward ? at + 1 < order.size() : at > 0;
            if (has_neighbour) {
                ASSERT_EQ(rc, 0) << step;
                EXPECT_EQ(static_cast<std::uint32_t>(h.pointer(file)), order[forward ? at + 1 : at - 1].second)
                    << step;
            } else {
                EXPECT_EQ(rc, 33) << step;
            }
            what = "DELETE in key order " + std::to_string(order[at].second);
        }

        std::string why;
        h.fe.FLUSH(file);  // the key header reaches the file when the change is settled
        const auto key_bytes = testing::file_bytes(key_path);
        const auto tree = walk_tree(key_bytes, ks.length, why);
        // Comes before the comparison, as a failed walk returns no entries and would only show up
        // as a difference from the model.
        ASSERT_EQ(why, "") << "after step " << step << ": " << what;
        ASSERT_EQ(tree, model_order()) << "after step " << step << ": " << what;
        max_depth = std::max(max_depth, static_cast<int>(get16(&key_bytes[33])));

        const auto d = testing::file_bytes(h.path(decl.label + ".DAT"));
        // The data file's header is held against the model as well: slots in use at 5, dead slots
        // at 9, then the highest and the lowest live record at 25 and 29.
        ASSERT_EQ(get32(&d[5]), slots);
        ASSERT_EQ(get32(&d[9]), slots - live.size());
        ASSERT_EQ(get32(&d[25]), live.empty() ? 0 : live.rbegin()->first);
        ASSERT_EQ(get32(&d[29]), live.empty() ? 0 : live.begin()->first);
        if (step % 97 == 0) {  // the whole key order through the statements
            h.fe.SET(key);
            std::vector<std::uint32_t> read;
            while (h.fe.NEXT(file) == 0) read.push_back(static_cast<std::uint32_t>(h.pointer(file)));
            std::vector<std::uint32_t> want;
            for (const auto& e : model_order()) want.push_back(e.second);
            ASSERT_EQ(read, want) << step;
            // The deleted chain holds every dead slot once.
            std::set<std::uint32_t> chain;
            const std::uint32_t base = get32(&d[21]), length = get16(&d[19]);
            // Slot r starts at base + (r - 1) * length with a flag byte, and in a dead slot the
            // next four bytes hold the number of the following one; 0 ends the chain. A loop in
            // the chain fails at the repeated insert instead of running forever.
            for (std::uint32_t r = get32(&d[33]); r != 0; r = get32(&d[base + (r - 1) * length + 1])) {
                ASSERT_TRUE(chain.insert(r).second);
                ASSERT_FALSE(live.count(r));
                ASSERT_TRUE(d[base + (r - 1) * length] & 0x10);
            }
            ASSERT_EQ(chain.size(), slots - live.size());
        }
    }
    // Guards the test itself: a tree that stayed shallow would never have split or emptied a
    // branch below the root. At capacity 15, two levels hold up to 225 entries, so a shape needs
    // enough steps.
    EXPECT_GE(max_depth, 3) << shape.name;
}

// These are the indexes of shapes(); a shape added there runs only once its index is listed here.
INSTANTIATE_TEST_SUITE_P(Shapes, Model, ::testing::Values(0, 1, 2, 3));

}  // namespace
}  // namespace velmora::files
