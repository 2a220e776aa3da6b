// What OPEN's comparison of a key file with its data file costs, run by hand:
//   build/bench/open_check_figures [--sizes 100,1000,10000,100000,1000000] [--runs 5]
//                                  [--dir /tmp/velmora-open-check] [--keep]
// For each size an inventory file of that many records (random dates,
// serial numbers and costs, so the key order is not the record order) is
// made once; then OPEN and CLOSE of it are timed with the comparison and
// without, warm (the files in the page cache) and cold (their pages
// dropped first). Up to the limit the comparison reads every slot and
// every leaf; above it the ends and samples. The last column of a large
// size is the whole comparison forced, for scale.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/dictionary/household_files.h"
#include "app/tool/field_text.h"
#include "app/tool/tool_session.h"
#include "bench/support/bench_options.h"

using namespace velmora;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Drops the file's pages from the page cache, so the next read goes to the disk.
void drop_pages(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

void make_inventory(const fs::path& dir, std::size_t n) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    const auto& inv = app::household_files()[0];
    app::tool::ToolSession s(dir.string() + "/");
    auto& e = s.engine();
    const auto& sym = s.household().dict.file("INVENTOR");
    std::uint8_t* record = e.rt.global_table().data_at(sym.record_offset);
    std::mt19937 random(42);
    std::string error;
    s.run([&] {
        e.files.CREATE(sym.file);
        e.files.set_flush_after_change(sym.file, false);
        for (std::size_t i = 0; i < n; ++i) {
            char date[16], serial[24], cost[16];
            std::snprintf(date, sizeof date, "%04u-%02u-%02u", static_cast<unsigned>(1990 + random() % 36),
                          static_cast<unsigned>(1 + random() % 12), static_cast<unsigned>(1 + random() % 28));
            std::snprintf(serial, sizeof serial, "SN%08u", static_cast<unsigned>(random() % 100000000));
            std::snprintf(cost, sizeof cost, "%u.%02u", static_cast<unsigned>(random() % 99999),
                          static_cast<unsigned>(random() % 100));
            std::memset(record, ' ', inv.data_length);
            app::tool::field_from_text(inv.fields[0], date, record);
            app::tool::field_from_text(inv.fields[3], "Item number " + std::to_string(i), record);
            app::tool::field_from_text(inv.fields[4], serial, record);
            app::tool::field_from_text(inv.fields[5], "12", record);
            app::tool::field_from_text(inv.fields[6], "", record);
            app::tool::field_from_text(inv.fields[7], "0", record);
            app::tool::field_from_text(inv.fields[8], cost, record);
            e.files.ADD(sym.file);
        }
        e.files.close_all();
    }, error);
    if (!error.empty()) std::fprintf(stderr, "making the file: %s\n", error.c_str());
}

enum class Compare { Off, AsOpenDoes, Whole };

// Seconds of one OPEN and CLOSE; -1 when OPEN did not return 0.
double open_close(const fs::path& dir, Compare compare, bool cold) {
    if (cold) {
        drop_pages(dir / "INVENTOR.DAT");
        drop_pages(dir / "INVENTOR.K01");
    }
    app::tool::ToolSession s(dir.string() + "/");
    auto& e = s.engine();
    const auto& sym = s.household().dict.file("INVENTOR");
    e.files.compare_keys_at_open = compare != Compare::Off;
    if (compare == Compare::Whole) e.files.whole_key_check_records = UINT32_MAX;
    int code = -1;
    std::string error;
    const auto t = Clock::now();
    s.run([&] {
        code = e.files.OPEN(sym.file);
        e.files.CLOSE(sym.file);
    }, error);
    const double seconds = std::chrono::duration<double>(Clock::now() - t).count();
    return code == 0 ? seconds : -1;
}

std::string ms(double seconds) {
    char text[32];
    if (seconds < 0) return "refused";
    std::snprintf(text, sizeof text, "%.3f", seconds * 1000);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::size_t> sizes{100, 1000, 10000, 100000, 1000000};
    std::size_t runs = 5;
    std::string where = (fs::temp_directory_path() / "velmora-open-check").string();
    bool keep = false;
    bench::read_options(
        argc, argv,
        "The cost of OPEN's comparison of the inventory key file with its data file (milliseconds, medians),\n"
        "warm and with the files' pages dropped first.",
        {
            {"--sizes", "N,N,...", "numbers of records (default 100,1000,10000,100000,1000000)",
             [&](const std::string& v) { return bench::parse_counts(v, sizes); }},
            {"--runs", "N", "timed opens of each kind; the table shows medians (default 5)",
             [&](const std::string& v) { return bench::parse_count(v, runs); }},
            {"--dir", "DIR", "where the files are made (default the temporary directory)",
             [&](const std::string& v) { return !(where = v).empty(); }},
            {"--keep", "", "keep the files afterwards", [&](const std::string&) { return keep = true; }},
        });
    fs::create_directories(where);
    const std::size_t limit = app::tool::ToolSession(where + "/").engine().files.whole_key_check_records;
    std::printf("%10s %-8s %12s %12s %12s %12s %12s\n", "records", "compared", "warm, off", "warm, on",
                "cold, off", "cold, on", "whole, warm");
    for (const std::size_t n : sizes) {
        const fs::path dir = fs::path(where) / std::to_string(n);
        make_inventory(dir, n);
        std::vector<double> t[5];
        for (std::size_t r = 0; r < runs; ++r) {
            t[0].push_back(open_close(dir, Compare::Off, false));
            t[1].push_back(open_close(dir, Compare::AsOpenDoes, false));
            t[2].push_back(open_close(dir, Compare::Off, true));
            t[3].push_back(open_close(dir, Compare::AsOpenDoes, true));
            if (n > limit) t[4].push_back(open_close(dir, Compare::Whole, false));
        }
        std::printf("%10zu %-8s %12s %12s %12s %12s %12s\n", n, n > limit ? "samples" : "whole", ms(median(t[0])).c_str(),
                    ms(median(t[1])).c_str(), ms(median(t[2])).c_str(), ms(median(t[3])).c_str(),
                    n > limit ? ms(median(t[4])).c_str() : "-");
        std::fflush(stdout);
        if (!keep) fs::remove_all(dir);
    }
    if (!keep) fs::remove_all(where);
    return 0;
}
