// Reading while another program changes the files: each export taken while
// a writer adds, rewrites and deletes records gives a state the writer had.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "app/tool/field_text.h"
#include "app/tool/file_labels.h"
#include "app/tool/tool_session.h"
#include "tests/app/tool/tool_fixture.h"

namespace velmora::app::tool::testing {
namespace {

// The writer: an engine holding PHONE for writing as velmora does, adding,
// rewriting and deleting records in a loop; after each change it notes
// the export the file should now give.
class Writer {
public:
    explicit Writer(const fs::path& dir) : session_(dir.string() + "/", Access::Write), file_(*find_file("PHONE")) {
        bool duplicates = false;
        opened_ = session_.open_or_create(file_, ToolSession::KeyFile::KeepSound, duplicates);
    }
    const std::string& opened() const { return opened_; }
    void run(const std::atomic<bool>& stop) {
        const FileSymbols& sym = session_.symbols(file_);
        auto& files = session_.engine().files;
        std::string error;
        ok_ = session_.run(file_, [&] {
            for (int i = 1; !stop; ++i) {
                char name[16];
                std::snprintf(name, sizeof name, "N%06d", i);
                set(name, "added " + std::to_string(i));
                if (files.ADD(sym.file) != 0) return;
                note();
                set(name, "rewritten " + std::to_string(i));
                if (files.PUT(sym.file) != 0) return;
                note();
                if (rows_.size() > 8) {
                    // The first record in record order goes; its slot is reused by the next ADD.
                    files.SET(sym.file);
                    if (files.NEXT(sym.file) != 0) return;
                    const std::string gone = field_to_text(*find_field(file_, "PHO:PHO_LNAME"), session_.record(file_));
                    if (files.DELETE(sym.file) != 0) return;
                    rows_.erase(gone);
                    note();
                }
            }
        }, error);
        if (!ok_) error_ = error;
    }
    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }
    std::set<std::string> states() {
        std::lock_guard<std::mutex> hold(mutex_);
        return states_;
    }

private:
    void set(const std::string& name, const std::string& comment) {
        std::uint8_t* record = session_.record(file_);
        for (const auto& f : file_.fields) field_from_text(f, "", record);
        field_from_text(*find_field(file_, "PHO:PHO_LNAME"), name, record);
        field_from_text(*find_field(file_, "PHO:PHO_COMMENTS"), comment, record);
        rows_[name] = comment;
    }
    void note() {
        std::string body;
        for (const auto& [name, comment] : rows_) body += name + ",,,,,,,," + comment + "\r\n";
        std::lock_guard<std::mutex> hold(mutex_);
        states_.insert(body);
    }

