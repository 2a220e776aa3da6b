// Figures for velmora-tool due over a large inventory, run by hand:
//   build-release/bench/tool_due_figures [--sizes 1000,1000000] [--dir DIR] [--tool PATH]
// For each size, fills INVENTOR with that many items (purchase dates spread
// over 37 years, warranties of 0 to 36 months, every seventh item with an
// extended warranty), then runs the velmora-tool program's due over a
// window of 30 days and prints its wall time, the items it listed and its
// peak resident memory (which stays flat: the records stream past and only
// the items due are kept).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "app/tool/commands.h"
#include "bench/support/bench_options.h"

using namespace velmora;
namespace fs = std::filesystem;

namespace {

void write_items(const fs::path& path, std::size_t n) {
    std::ofstream out(path, std::ios::binary);
    out << "INV:DATE_PURCH,INV:MANU_NAME,INV:ITEM_DESC,INV:SERIAL_NO,INV:WARR,INV:EXTWARRDATE,INV:EXTWARRANTY,"
           "INV:COST\r\n";
    std::mt19937 twister(7);
    auto random = [&] { return static_cast<unsigned>(twister()); };
    const unsigned warranties[] = {0, 12, 24, 36};
    for (std::size_t i = 0; i < n; ++i) {
        char line[200];
        const bool extended = i % 7 == 0;
        std::snprintf(line, sizeof line, "%04u-%02u-%02u,Maker %u,Item %zu,SN%zu,%u,%s,%s,%u.%02u\r\n",
                      1990 + random() % 37, 1 + random() % 12, 1 + random() % 28, random() % 50, i, i,
                      warranties[random() % 4], extended ? "2024-05-05" : "", extended ? "36" : "",
                      random() % 10000, random() % 100);
        out << line;
    }
}

struct Run {
    double seconds = -1;
    long peak_kib = 0;
    std::size_t lines = 0;
};

// Runs the program with the arguments, its output counted by lines.
Run run_program(const std::string& tool, const std::vector<std::string>& args) {
    const fs::path output = fs::temp_directory_path() / "velmora-due-bench.out";
    Run r;
    std::fflush(stdout);  // the child must not write out the parent's buffer again
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        std::vector<char*> argv{const_cast<char*>(tool.c_str())};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (!std::freopen(output.c_str(), "w", stdout)) _exit(127);
        execv(tool.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return r;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.peak_kib = usage.ru_maxrss;
    std::ifstream in(output);
    for (std::string line; std::getline(in, line);) ++r.lines;
    fs::remove(output);
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::size_t> sizes{1000, 1000000};
    fs::path dir = fs::temp_directory_path() / "velmora-due-bench";
    std::string tool = (fs::canonical("/proc/self/exe").parent_path().parent_path() / "app" / "velmora-tool").string();
    bench::read_options(argc, argv, "velmora-tool due over a large inventory: time and peak memory.",
                        {{"--sizes", "N,N,...", "the numbers of items (default 1000,1000000)",
                          [&](const std::string& v) { return bench::parse_counts(v, sizes); }},
                         {"--dir", "DIR", "where the files are made (default the temporary directory)",
                          [&](const std::string& v) { dir = v; return !v.empty(); }},
                         {"--tool", "PATH", "the velmora-tool program (default the one built beside)",
                          [&](const std::string& v) { tool = v; return !v.empty(); }}});
    std::printf("Each row: one run of 'velmora-tool due --from 2027-01-15 --format csv' (30 days\n"
                "each way) on an inventory of that many items; the rows it listed, its wall\n"
                "time and its peak resident memory.\n");
    std::printf("%10s %10s %10s %12s\n", "items", "rows due", "seconds", "peak MiB");
    for (const std::size_t n : sizes) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        const std::string csv = (dir / "items.csv").string();
        write_items(csv, n);
        std::istringstream in;
        std::ostringstream out, err;
        app::tool::Streams io{in, out, err};
        if (app::tool::run_tool({"-C", dir.string(), "import", "INVENTOR", csv}, io) != 0) {
            std::fprintf(stderr, "%s", err.str().c_str());
            return 1;
        }
        fs::remove(csv);
        const Run r = run_program(tool, {"-C", dir.string(), "due", "--from", "2027-01-15", "--format", "csv"});
        if (r.seconds < 0) {
            std::fprintf(stderr, "%s did not run due on %s\n", tool.c_str(), dir.c_str());
            return 1;
        }
        std::printf("%10zu %10zu %10.3f %12.1f\n", n, r.lines - 1, r.seconds, static_cast<double>(r.peak_kib) / 1024);
    }
    fs::remove_all(dir);
    return 0;
}
