/*
 * Exercises the record statements on small files and checks what a program sees (return codes, end
 * flags, pointers, order read) as well as the bytes left on disk. Items creates the ITEMS file
 * anew for each test; its helpers add records, scan to an end and fetch file bytes. The tests use
 * 33 for a statement that has no record to work on and 35 for a GET that finds nothing. Position
 * carries over from one statement to the next, so the order of calls inside a test matters: a scan
 * leaves the file at an end, and a later check often starts from there.
 */
#include <gtest/gtest.h>

#include "engine/frame/date_time.h"
#include "tests/engine/files/file_fixture.h"

namespace velmora::files {
namespace {

using frame::SymbolId;
using testing::Harness;

// ITEMS: NAME text 10, AMT decimal 5.2, NOTE text 4; key on NAME.
files::FileDeclaration items(std::vector<int> key = {1},
                             std::uint8_t flags = key_flag::kDuplicates | key_flag::kUpperCase) {
    // Both flags are on by default: equal names may repeat, and names differing only in case count
    // as equal. Tests that need a key without duplicates pass their own flags.
    return testing::make_file("ITEMS", "ITM",
                              {testing::text("NAME", 10), testing::decimal("AMT", 5, 2), testing::text("NOTE", 4)},
                              std::move(key), flags);
}

class Items : public ::testing::Test {
protected:
    // KeyValues passes another declaration here to get the same helpers over a different key.
    // CREATE also leaves the file open, so tests go straight to ADD.
    explicit Items(files::FileDeclaration decl = items()) : h({std::move(decl)}) {
        EXPECT_EQ(h.fe.CREATE(file()), 0);
    }
    SymbolId file() const { return h.at(0).file; }
    SymbolId key() const { return h.at(0).key; }
    // NOTE is not set, so it keeps whatever the record area holds. A failed assertion returns from
    // this helper only; the calling test goes on.
    void add(const std::string& name, double amount = 1) {
        h.set_text(0, 1, name);
        h.set_number(0, 2, amount);
        ASSERT_EQ(h.fe.ADD(file()), 0) << name;
    }
    std::string name() { return h.get_text(0, 1); }
    // Reads on with NEXT (or PREVIOUS) to the end: the names read.
    std::string scan(bool forward = true) {
        std::string out;
        // The bound stops a position that fails to advance from hanging the test. The read that
        // ends the loop has failed, so the file is left past its last (or before its first)
        // record.
        for (int guard = 0; guard < 1000; ++guard) {
            if ((forward ? h.fe.NEXT(file()) : h.fe.PREVIOUS(file())) != 0) break;
            // A blank name leaves a bare comma: ",,x,a," means two blank names, then x and a.
            out += name() + ",";
        }
        return out;
    }
    // As settled (FLUSH): a change leaves the key header to the settling.
    std::vector<std::uint8_t> key_bytes() {
        h.fe.FLUSH(file());
        return testing::file_bytes(h.path("ITEMS.K01"));
    }
    // There is no FLUSH here, so tests that compare these bytes also require the change to have
    // reached the data file within its own statement.
    std::vector<std::uint8_t> data_bytes() { return testing::file_bytes(h.path("ITEMS.DAT")); }
    Harness h;
};

// With no records both end flags are set at once, in record order and in key order, and a failed
// read must leave them set and the pointer at 0.
TEST_F(Items, EmptyFileIsAtBothEnds) {
    EXPECT_EQ(h.eof(), 1);
    EXPECT_EQ(h.bof(), 1);
    h.fe.SET(file());
    EXPECT_EQ(h.fe.NEXT(file()), 33);
    EXPECT_EQ(h.fe.PREVIOUS(file()), 33);
    h.fe.SET(key());
    EXPECT_EQ(h.fe.NEXT(file()), 33);
    EXPECT_EQ(h.eof(), 1);
    EXPECT_EQ(h.bof(), 1);
    EXPECT_EQ(h.pointer(file()), 0);
}

TEST_F(Items, RecordOrderAroundTheEnds) {
    for (const char* n : {"A", "B", "C"}) add(n);
    h.fe.SET(file());
    ASSERT_EQ(h.fe.NEXT(file()), 0);
    EXPECT_EQ(name(), "A");
    EXPECT_EQ(h.eof(), 0);
    EXPECT_EQ(scan(), "B,C,");
    EXPECT_EQ(h.eof(), 1);
    // One more NEXT fails and keeps the record; PREVIOUS then reads it again.
    EXPECT_EQ(h.fe.NEXT(file()), 33);
    EXPECT_EQ(h.rt.error_code, 33);
    EXPECT_EQ(name(), "C");
    EXPECT_EQ(h.eof(), 1);
    ASSERT_EQ(h.fe.PREVIOUS(file()), 0);
    EXPECT_EQ(name(), "C");
    EXPECT_EQ(scan(false), "B,A,");
    EXPECT_EQ(h.bof(), 1);
    EXPECT_EQ(h.fe.PREVIOUS(file()), 33);
    // The same rule at the front: the failed PREVIOUS stands before A, so NEXT reads A and not B.
    ASSERT_EQ(h.fe.NEXT(file()), 0);
    EXPECT_EQ(name(), "A");

    h.fe.SET(file());
    // Straight after SET no direction is fixed yet: NEXT would begin at the first record, PREVIOUS
    // begins at the last.
    ASSERT_EQ(h.fe.PREVIOUS(file()), 0);
    EXPECT_EQ(name(), "C");
    // SET(file, number): 0 starts at record 1, above the count at the last.
    h.fe.SET(file(), h.number(2));
    EXPECT_EQ(scan(), "B,C,");
    h.fe.SET(file(), h.number(0));
    EXPECT_EQ(h.bof(), 1);
    EXPECT_EQ(scan(), "A,B,C,");
    h.fe.SET(file(), h.number(99));
    EXPECT_EQ(h.eof(), 1);
    EXPECT_EQ(scan(false), "C,B,A,");
}

// F, B and D become records 1, 2 and 3, so key order (B, D, F) differs from record order and a
// mix-up of the two shows. SET by value stands between entries: an exact match is read in both
// directions, as D is, while C gives D going forward and B going back.
TEST_F(Items, KeyOrderSetExactBetweenAndAbove) {
    for (const char* n : {"F", "B", "D"}) add(n);
    h.fe.SET(key());
    EXPECT_EQ(scan(), "B,D,F,");
    EXPECT_EQ(h.eof(), 1);
    h.fe.SET(key());
    EXPECT_EQ(scan(false), "F,D,B,");
    EXPECT_EQ(h.bof(), 1);

    struct Case {
        const char* value;
        const char* next;
        const char* previous;
    } cases[] = {{"D", "D,F,", "D,B,"}, {"C", "D,F,", "B,"}, {"A", "B,D,F,", ""}, {"Z", "", "F,D,B,"}};
    for (const auto& c : cases) {
        h.set_text(0, 1, c.value);
        h.fe.SET(key(), key());
        EXPECT_EQ(scan(), c.next) << c.value;
        // The scan has read other records over NAME, so the search value has to be put back before
        // the second SET.
        h.set_text(0, 1, c.value);
        h.fe.SET(key(), key());
        EXPECT_EQ(scan(false), c.previous) << c.value;
    }
    h.set_text(0, 1, "Z");
    h.fe.SET(key(), key());
    // No entry lies at or above Z, so the end flag is set by SET itself, before any read.
    EXPECT_EQ(h.eof(), 1);
    EXPECT_EQ(h.fe.NEXT(file()), 33);
    // SET(key, ordinal) and SET(file, key) in record order.
    h.fe.SET(key(), h.number(2));
    // The second entry of B, D, F is D, whatever its record number.
    EXPECT_EQ(scan(), "D,F,");
    h.set_text(0, 1, "D");
    h.fe.SET(file(), key());
    EXPECT_EQ(scan(), "D,");  // record order from record 3
}

// A delete leaves the position in the gap, so NEXT reads the follower without skipping or
// repeating one. Going by key, the deletes take C from the middle, then D from the end and A from
// the front, each time with the file positioned on the entry that goes.
TEST_F(Items, DeleteThenNextInBothOrders) {
    for (const char* n : {"A", "B", "C", "D"}) add(n);
    h.fe.SET(file());
    ASSERT_EQ(h.fe.NEXT(file()), 0);
    ASSERT_EQ(h.fe.NEXT(file()), 0);
    ASSERT_EQ(h.fe.DELETE(file()), 0);
    EXPECT_EQ(h.fe.DELETE(file()), 33);  // no current record any more
    EXPECT_EQ(scan(), "C,D,");
    h.fe.SET(file());
    EXPECT_EQ(scan(), "A,C,D,");

    h.fe.SET(key());
    ASSERT_EQ(h.fe.NEXT(file()), 0);
    ASSERT_EQ(h.fe.NEXT(file()), 0);
    EXPECT_EQ(name(), "C");
    ASSERT_EQ(h.fe.DELETE(file()), 0);
    EXPECT_EQ(scan(), "D,");
    h.fe.SET(key());
    ASSERT_EQ(h.fe.NEXT(file()), 0);
    ASSERT_EQ(h.fe.NEXT(file()), 0);
    EXPECT_EQ(name(), "D");
    ASSERT_EQ(h.fe.DELETE(file()), 0);
    // D was the last entry, so the end flag comes with the delete, not with the next failed read.
    EXPECT_EQ(h.eof(), 1);
    EXPECT_EQ(h.fe.NEXT(file()), 33);
    EXPECT_EQ(scan(false), "A,");
    // Deleting the first entry while positioned on it.
    h.fe.SET(key());
    ASSERT_EQ(h.fe.NEXT(file()), 0);
    ASSERT_EQ(h.fe.DELETE(file()), 0);
    EXPECT_EQ(h.fe.NEXT(file()), 33);
    EXPECT_EQ(h.eof(), 1);
    EXPECT_EQ(h.bof(), 1);
    // The file never shrinks.
    EXPECT_EQ(data_bytes().size(), frame::get32(&data_bytes()[21]) + 4u * 23);
}

// Deleted slots form a chain, newest first. Deleting 1 and then 3 gives head 3, which links to 1,
// which links to 0. ADD takes from the head, so X gets slot 3 and Y slot 1; with the chain empty,
// Z is appended as slot 4.
TEST_F(Items, AddReusesTheMostRecentlyDeletedSlot) {
    for (const char* n : {"A", "B", "C"}) add(n);
    for (std::int32_t r : {1, 3}) {
        ASSERT_EQ(h.fe.GET(file(), h.number(r)), 0);
        ASSERT_EQ(h.fe.DELETE(file()), 0);
    }
    auto d = data_bytes();
    const std::uint32_t base = frame::get32(&d[21]);
    EXPECT_EQ(frame::get32(&d[9]), 2u);    // deleted count
    EXPECT_EQ(frame::get32(&d[33]), 3u);   // deleted head: the most recent
    EXPECT_EQ(frame::get32(&d[25]), 2u);   // last live
    EXPECT_EQ(frame::get32(&d[29]), 2u);   // first live
    EXPECT_EQ(d[base + 2 * 23], 0x11);     // status of slot 3
    EXPECT_EQ(frame::get32(&d[base + 2 * 23 + 1]), 1u);  // its link: slot 1
    EXPECT_EQ(frame::get32(&d[base + 1]), 0u);            // the chain ends at slot 1
    add("X");
    EXPECT_EQ(h.pointer(file()), 3);
    add("Y");
    EXPECT_EQ(h.pointer(file()), 1);
    add("Z");
    EXPECT_EQ(h.pointer(file()), 4);
    d = data_bytes();
    EXPECT_EQ(frame::get32(&d[9]), 0u);
    EXPECT_EQ(frame::get32(&d[33]), 0u);
    EXPECT_EQ(frame::get32(&d[5]), 4u);
    EXPECT_EQ(d[base], 0x01);
    h.fe.SET(key());
    EXPECT_EQ(scan(), "B,X,Y,Z,");
}

TEST_F(Items, GetOutsideTheLiveRecordsFindsNothing) {
    for (const char* n : {"A", "B", "C"}) add(n);
    ASSERT_EQ(h.fe.GET(file(), h.number(2)), 0);
    ASSERT_EQ(h.fe.DELETE(file()), 0);
    // Below the range, above it, a deleted slot, and negative. A GET that fails must also drop the
    // current record, or the PUT after it would rewrite the record read earlier.
    for (std::int32_t r : {0, 4, 2, -1}) {
        EXPECT_EQ(h.fe.GET(file(), h.number(r)), 35) << r;
        EXPECT_EQ(h.fe.PUT(file()), 33) << r;
        EXPECT_EQ(h.pointer(file()), 0);
    }
    // By key value: only an exact match counts; by ordinal in a key.
    h.set_text(0, 1, "c");
    ASSERT_EQ(h.fe.GET(file(), key()), 0);
    EXPECT_EQ(h.pointer(file()), 3);
    // The pointer of a key is the ordinal of the entry: with B deleted, C is second in the key
    // though it is record 3.
    EXPECT_EQ(h.pointer(key()), 2);
    h.set_text(0, 1, "BB");
    EXPECT_EQ(h.fe.GET(file(), key()), 35);
    ASSERT_EQ(h.fe.GET(key(), h.number(1)), 0);
    EXPECT_EQ(name(), "A");
    EXPECT_EQ(h.fe.GET(key(), h.number(3)), 35);
}

TEST_F(Items, PutWithoutKeyChangeLeavesTheKeyFileUntouched) {
    for (const char* n : {"A", "B", "C"}) add(n, 5);
    ASSERT_EQ(h.fe.GET(file(), h.number(2)), 0);
    // Taken after GET and with a FLUSH, so that only the PUTs below can make the key file differ.
    const auto keys = key_bytes();
    h.set_number(0, 2, 7.5);
    h.set_text(0, 3, "note");
    ASSERT_EQ(h.fe.PUT(file()), 0);
    EXPECT_EQ(key_bytes(), keys);
    const auto d = data_bytes();
    EXPECT_EQ(d[frame::get32(&d[21]) + 23], 0x05);  // added, then rewritten
    h.set_text(0, 1, "b");  // same key value on a case-insensitive key
    ASSERT_EQ(h.fe.PUT(file()), 0);
    EXPECT_EQ(key_bytes(), keys);
    h.set_text(0, 1, "Z");
    ASSERT_EQ(h.fe.PUT(file()), 0);
    EXPECT_NE(key_bytes(), keys);
    h.fe.SET(key());
    EXPECT_EQ(scan(), "A,C,Z,");
    // The failed NEXT that ended the scan kept the last record, Z, which still has the amount
    // stored two PUTs earlier.
    EXPECT_EQ(h.get_number(0, 2), 7.5);
}

// PUT and DELETE after NEXT find the key entries of the record as NEXT read
// it, whatever became of the slots held in memory in between.
TEST(RecordChanges, StartFromTheRecordAsReadWhateverIsHeldSince) {
    const struct {
        const char* what;
        void (*between)(Harness& h, SymbolId file);
    } cases[] = {
        {"nothing", [](Harness&, SymbolId) {}},
        {"a buffer reserved", [](Harness& h, SymbolId file) { h.fe.buffer_records(file, 8); }},
        {"the file cached", [](Harness& h, SymbolId file) { h.fe.cache_records(file, 1.0); }},
        {"a buffer flushed", [](Harness& h, SymbolId file) {
             h.fe.buffer_records(file, 8);
             h.fe.FLUSH(file);
         }},
        {"everything held taken back", [](Harness& h, SymbolId) {
             // With the budget cut to what is in use, a charge of 1 GiB cannot be met. It is
             // expected to be refused; its purpose is the pressure it puts on the memory held.
             h.rt.memory.set_budget(h.rt.memory.used());
             EXPECT_FALSE(h.rt.memory.charge(std::size_t{1} << 30));
         }},
    };
    for (const auto& c : cases) {
        Harness h({items()});
        const SymbolId file = h.at(0).file;
        ASSERT_EQ(h.fe.CREATE(file), 0);
        // Names run from R10 to R49, all with two digits, so key order equals record order and the
        // expected list is easy to build.
        for (int i = 0; i < 40; ++i) {
            h.set_text(0, 1, "R" + std::to_string(10 + i));
            ASSERT_EQ(h.fe.ADD(file), 0);
        }
        h.fe.SET(file);
        for (int i = 0; i < 5; ++i) ASSERT_EQ(h.fe.NEXT(file), 0);
        c.between(h, file);
        // Five NEXTs stand on record 5, R14, which becomes X. The next NEXT reads record 6, R15,
        // which is deleted. The key must then give R10 to R13, R16 to R49 and, since X sorts after
        // R, X last.
        h.set_text(0, 1, "X");
        ASSERT_EQ(h.fe.PUT(file), 0) << c.what;
        ASSERT_EQ(h.fe.NEXT(file), 0);
        c.between(h, file);
        ASSERT_EQ(h.fe.DELETE(file), 0) << c.what;
        std::string names;
        h.fe.SET(h.at(0).key);
        while (h.fe.NEXT(file) == 0) names += h.get_text(0, 1) + ",";
        std::string want;
        for (int i = 0; i < 40; ++i)
            if (i != 4 && i != 5) want += "R" + std::to_string(10 + i) + ",";
        EXPECT_EQ(names, want + "X,") << c.what;
    }
}

TEST_F(Items, SkipMovesWithoutReading) {
    for (const char* n : {"A", "B", "C", "D"}) add(n);
    ASSERT_EQ(h.fe.GET(file(), h.number(3)), 0);
    ASSERT_EQ(h.fe.DELETE(file()), 0);
    h.fe.SET(file());
    h.fe.SKIP(file(), h.number(2));
    EXPECT_EQ(scan(), "D,");  // records 1 and 2 passed, the deleted 3 not counted
    h.fe.SET(file());
    h.fe.SKIP(file(), h.number(9));
    EXPECT_EQ(h.eof(), 1);
    ASSERT_EQ(h.fe.PREVIOUS(file()), 0);
    EXPECT_EQ(name(), "D");
    // The last read was a PREVIOUS, and this time the same count of 9 ends before the first
    // record, where NEXT finds A.
    h.fe.SKIP(file(), h.number(9));
    ASSERT_EQ(h.fe.NEXT(file()), 0);
    EXPECT_EQ(name(), "A");
    h.fe.SKIP(file(), h.number(-9));
    EXPECT_EQ(h.bof(), 1);
    h.fe.SET(key());
    // A and B are passed in key order; C is deleted, so D comes next.
    h.fe.SKIP(file(), h.number(2));
    EXPECT_EQ(scan(), "D,");
    h.fe.SKIP(file(), h.number(-1));
    EXPECT_EQ(scan(false), "A,");
}

// The stamp is the time of the change: one hundredth later only where it
// would repeat the stamp before it, so that a fast run of changes never
// carries it ahead of the clock, and a clock set back is followed.
TEST_F(Items, ChangeStampIsTheTimeOfTheChange) {
    auto stamp = [&] {
        const auto d = data_bytes();
        return std::pair{frame::get32(&d[79]), frame::get32(&d[75])};  // date, time
    };
    // A reference to the fixture's clock, so assigning to it sets the time that the next change
    // sees.
    auto& now = h.hp.clock.now_;
    const auto date = static_cast<std::uint32_t>(frame::standard_date(2026, 12, 20));
    // Times count hundredths of a second from midnight, starting at 1: 10:30 is 3,600,000 +
    // 180,000 + 1 = 3,780,001.
    const std::uint32_t at_1030 = 10 * 360'000 + 30 * 6'000 + 1, at_9 = 9 * 360'000 + 1;
    ASSERT_EQ(frame::standard_date(2027, 9, 1), static_cast<std::int32_t>(date + 255));
    EXPECT_EQ(stamp(), std::pair(date, at_1030));  // CREATE's, on the fixture's clock
    add("A");
    EXPECT_EQ(stamp(), std::pair(date, at_1030 + 1));
    // on a still clock the stamps alternate, each unlike the one before it
    auto last = stamp();
    // The stamp before the loop is one ahead of the clock. The first add differs from it by using
    // the clock's own time, the second would repeat that and moves one on, and so forth, never
    // more than one ahead.
    for (int i = 0; i < 300; ++i) {
        add("B");
        const auto s = stamp();
        EXPECT_NE(s, last) << i;
        EXPECT_EQ(s.first, date);
        EXPECT_LE(s.second, at_1030 + 1) << i;
        last = s;
    }
    struct Step {
        platform::DateTime clock;
        std::uint32_t date, time;
    } steps[] = {
        {{2026, 12, 20, 10, 30, 5, 7}, date, at_1030 + 507},
        {{2026, 12, 20, 9, 0, 0, 0}, date, at_9},               // set back: followed
        {{2026, 12, 19, 9, 0, 0, 0}, date - 1, at_9},           // another day, the same time
        {{2026, 12, 19, 9, 0, 0, 0}, date - 1, at_9 + 1},       // a repeat moves on
        {{2027, 9, 1, 9, 0, 0, 1}, date + 255, at_9 + 2},       // the date's low byte is compared
        {{2027, 9, 1, 9, 0, 0, 1}, date + 255, at_9 + 1},       // the clock's own time again
    };
    for (const auto& step : steps) {
        now = step.clock;
        add("C");
        EXPECT_EQ(stamp(), std::pair(step.date, step.time)) << step.clock.hour << ":" << step.clock.hundredths;
    }
}

// A number where a file is needed, or a key where ADD needs a file, halts the program instead of
// returning a code, and the context names the statement.
TEST_F(Items, WrongKindsAndForeignKeysHalt) {
    EXPECT_EQ(h.fatal_code([&] { h.fe.NEXT(h.number(3)); }), 47);
    EXPECT_EQ(h.rt.last_fatal.context, "ERROR IN NEXT");
    EXPECT_EQ(h.fatal_code([&] { h.fe.ADD(key()); }), 47);
    EXPECT_EQ(h.rt.last_fatal.context, "ERROR IN ADD");
}

// Both files are open, so the halt comes from the mismatch itself: a key may only be combined with
// its own file or with itself.
TEST(RecordAccess, KeyOfAnotherFileIsAMismatch) {
    Harness h({items(), testing::make_file("OTHER", "OTH", {testing::text("N", 4)}, {1})});
    ASSERT_EQ(h.fe.CREATE(h.at(0).file), 0);
    ASSERT_EQ(h.fe.CREATE(h.at(1).file), 0);
    EXPECT_EQ(h.fatal_code([&] { h.fe.SET(h.at(0).key, h.at(1).key); }), 56);
    EXPECT_EQ(h.fatal_code([&] { h.fe.GET(h.at(0).file, h.at(1).key); }), 56);
}

// The file is neither created nor opened. Reads and changes then answer 33 without opening it,
// SKIP does nothing, and both end flags are set.
TEST(RecordAccess, ClosedFileStatements) {
    Harness h({items()});
    const SymbolId f = h.at(0).file;
    EXPECT_EQ(h.fe.NEXT(f), 33);
    EXPECT_EQ(h.fe.PREVIOUS(f), 33);
    EXPECT_EQ(h.fe.PUT(f), 33);
    EXPECT_EQ(h.fe.DELETE(f), 33);
    h.fe.SKIP(f, h.number(1));
    // The DELETE before it was refused with 33, so the zero here is SKIP's own answer.
    EXPECT_EQ(h.rt.error_code, 0);
    EXPECT_EQ(h.eof(), 1);
    EXPECT_EQ(h.bof(), 1);
    EXPECT_EQ(h.fe.CLOSE(f), 37);
    // GET opens implicitly; without the file that halts with its text.
    EXPECT_EQ(h.fatal_code([&] { h.fe.GET(f, h.number(1)); }), 2);
    EXPECT_EQ(h.rt.last_fatal.context, "ERROR FROM GET");
}

TEST(RecordAccess, DuplicateValueIsRefusedOnAKeyWithoutDuplicates) {
    Harness h({items({1}, key_flag::kUpperCase)});
    ASSERT_EQ(h.fe.CREATE(h.at(0).file), 0);
    h.set_text(0, 1, "SAME");
    ASSERT_EQ(h.fe.ADD(h.at(0).file), 0);
    const auto data = testing::file_bytes(h.path("ITEMS.DAT"));
    h.set_text(0, 1, "same");
    EXPECT_EQ(h.fe.ADD(h.at(0).file), 40);
    // The refusal has to come before anything is written: no slot is taken and no header field,
    // the stamp included, changes.
    EXPECT_EQ(testing::file_bytes(h.path("ITEMS.DAT")), data);
    h.set_text(0, 1, "OTHER");
    ASSERT_EQ(h.fe.ADD(h.at(0).file), 0);
    h.set_text(0, 1, "Same");
    EXPECT_EQ(h.fe.PUT(h.at(0).file), 40);
    // The refused PUT leaves OTHER as the current record, so a second PUT with a free value goes
    // through.
    h.set_text(0, 1, "OTHER2");
    EXPECT_EQ(h.fe.PUT(h.at(0).file), 0);
}

// --- key values

class KeyValues : public Items {
protected:
    // Key on AMT first, then NAME, so a number leads the comparison and the name decides among
    // equal amounts.
    KeyValues() : Items(items({2, 1})) {}
};

TEST_F(KeyValues, NegativeDecimalsSortBeforeZeroAndCaseIsIgnored) {
    add("neg", -5);
    add("zero", 0);
    add("pos", 3);
    add("big", -10.5);
    add("Same", 1);
    add("sAME", 1);
    add("SAME", 1);
    add("a", 1);
    h.fe.SET(key());
    // Among the four records with amount 1, a comes before the three spellings of SAME, as it
    // would not if capitals sorted ahead of small letters. The three are equal to the key and stay
    // in the order added.
    EXPECT_EQ(scan(), "big,neg,zero,a,Same,sAME,SAME,pos,");
}

TEST_F(KeyValues, BlankValuesAreNotIndexedButPartlyBlankOnesAre) {
    add("", 0);       // all blank: record order only
    add("", 2);       // blank name, non-zero amount: indexed, blanks first
    add("x", 0);      // zero amount, non-blank name: indexed
    add("a", 2);
    h.fe.SET(key());
    // Amounts lead: x has 0, then come the two with 2, blank before a. Record 1, blank in both
    // parts, is absent.
    EXPECT_EQ(scan(), "x,,a,");
    h.fe.SET(file());
    EXPECT_EQ(scan(), ",,x,a,");
    const auto k = key_bytes();
    EXPECT_EQ(frame::get32(&k[4]), 3u);
    // Becoming blank removes the entry; becoming non-blank adds one.
    ASSERT_EQ(h.fe.GET(file(), h.number(3)), 0);
    h.set_text(0, 1, "");
    ASSERT_EQ(h.fe.PUT(file()), 0);
    ASSERT_EQ(h.fe.GET(file(), h.number(1)), 0);
    h.set_text(0, 1, "b");
    ASSERT_EQ(h.fe.PUT(file()), 0);
    h.fe.SET(key());
    EXPECT_EQ(scan(), "b,,a,");
    ASSERT_EQ(h.fe.GET(file(), h.number(3)), 0);
    ASSERT_EQ(h.fe.DELETE(file()), 0);  // a blank record deletes without a key entry
    EXPECT_EQ(frame::get32(&key_bytes()[4]), 3u);
}

// Fifteen 32-byte entries fill a node: 13 + 15 * 32 = 493, and the 19 bytes left cannot hold
// another. The sixteenth, higher than the rest, goes alone into new node 2 while node 1 stays
// full, and node 3 becomes the root above both.
TEST(KeyFiles, SixteenthAscendingEntrySplitsIntoNodesTwoAndThree) {
    Harness h({testing::household("INVENTOR")});
    const SymbolId f = h.at(0).file;
    ASSERT_EQ(h.fe.CREATE(f), 0);
    for (int i = 1; i <= 16; ++i) {
        // The rising number makes each entry the new highest; the serial would not, since as text
        // SN16 sorts before SN2.
        h.set_number(0, 1, 80000 + i);
        h.set_text(0, 5, "SN" + std::to_string(i));
        ASSERT_EQ(h.fe.ADD(f), 0);
        if (i == 15) {
            // Header and node 1, 512 bytes each.
            EXPECT_EQ(testing::file_bytes(h.path("INVENTOR.K01")).size(), 1024u);
        }
    }
    h.fe.FLUSH(f);
    const auto k = testing::file_bytes(h.path("INVENTOR.K01"));
    ASSERT_EQ(k.size(), 4u * 512);
    EXPECT_EQ(frame::get32(&k[0]), 3u);    // root
    EXPECT_EQ(frame::get32(&k[4]), 16u);   // entries
    EXPECT_EQ(frame::get32(&k[8]), 3u);    // nodes
    EXPECT_EQ(frame::get32(&k[12]), 2u);   // last leaf
    EXPECT_EQ(frame::get32(&k[16]), 16u);  // last entry's record
    EXPECT_EQ(frame::get32(&k[20]), 1u);   // first entry's record
    EXPECT_EQ(frame::get16(&k[33]), 2);    // depth
    const std::uint8_t* n1 = &k[512];
    const std::uint8_t* n2 = &k[1024];
    const std::uint8_t* n3 = &k[1536];
    EXPECT_EQ(n1[0], 15);
    EXPECT_EQ(frame::get32(n1 + 1), 2u);
    EXPECT_EQ(frame::get32(n1 + 9), 3u);
    EXPECT_EQ(n2[0], 1);
    EXPECT_EQ(frame::get32(n2 + 5), 1u);
    EXPECT_EQ(frame::get32(n2 + 9), 3u);
    EXPECT_EQ(frame::get32(n2 + 13), 16u);
    EXPECT_EQ(n3[0], 2);
    // In the root the first four bytes of an entry hold a child's node number, where a leaf holds
    // a record number.
    EXPECT_EQ(frame::get32(n3 + 13), 1u);
    EXPECT_EQ(frame::get32(n3 + 13 + 32), 2u);
    // Each root entry carries its child's highest value.
    EXPECT_EQ(std::vector<std::uint8_t>(n3 + 17, n3 + 45), std::vector<std::uint8_t>(n1 + 13 + 14 * 32 + 4, n1 + 13 + 15 * 32));
    EXPECT_EQ(std::vector<std::uint8_t>(n3 + 49, n3 + 77), std::vector<std::uint8_t>(n2 + 17, n2 + 45));
}

}  // namespace
}  // namespace velmora::files
