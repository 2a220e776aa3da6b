/*
 * Runs the tool's backup and restore commands over temporary directories and judges them by exit
 * code, printed text and what the directories hold afterwards. Contents are compared through
 * exports taken before and after, so a restored file counts as equal when its records are,
 * whatever its bytes. Exit code 0 means done, 1 refused and 2 a command line that is not
 * understood. Each run of the tool replaces the captured output, so a message has to be looked at
 * before the next run.
 */
#include <gtest/gtest.h>

#include "app/tool/file_labels.h"
#include "app/tool/tool_session.h"
#include "tests/app/tool/tool_fixture.h"

namespace velmora::app::tool::testing {
namespace {

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The backups made in a directory, oldest first.
std::vector<fs::path> backups(const fs::path& dir) {
    // The directory iterator promises no order, so the paths are sorted. By name is by age only
    // while the names the tool gives sort in the order they were made.
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(dir)) found.push_back(e.path());
    std::sort(found.begin(), found.end());
    return found;
}

class Backup : public Tool {
protected:
    // Returns a value, so it can use EXPECT but not ASSERT: after a failed export the test goes on
    // with whatever was printed. It also overwrites the captured output of the command before it.
    std::string exported(const fs::path& where, const char* label) {
        EXPECT_EQ(tool_in(where, {"export", label}), 0) << printed.err;
        return printed.out;
    }
    velmora::testing::TempDir third;
    // Built from third, so it must stay declared after it: members are initialised in the order
    // they are declared.
    fs::path store = third.path();
};

TEST_F(Backup, CopiesTheFilesAndPutsThemBack) {
    import("PHONE", kPhones);
    import("SPECIAL", "SPE:LASTN,SPE:DATES\nLee,12/25/90\n");
    // The reference for both restores below, taken while the files are untouched.
    const std::string phones = exported(dir, "PHONE"), dates = exported(dir, "SPECIAL");
    // The backups directory does not exist yet; the command has to create it.
    ASSERT_EQ(tool({"backup", (store / "backups").string()}), 0) << printed.err;
    EXPECT_TRUE(has(printed.out, "Backed up 2 files into " + (store / "backups").string() + "/velmora-")) << printed.out;
    EXPECT_TRUE(has(printed.out, "PHONE.DAT            3 records, PHONE.K01 copied")) << printed.out;
    const auto made = backups(store / "backups");
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(tree(made[0]), (std::vector<std::string>{"PHONE.DAT", "PHONE.K01", "SPECIAL.DAT", "SPECIAL.K01"}));
    // A backup is itself a directory of record files, so the tool's own check can run on it
    // directly.
    EXPECT_EQ(tool_in(made[0], {"check"}), 0) << printed.out;

    // Into an empty directory; then over files only with --replace.
    const fs::path restored = other / "restored";
    fs::create_directories(restored);
    ASSERT_EQ(tool_in(restored, {"restore", made[0].string()}), 0) << printed.err;
    EXPECT_TRUE(has(printed.out, "Restored 2 files from")) << printed.out;
    EXPECT_EQ(exported(restored, "PHONE"), phones);
    EXPECT_EQ(exported(restored, "SPECIAL"), dates);

    import("PHONE", "PHO:PHO_LNAME\nAdded later\n");
    import("GAS", "GAS:DAYS,GAS:AMOUNT\n30,12.50\n");
    // PHONE has changed since the backup, so equal bytes after the refusal show that nothing was
    // put back.
    const auto before = bytes(dir / "PHONE.DAT");
    EXPECT_EQ(tool({"restore", made[0].string()}), 1);
    EXPECT_TRUE(has(printed.err, "already holds record files: restore --replace")) << printed.err;
    EXPECT_EQ(bytes(dir / "PHONE.DAT"), before);
    ASSERT_EQ(tool({"restore", made[0].string(), "--replace"}), 0) << printed.err;
    EXPECT_EQ(exported(dir, "PHONE"), phones);
    EXPECT_FALSE(fs::exists(dir / "GAS.DAT"));  // the directory is the backup's, no more
    EXPECT_EQ(tree(dir), (std::vector<std::string>{"PHONE.DAT", "PHONE.K01", "SPECIAL.DAT", "SPECIAL.K01"}));
}

TEST_F(Backup, KeepsTheNewestAndRefusesWhatItCannotTrust) {
    import("PHONE", kPhones);
    // Three backups in quick succession must still get different names. Only the third exceeds the
    // limit of two, and its output is the one examined for the removal.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(tool({"backup", store.string(), "--keep", "2"}), 0) << printed.err;
    const auto kept = backups(store);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_TRUE(has(printed.out, "Removed the older backup")) << printed.out;
    EXPECT_EQ(tool({"backup", store.string(), "--keep", "0"}), 2);
    EXPECT_EQ(tool({"backup"}), 2);
    EXPECT_EQ(tool({"restore"}), 2);

    const fs::path target = other / "target";
    fs::create_directories(target);
    // At this point the directory holds nothing but the empty target.
    EXPECT_EQ(tool_in(target, {"restore", other.string()}), 1);  // no record files there
    EXPECT_TRUE(has(printed.err, "holds none of the record files")) << printed.err;
    // A damaged backup is refused before anything is touched.
    const fs::path damaged = other / "damaged";
    fs::create_directories(damaged);
    fs::copy_file(kept[1] / "PHONE.DAT", damaged / "PHONE.DAT");
    fs::copy_file(kept[1] / "PHONE.K01", damaged / "PHONE.K01");
    // First kind of damage: the data file loses its last seven bytes while its key file stays
    // whole.
    fs::resize_file(damaged / "PHONE.DAT", fs::file_size(damaged / "PHONE.DAT") - 7);
    EXPECT_EQ(tool_in(target, {"restore", damaged.string()}), 1);
    EXPECT_TRUE(has(printed.err, "is not a sound backup")) << printed.err;
    // Second kind: the data file is whole again but its key file is gone.
    fs::remove(damaged / "PHONE.K01");
    fs::copy_file(kept[1] / "PHONE.DAT", damaged / "PHONE.DAT", fs::copy_options::overwrite_existing);
    EXPECT_EQ(tool_in(target, {"restore", damaged.string()}), 1);
    EXPECT_TRUE(fs::is_empty(target));
}

// While a program holds PHONE for writing with its key file being changed,
// the backup copies the records between two changes and builds the key
// file from them; a restore is refused until the program has ended.
TEST_F(Backup, WorksWhileTheProgramRunsAndRestoreWaitsForItsEnd) {
    import("PHONE", kPhones);
    {
        // Stays open through the backup and the refused restore; the block's end destroys it
        // before the final comparison.
        ToolSession writer(dir.string() + "/", Access::Write);
        const files::FileDeclaration& phone = *find_file("PHONE");
        bool duplicates = false;
        ASSERT_EQ(writer.open_or_create(phone, ToolSession::KeyFile::KeepSound, duplicates), "");
        std::string error;
        // A failed ASSERT inside the lambda leaves only the lambda, not the test.
        ASSERT_TRUE(writer.run(phone, [&] {
            auto& files = writer.engine().files;
            const FileSymbols& sym = writer.symbols(phone);
            // SET starts at the beginning, NEXT reads a record and DELETE removes the one just
            // read, so three records become two.
            files.SET(sym.file);
            ASSERT_EQ(files.NEXT(sym.file), 0);
            ASSERT_EQ(files.DELETE(sym.file), 0);
        }, error)) << error;
        ASSERT_EQ(tool({"backup", store.string()}), 0) << printed.err;
        EXPECT_TRUE(has(printed.out, "PHONE.DAT            2 records, PHONE.K01 built from the copy")) << printed.out;
        // With --replace given, existing files are no reason to refuse; what remains is the
        // writer's hold on PHONE.
        EXPECT_EQ(tool({"restore", backups(store)[0].string(), "--replace"}), 1);
        EXPECT_TRUE(has(printed.err, "PHONE.DAT is held by another program (velmora?)")) << printed.err;
        writer.engine().files.close_all();
    }
    // Nothing changes PHONE after the backup, so the live file must match the copy made while it
    // was held.
    const std::string now = exported(dir, "PHONE");
    const fs::path target = other / "target";
    fs::create_directories(target);
    ASSERT_EQ(tool_in(target, {"restore", backups(store)[0].string()}), 0) << printed.err;
    EXPECT_EQ(exported(target, "PHONE"), now);
}

}  // namespace
}  // namespace velmora::app::tool::testing
