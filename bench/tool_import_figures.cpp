// Figures for velmora-tool's import and export, run by hand:
//   build-test/bench/tool_import_figures [--sizes 10000,100000] [--dir /tmp/velmora-import-bench]
// Prints, for each size, the rows per second of an import into an empty
// INVENTOR, of a second import of the same rows into the filled file (which
// copies it first), and of a CSV export of the whole file; after each
// import, how far the data file's change stamp stands from the clock.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "app/tool/commands.h"
#include "bench/support/bench_options.h"
#include "engine/frame/bytes.h"
#include "engine/frame/date_time.h"
#include "platform/linux/linux_system.h"

using namespace velmora;
namespace fs = std::filesystem;

namespace {

void write_rows(const fs::path& path, std::size_t n) {
    std::ofstream out(path, std::ios::binary);
    out << "INV:DATE_PURCH,INV:MANU_NAME,INV:MODEL_NO,INV:ITEM_DESC,INV:SERIAL_NO,INV:WARR,INV:COST\r\n";
    std::mt19937 twister(42);
    auto random = [&] { return static_cast<unsigned>(twister()); };
    for (std::size_t i = 0; i < n; ++i) {
        char line[200];
        std::snprintf(line, sizeof line, "20%02u-%02u-%02u,Maker %u,M-%u,Item number %zu,SN%u,12,%u.%02u\r\n",
                      10 + random() % 17, 1 + random() % 12, 1 + random() % 28, random() % 50, random() % 9999, i,
                      random() % 100000000, random() % 100000, random() % 100);
        out << line;
    }
}

// Runs the tool; the seconds it took, or -1 when it failed.
double timed(const std::vector<std::string>& args, std::ostream& out) {
    std::istringstream in;
    std::ostringstream err;
    app::tool::Streams io{in, out, err};
    const auto start = std::chrono::steady_clock::now();
    const int code = app::tool::run_tool(args, io);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (code != 0) std::fprintf(stderr, "%s", err.str().c_str());
    return code == 0 ? seconds : -1;
}

// The data file's change stamp less the clock's time now, in seconds.
double stamp_ahead_of_clock(const fs::path& data_file) {
    std::ifstream in(data_file, std::ios::binary);
    std::uint8_t header[85]{};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    platform::SystemClock clock;
    const platform::DateTime now = clock.now();
    const auto stamp = [](double date, double time) { return date * 86400.0 + time / 100.0; };
    return stamp(frame::get32(&header[79]), frame::get32(&header[75])) -
           stamp(frame::todays_date(now), frame::time_now(now));
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::size_t> sizes{10000, 100000};
    fs::path dir = fs::temp_directory_path() / "velmora-import-bench";
    bench::read_options(argc, argv, "velmora-tool's import and export on the inventory file, rows per second.",
                        {{"--sizes", "N,N,...", "the numbers of rows (default 10000,100000)",
                          [&](const std::string& v) { return bench::parse_counts(v, sizes); }},
                         {"--dir", "DIR", "where the files are made (default the temporary directory)",
                          [&](const std::string& v) { dir = v; return !v.empty(); }}});
    std::printf("Each row: rows per second (and seconds) of one command on INVENTOR.\n"
                "  import, empty file   the rows imported into a file that does not exist yet\n"
                "  import, filled file  the same rows once more, into the file the first import made\n"
                "                       (the file is copied before the rows are added)\n"
                "  export CSV           every record of the filled file in key order\n"
                "  stamp - clock        after an import: the file's change stamp less the time the\n"
                "                       import ended, in seconds (the stamp is the last change's time)\n");
    std::printf("%10s %-20s %14s %10s %14s\n", "rows", "command", "rows/second", "seconds", "stamp - clock");
    for (const std::size_t n : sizes) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        const std::string csv = (dir / "rows.csv").string();
        write_rows(csv, n);
        struct Row {
            const char* name;
            std::vector<std::string> args;
            std::size_t rows;
            bool import;
        } const rows[] = {
            {"import, empty file", {"-C", dir.string(), "import", "INVENTOR", csv}, n, true},
            {"import, filled file", {"-C", dir.string(), "import", "INVENTOR", csv}, n, true},
            {"export CSV", {"-C", dir.string(), "export", "INVENTOR"}, 2 * n, false},
        };
        for (const auto& r : rows) {
            std::ofstream sink("/dev/null");
            const double s = timed(r.args, sink);
            if (s < 0) return 1;
            std::printf("%10zu %-20s %14.0f %10.3f", r.rows, r.name, static_cast<double>(r.rows) / s, s);
            if (r.import) std::printf(" %14.2f", stamp_ahead_of_clock(dir / "INVENTOR.DAT"));
            std::printf("\n");
        }
    }
    fs::remove_all(dir);
    return 0;
}
