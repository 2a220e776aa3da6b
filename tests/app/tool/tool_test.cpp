#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/tool/commands.h"
#include "app/tool/field_text.h"
#include "app/dictionary/household_files.h"
#include "tests/support/temp_dir.h"

using namespace velmora;
using app::tool::Output;
using app::tool::run_tool;
namespace fs = std::filesystem;

namespace {

class Tool : public ::testing::Test {
protected:
    int tool(std::vector<std::string> args, const fs::path& where) {
        out = {};
        args.insert(args.begin(), {"-C", where.string()});
        return run_tool(args, out);
    }
    int tool(std::vector<std::string> args) { return tool(std::move(args), dir); }

    void write_csv(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    std::string bytes(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    velmora::testing::TempDir first, second;
    fs::path dir = first.path();
    fs::path other = second.path();
    Output out;
};

const char* kPhones =
    "PHO:PHO_LNAME,PHO:PHO_FNAME,PHO:PHO_PHONE,PHO:PHO_COMMENTS\r\n"
    "smith,Ann,(555)-123-4567,\"neighbour, left\"\r\n"
    "Jones,Bob,,\r\n"
    "SMITH,Cy,(555)-999-0000,\"says \"\"hi\"\"\"\r\n";

}  // namespace

TEST_F(Tool, HelpAndUsage) {
    EXPECT_EQ(run_tool({"--help"}, out), 0);
    EXPECT_NE(out.out.find("Usage: velmora-tool"), std::string::npos);
    EXPECT_EQ(run_tool({}, out), 2);
    EXPECT_EQ(tool({"export", "--help"}), 0);
    EXPECT_NE(out.out.find("--record-order"), std::string::npos);
    EXPECT_EQ(tool({"frobnicate"}), 2);
    EXPECT_EQ(tool({"export", "NOSUCH"}), 2);
    EXPECT_EQ(tool({"export", "PHONE", "--format", "xml"}), 2);
}

TEST_F(Tool, ListAndCheckChangeNothing) {
    EXPECT_EQ(tool({"list"}), 0);
    EXPECT_NE(out.out.find("INVENTOR  missing"), std::string::npos);
    // missing data files are created at start: reported, not wrong
    EXPECT_EQ(tool({"check"}), 0);
    EXPECT_NE(out.out.find("INVENTOR: missing (velmora creates it empty at start)"), std::string::npos);
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(Tool, ImportExportRoundTrip) {
    write_csv(dir / "in.csv", kPhones);
    ASSERT_EQ(tool({"import", "PHONE", (dir / "in.csv").string()}), 0) << out.err;
    EXPECT_EQ(out.out, "Added 3 records to PHONE.\n");
    EXPECT_EQ(tool({"check", "PHONE"}), 0) << out.out;
    ASSERT_EQ(tool({"export", "PHONE"}), 0) << out.err;
    const std::string exported = out.out;
    // key order: the case-insensitive last name, then record number
    const auto jones = exported.find("Jones"), smith = exported.find("smith"), big = exported.find("SMITH");
    EXPECT_LT(jones, smith);
    EXPECT_LT(smith, big);
    EXPECT_NE(exported.find("\"neighbour, left\""), std::string::npos);
    EXPECT_NE(exported.find("\"says \"\"hi\"\"\""), std::string::npos);
    ASSERT_EQ(tool({"export", "PHONE", "--record-order"}), 0);
    EXPECT_LT(out.out.find("smith"), out.out.find("Jones"));
    ASSERT_EQ(tool({"export", "PHONE", "--format", "json"}), 0);
    EXPECT_NE(out.out.find("\"PHO:PHO_FNAME\": \"Bob\""), std::string::npos);

    // what was exported imports into empty files as the same records
    write_csv(other / "again.csv", exported);
    ASSERT_EQ(tool({"import", "PHONE", (other / "again.csv").string()}, other), 0) << out.err;
    ASSERT_EQ(tool({"export", "PHONE"}, other), 0);
    EXPECT_EQ(out.out, exported);
}

TEST_F(Tool, RefusedImportLeavesTheFilesUnchanged) {
    write_csv(dir / "in.csv", kPhones);
    ASSERT_EQ(tool({"import", "PHONE", (dir / "in.csv").string()}), 0);
    const std::string data = bytes(dir / "PHONE.DAT"), key = bytes(dir / "PHONE.K01");
    struct Case {
        const char* file;
        const char* csv;
        const char* message;
    } cases[] = {
        {"PHONE", "PHO:PHO_LNAME\r\nok\r\nthis name is far too long\r\n",
         "row 3, column 1 (PHO:PHO_LNAME): 'this name is far too long' is too long for the field"},
        {"INVENTOR", "INV:COST,INV:DATE_PURCH\r\n12.50,2026-12-20\r\n1.5,2026-02-30\r\n",
         "row 3, column 2 (INV:DATE_PURCH): '2026-02-30' is not a date"},
        {"INVENTOR", "INV:COST\r\n12345678.00\r\n", "row 2, column 1 (INV:COST): '12345678.00' is too large for the field"},
        {"INVENTOR", "INV:COST\r\n1.234\r\n", "has more places than the field"},
        {"INVENTOR", "INV:WARR\r\ntwelve\r\n", "'twelve' is not a number"},
        {"PHONE", "PHO:NOSUCH\r\nx\r\n", "column 1 names no field of PHONE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.csv);
        write_csv(dir / "bad.csv", c.csv);
        EXPECT_EQ(tool({"import", c.file, (dir / "bad.csv").string()}), 1);
        EXPECT_NE(out.err.find(c.message), std::string::npos) << out.err;
    }
    EXPECT_EQ(bytes(dir / "PHONE.DAT"), data);
    EXPECT_EQ(bytes(dir / "PHONE.K01"), key);
    EXPECT_FALSE(fs::exists(dir / "INVENTOR.DAT"));
}

TEST_F(Tool, RebuildAndCheck) {
    write_csv(dir / "in.csv", kPhones);
    ASSERT_EQ(tool({"import", "PHONE", (dir / "in.csv").string()}), 0);
    const std::string key = bytes(dir / "PHONE.K01");
    fs::remove(dir / "PHONE.K01");
    EXPECT_EQ(tool({"check", "PHONE"}), 1);
    ASSERT_EQ(tool({"rebuild", "PHONE"}), 0) << out.err;
    EXPECT_EQ(tool({"check", "PHONE"}), 0) << out.out;
    // a damaged key file is found
    std::fstream f(dir / "PHONE.K01", std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(4);
    f.put(9);
    f.close();
    EXPECT_EQ(tool({"check", "PHONE"}), 1);
    EXPECT_NE(out.out.find("PHONE: the header counts 9 entries"), std::string::npos) << out.out;
    EXPECT_EQ(tool({"list"}), 0);
    EXPECT_NE(out.out.find("PHONE"), std::string::npos);
}

TEST_F(Tool, EngineErrorsArriveAsTheirTextNotAsACrash) {
    write_csv(dir / "in.csv", kPhones);
    ASSERT_EQ(tool({"import", "PHONE", (dir / "in.csv").string()}), 0);
    // a record length that is not the declaration's
    std::fstream f(dir / "PHONE.DAT", std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(19);
    f.put(7);
    f.close();
    EXPECT_EQ(tool({"export", "PHONE"}), 1);
    EXPECT_NE(out.err.find("ERROR 47: INVALID RECORD DECLARATION"), std::string::npos) << out.err;
    EXPECT_EQ(tool({"check", "PHONE"}), 1);
    EXPECT_NE(out.out.find("the record length is"), std::string::npos);
}

TEST(FieldText, DatesNumbersAndText) {
    const auto& inv = app::household_files()[0];
    std::vector<std::uint8_t> record(inv.data_length, ' ');
    const auto& date = inv.fields[0];
    const auto& cost = inv.fields[8];
    EXPECT_EQ(app::tool::field_from_text(date, "2026-12-20", record.data()), "");
    EXPECT_EQ(app::tool::field_to_text(date, record.data()), "2026-12-20");
    EXPECT_EQ(app::tool::field_from_text(date, "", record.data()), "");
    EXPECT_EQ(app::tool::field_to_text(date, record.data()), "");
    EXPECT_EQ(app::tool::field_from_text(cost, "-12.5", record.data()), "");
    EXPECT_EQ(app::tool::field_to_text(cost, record.data()), "-12.50");
    EXPECT_EQ(app::tool::field_from_text(cost, "0", record.data()), "");
    EXPECT_EQ(app::tool::field_to_text(cost, record.data()), "0.00");
    EXPECT_EQ(app::tool::field_from_text(inv.fields[1], "Café", record.data()), "");
    EXPECT_EQ(record[inv.fields[1].offset + 3], 0x82);  // é in CP437
    EXPECT_EQ(app::tool::field_to_text(inv.fields[1], record.data()), "Café");
    EXPECT_NE(app::tool::field_from_text(inv.fields[1], "☃", record.data()), "");
}
