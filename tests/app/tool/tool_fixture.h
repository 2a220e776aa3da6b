#pragma once
// The data tool run in-process on a directory of the test's own.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/tool/commands.h"
#include "tests/support/temp_dir.h"

namespace velmora::app::tool::testing {

namespace fs = std::filesystem;

// What one run of the tool printed.
struct Printed {
    std::string out;
    std::string err;
};

// Changes the working directory for the life of the object.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const fs::path& dir) : old_(fs::current_path()) { fs::current_path(dir); }
    ~WorkingDirectory() { fs::current_path(old_); }

private:
    fs::path old_;
};

inline std::string bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
inline void write_file(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}
// Every name in the directory tree, for telling that nothing was created.
inline std::vector<std::string> tree(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir)) names.push_back(fs::relative(e.path(), dir).string());
    std::sort(names.begin(), names.end());
    return names;
}

class Tool : public ::testing::Test {
protected:
    // Runs the tool with "-C where" before the arguments (none when where is empty).
    int tool_in(const fs::path& where, std::vector<std::string> args, const std::string& input = "") {
        std::istringstream in(input);
        std::ostringstream out, err;
        Streams io{in, out, err};
        if (!where.empty()) args.insert(args.begin(), {"-C", where.string()});
        const int code = run_tool(args, io, velmora_dir);
        printed = {out.str(), err.str()};
        return code;
    }
    int tool(std::vector<std::string> args, const std::string& input = "") { return tool_in(dir, std::move(args), input); }
    // Imports the CSV text into the file of dir; fails the test when refused.
    void import(const std::string& label, const std::string& csv) {
        write_file(dir / "in.csv", csv);
        ASSERT_EQ(tool({"import", label, (dir / "in.csv").string()}), 0) << printed.err;
        fs::remove(dir / "in.csv");
    }

    velmora::testing::TempDir first, second;
    std::string velmora_dir;  // what $VELMORA_DIR says; "" for unset
    fs::path dir = first.path();
    fs::path other = second.path();
    Printed printed;
};

inline const char* const kPhones =
    "PHO:PHO_LNAME,PHO:PHO_FNAME,PHO:PHO_PHONE,PHO:PHO_COMMENTS\r\n"
    "smith,Ann,(555)-123-4567,\"neighbour, left\"\r\n"
    "Jones,Bob,,\r\n"
    "SMITH,Cy,(555)-999-0000,\"says \"\"hi\"\"\"\r\n";

}  // namespace velmora::app::tool::testing