    ToolSession session_;
    const files::FileDeclaration& file_;
    std::string opened_;
    std::map<std::string, std::string> rows_;  // in key order
    std::mutex mutex_;
    std::set<std::string> states_ = {""};
    bool ok_ = false;
    std::string error_;
};

TEST_F(Tool, ExportsWhileTheFileIsChangedGiveAStateTheWriterHad) {
    Writer writer(dir);
    ASSERT_EQ(writer.opened(), "");
    // The writer holds the file as velmora does: a second writer is refused.
    ASSERT_EQ(tool({"import", "PHONE", "-"}, "PHO:PHO_LNAME\nX\n"), 1);
    std::atomic<bool> stop{false};
    std::thread changes([&] { writer.run(stop); });
    constexpr int kExports = 1000;
    std::vector<std::string> bodies;
    const std::string header =
        "PHO:PHO_LNAME,PHO:PHO_FNAME,PHO:PHO_ADDRESS,PHO:PHO_CITY,PHO:PHO_STATE,PHO:PHO_ZIP,PHO:PHO_PHONE,"
        "PHO:PHO_PHONE1,PHO:PHO_COMMENTS\r\n";
    int failed = 0;
    for (int i = 0; i < kExports; ++i) {
        if (tool({"export", "PHONE"}) != 0 || printed.out.rfind(header, 0) != 0) {
            if (++failed == 1) ADD_FAILURE() << "export " << i << ": " << printed.err << printed.out;
            continue;
        }
        bodies.push_back(printed.out.substr(header.size()));
    }
    // The other read-only commands work meanwhile too.
    EXPECT_EQ(tool({"due", "--kinds", "date"}), 0) << printed.err;
    EXPECT_EQ(tool({"list"}), 0) << printed.err;
    EXPECT_EQ(tool({"check", "PHONE"}), 0) << printed.out << printed.err;
    EXPECT_EQ(printed.out, "PHONE: in use by velmora; its records are sound, its key file is being changed and is"
                           " checked when velmora has ended\nPHONE is sound.\n");
    stop = true;
    changes.join();
    ASSERT_TRUE(writer.ok()) << writer.error();
    EXPECT_EQ(failed, 0);
    const std::set<std::string> states = writer.states();
    std::set<std::string> seen;
    int inconsistent = 0;
    for (const auto& body : bodies) {
        if (!states.count(body) && ++inconsistent <= 3) ADD_FAILURE() << "an export that was no state of the file:\n" << body;
        seen.insert(body);
    }
    EXPECT_EQ(inconsistent, 0);
    // The exports met the file in many states, not one.
    EXPECT_GE(seen.size(), 20u) << "of " << states.size() << " states the writer made";
}

// A data file larger than one read of the copy: the writer rewrites its
// first record, then its last, each round with the next version. A copy
// made of reads taken at two moments could hold a last record newer than
// the first; a copy taken between two changes never does.
TEST_F(Tool, ACopyOfALargeFileHoldsOneMoment) {
    std::string csv = "INV:DATE_PURCH,INV:ITEM_DESC,INV:WARR\n";
    constexpr int kItems = 12000;  // 1.4 MB of slots
    for (int i = 0; i < kItems; ++i) csv += "1990-01-01,old item,0\n";
    import("INVENTOR", csv);
    ToolSession session(dir.string() + "/", Access::Write);
    const files::FileDeclaration& file = *find_file("INVENTOR");
    bool duplicates = false;
    ASSERT_EQ(session.open_or_create(file, ToolSession::KeyFile::KeepSound, duplicates), "");
    std::atomic<bool> stop{false};
    std::string error;
    bool ran = false;
    std::thread writer([&] {
        const FileSymbols& sym = session.symbols(file);
        auto& files = session.engine().files;
        ran = session.run(file, [&] {
            for (int v = 1; !stop; ++v) {
                for (const bool last : {false, true}) {
                    files.SET(sym.file);
                    if ((last ? files.PREVIOUS(sym.file) : files.NEXT(sym.file)) != 0) return;
                    std::uint8_t* record = session.record(file);
                    field_from_text(*find_field(file, "INV:DATE_PURCH"), "2026-12-01", record);
                    field_from_text(*find_field(file, "INV:WARR"), "1", record);
                    field_from_text(*find_field(file, "INV:ITEM_DESC"), std::to_string(v), record);
                    if (files.PUT(sym.file) != 0) return;
                }
            }
        }, error);
    });
    int mixed = 0, both = 0;
    for (int i = 0; i < 150; ++i) {
        ASSERT_EQ(tool({"due", "--from", "2027-01-01", "--format", "csv", "--kinds", "warranty"}), 0) << printed.err;
        // Rows: the first and the last record, due on one day, in record order.
        std::istringstream rows(printed.out);
        std::string line;
        std::getline(rows, line);
        std::vector<long> versions;
        while (std::getline(rows, line)) versions.push_back(std::stol(line.substr(line.rfind(',') + 1)));
        if (versions.size() != 2) continue;
        ++both;
        if (versions[1] > versions[0] || versions[0] > versions[1] + 1) ++mixed;
    }
    stop = true;
    writer.join();
    ASSERT_TRUE(ran) << error;
    EXPECT_EQ(mixed, 0) << "of " << both << " copies";
    EXPECT_GT(both, 0);
}

// Whether a reader could take the shared change lock of a data file now
// (asked of the system, without waiting).
bool reader_may_copy(const fs::path& data) {
    const int fd = ::open(data.c_str(), O_RDONLY);
    struct flock probe {};
    probe.l_type = F_RDLCK;
    probe.l_whence = SEEK_SET;
    const bool free = fd >= 0 && ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type == F_UNLCK;
    if (fd >= 0) ::close(fd);
    return free;
}

// A file flushed after each change gives the change lock back after each;
// one that is not (an import's copy) keeps it from its first change to its
// FLUSH or CLOSE, so that a reader sees it before or after the whole run.
TEST_F(Tool, ChangeLockIsHeldForEachChangeOrForARunOfUnflushedOnes) {
    const files::FileDeclaration& file = *find_file("PHONE");
    const fs::path data = dir / file.disk_name;
    for (const bool flushed : {true, false}) {
        ToolSession session(dir.string() + "/", Access::Write);
        bool duplicates = false;
        ASSERT_EQ(session.open_or_create(file, ToolSession::KeyFile::KeepSound, duplicates), "");
        const FileSymbols& sym = session.symbols(file);
        auto& files = session.engine().files;
        const auto add = [&](int i) {
            field_from_text(*find_field(file, "PHO:PHO_LNAME"), "N" + std::to_string(i), session.record(file));
            return files.ADD(sym.file);
        };
        std::string error;
        ASSERT_TRUE(session.run(file, [&] {
            files.set_flush_after_change(sym.file, flushed);
            for (int i = 0; i < 3; ++i) {
                ASSERT_EQ(add(i), 0);
                EXPECT_EQ(reader_may_copy(data), flushed) << "flushed " << flushed << ", after ADD " << i;
            }
            files.FLUSH(sym.file);
            EXPECT_TRUE(reader_may_copy(data)) << "flushed " << flushed << ", after FLUSH";
            ASSERT_EQ(add(3), 0);
            EXPECT_EQ(reader_may_copy(data), flushed) << "flushed " << flushed << ", after the ADD after FLUSH";
            files.CLOSE(sym.file);
            EXPECT_TRUE(reader_may_copy(data)) << "flushed " << flushed << ", after CLOSE";
        }, error)) << error;
    }
}

}  // namespace
}  // namespace velmora::app::tool::testing
