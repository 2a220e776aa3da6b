// Figures for velmora-tool's import and export beside the sqlite3 shell, run by hand:
//   build-test/bench/tool_import_figures [--sizes 10000,100000,1000000] [--runs 3]
//       [--dir /tmp/velmora-import-bench] [--tool PATH] [--sqlite3 /usr/bin/sqlite3]
// Each size makes one CSV of inventory rows; both sides import that CSV into
// an empty file, export it in key order to a CSV file, and import the rows
// once more into the filled file; the engine also checks and rebuilds it. Every command is a process of its
// own, timed from its start to its end, with its peak resident size. The
// table gives medians over the runs and the engine's time / the shell's.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/support/bench_options.h"
#include "engine/frame/bytes.h"
#include "engine/frame/date_time.h"
#include "platform/linux/linux_system.h"

extern char** environ;

using namespace velmora;
namespace fs = std::filesystem;

namespace {

const char* const kHeader =
    "INV:DATE_PURCH,INV:MANU_NAME,INV:MODEL_NO,INV:ITEM_DESC,INV:SERIAL_NO,INV:WARR,INV:EXTWARRDATE,"
    "INV:EXTWARRANTY,INV:COST\r\n";

// Every field of the inventory, as export writes them.
void write_rows(const fs::path& path, std::size_t n) {
    std::ofstream out(path, std::ios::binary);
    out << kHeader;
    std::mt19937 twister(42);
    auto random = [&] { return static_cast<unsigned>(twister()); };
    for (std::size_t i = 0; i < n; ++i) {
        char line[200];
        std::snprintf(line, sizeof line, "20%02u-%02u-%02u,Maker %u,M-%u,Item number %zu,SN%u,12,,0,%u.%02u\r\n",
                      10 + random() % 17, 1 + random() % 12, 1 + random() % 28, random() % 50, random() % 9999, i,
                      random() % 100000000, random() % 100000, random() % 100);
        out << line;
    }
}

// The sqlite3 shell's side: SQLite tuned as a user who cares about speed
// sets it up, a table of the same nine fields, the index of the key.
const char* const kPragmas =
    "PRAGMA cache_size=-262144;\nPRAGMA mmap_size=1073741824;\nPRAGMA temp_store=MEMORY;\n";
const char* const kTable =
    "CREATE TABLE inventory (date_purch TEXT, manu_name TEXT, model_no TEXT, item_desc TEXT, serial_no TEXT,"
    " warr INTEGER, extwarrdate TEXT, extwarranty INTEGER, cost REAL);\n"
    "CREATE INDEX inven_key ON inventory (date_purch, serial_no, cost);\n";
// The scripts name their files relative to the shell's working directory
// (DIR/sqlite), so no path is written into them.
const char* const kImport = "BEGIN;\n.import --csv --skip 1 ../rows.csv inventory\nCOMMIT;\n";
const char* const kExport =
    ".headers on\n.mode csv\n.output export.csv\n"
    "SELECT * FROM inventory ORDER BY date_purch, serial_no, cost;\n.output stdout\n";

void write_text(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The environment without the settings that change the engine's memory
// budget or the tool's directory: each command runs with its defaults.
std::vector<char*> default_environment() {
    std::vector<char*> env;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "QUEVM", 5) != 0 && std::strncmp(*e, "VELMORA_DIR=", 12) != 0) env.push_back(*e);
    env.push_back(nullptr);
    return env;
}

struct ChildRun {
    double seconds = -1;  // -1: it failed
    double peak_mib = 0;
};

// Runs a program with the given arguments (no shell) in `directory`, its
// standard input read from `in`, output written to `out`, errors to `err`.
ChildRun run(const std::vector<std::string>& args, const fs::path& directory, const fs::path& in, const fs::path& out,
             const fs::path& err) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> env = default_environment();
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int i = ::open(in.c_str(), O_RDONLY);
        const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (i < 0 || o < 0 || e < 0 || ::dup2(i, 0) < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0 ||
            ::chdir(directory.c_str()) != 0)
            ::_exit(126);
        ::execve(argv[0], argv.data(), env.data());
        ::_exit(127);
    }
    ChildRun r;
    int status = 0;
    rusage usage{};
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid) return r;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.peak_mib = static_cast<double>(usage.ru_maxrss) / 1024.0;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        r.seconds = seconds;
        return r;
    }
    std::fprintf(stderr, "%s failed (status %d):\n", args[0].c_str(), status);
    std::ifstream errors(err);
    std::string line;
    for (int lines = 0; lines < 20 && std::getline(errors, line); ++lines) std::fprintf(stderr, "  %s\n", line.c_str());
    return r;
}

// The lines of a file.
std::size_t lines_of(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::size_t n = 0;
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
        n += static_cast<std::size_t>(std::count(buffer, buffer + in.gcount(), '\n'));
    return n;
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

// This program's resident anonymous memory: a child's peak counts what
// fork copied of it.
double own_anonymous_mib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("RssAnon:", 0) == 0) return std::strtod(line.c_str() + 8, nullptr) / 1024.0;
    return 0;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// One row of the table: the figures of each run.
struct Figures {
    std::vector<double> engine, engine_mib, sqlite, sqlite_mib, stamp;
};

// The rows, in the order each run makes them.
const char* const kImportEmpty = "import, empty file";
const char* const kExportCsv = "export CSV, key order";
const char* const kCheck = "check";
const char* const kRebuild = "rebuild";
const char* const kImportFilled = "import, filled file";
const char* const kRows[] = {kImportEmpty, kExportCsv, kCheck, kRebuild, kImportFilled};

struct Paths {
    fs::path top, engine, sqlite, csv, null, err;
};

bool record(ChildRun r, std::vector<double>& seconds, std::vector<double>& mib) {
    if (r.seconds < 0) return false;
    seconds.push_back(r.seconds);
    mib.push_back(r.peak_mib);
    return true;
}

// One run of every row at one size, from fresh directories.
bool one_run(const Paths& p, const std::string& tool, const std::string& sqlite3, std::size_t n,
             std::map<std::string, Figures>& fig) {
    for (const auto& d : {p.engine, p.sqlite}) {
        fs::remove_all(d);
        fs::create_directories(d);
    }
    const std::vector<std::string> shell{sqlite3, "-batch", "-bail", "-init", "/dev/null", "inventory.db"};
    const auto velmora = [&](const char* command, const std::vector<std::string>& more, const fs::path& out) {
        std::vector<std::string> args{tool, "-C", p.engine.string(), command, "INVENTOR"};
        args.insert(args.end(), more.begin(), more.end());
        return run(args, p.engine, p.null, out, p.err);
    };
    const auto sql = [&](const char* name, const std::string& script) {
        write_text(p.sqlite / name, script);
        return run(shell, p.sqlite, p.sqlite / name, p.null, p.err);
    };
    const auto imported = [&](const char* row, const char* script) {
        Figures& f = fig[row];
        if (!record(velmora("import", {p.csv.string()}, p.null), f.engine, f.engine_mib)) return false;
        f.stamp.push_back(stamp_ahead_of_clock(p.engine / "INVENTOR.DAT"));
        return record(sql("import.sql", script), f.sqlite, f.sqlite_mib);
    };
    if (!imported(kImportEmpty, (std::string(kPragmas) + kTable + kImport).c_str())) return false;
    Figures& e = fig[kExportCsv];
    const fs::path exported = p.engine / "export.csv";
    if (!record(velmora("export", {}, exported), e.engine, e.engine_mib) ||
        !record(sql("export.sql", std::string(kPragmas) + kExport), e.sqlite, e.sqlite_mib))
        return false;
    for (const auto& file : {exported, p.sqlite / "export.csv"})
        if (const std::size_t lines = lines_of(file); lines != n + 1) {
            std::fprintf(stderr, "%s has %zu lines, not %zu\n", file.c_str(), lines, n + 1);
            return false;
        }
    for (const char* row : {kCheck, kRebuild}) {
        if (!record(velmora(row, {}, p.null), fig[row].engine, fig[row].engine_mib)) return false;
    }
    return imported(kImportFilled, (std::string(kPragmas) + kImport).c_str());
}

// The pragmas as one line of text.
std::string one_line(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

// velmora-tool beside this program in the build tree.
std::string tool_beside(const char* argv0) {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ((ec ? fs::absolute(argv0) : self).parent_path().parent_path() / "app" / "velmora-tool").string();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::size_t> sizes{10000, 100000, 1000000};
    std::size_t runs = 3;
    fs::path dir = fs::temp_directory_path() / "velmora-import-bench";
    std::string tool = tool_beside(argv[0]);
    std::string sqlite3 = "/usr/bin/sqlite3";
    bench::read_options(
        argc, argv, "velmora-tool's import and export on the inventory file beside the sqlite3 shell's.",
        {{"--sizes", "N,N,...", "the numbers of rows (default 10000,100000,1000000)",
          [&](const std::string& v) { return bench::parse_counts(v, sizes); }},
         {"--runs", "N", "runs of each size; the table shows medians (default 3)",
          [&](const std::string& v) { return bench::parse_count(v, runs); }},
         {"--dir", "DIR", "where the files are made (default the temporary directory)",
          [&](const std::string& v) { dir = fs::absolute(v); return !v.empty(); }},
         {"--tool", "PATH", "the velmora-tool to run (default the one of this build)",
          [&](const std::string& v) { tool = fs::absolute(v).string(); return !v.empty(); }},
         {"--sqlite3", "PATH", "the sqlite3 shell (default /usr/bin/sqlite3)",
          [&](const std::string& v) { sqlite3 = fs::absolute(v).string(); return !v.empty(); }}});
    for (const auto& program : {tool, sqlite3})
        if (::access(program.c_str(), X_OK) != 0) {
            std::fprintf(stderr, "%s: %s cannot be run (see --tool and --sqlite3)\n", argv[0], program.c_str());
            return 1;
        }
    std::printf(
        "Each row: one command on INVENTOR, a process of its own, timed from its start to its end (median of\n"
        "%zu runs), and its peak resident size. The engine is %s with its default\n"
        "settings; the shell is %s with\n%s",
        runs, tool.c_str(), sqlite3.c_str(), one_line(kPragmas).c_str());
    std::printf(
        "\nand a table of the same nine fields with the key's index (date, serial number, cost).\n"
        "  import, empty file   the CSV's rows into a file that does not exist yet; the shell creates the\n"
        "                       table and index, then .import inside one transaction (COMMIT syncs)\n"
        "  export CSV, key order every record to a CSV file; the shell: .mode csv, SELECT * ORDER BY the\n"
        "                       index's columns (both files are checked to hold every row)\n"
        "  check, rebuild       the engine only: the file checked, the key file built anew\n"
        "  import, filled file  the same rows once more, into the file the first import made (velmora-tool\n"
        "                       copies the file before the rows are added); the shell's .import again\n"
        "  stamp - clock        after an import: the data file's change stamp less the time the import\n"
        "                       ended, in seconds (the stamp is the last change's time)\n"
        "e/shell is the engine's time / the shell's (below 1 the engine is faster). A peak counts the\n"
        "%.1f MiB of this program that fork copies, at the least.\n",
        own_anonymous_mib());
    const Paths p{dir, dir / "engine", dir / "sqlite", dir / "rows.csv", "/dev/null", dir / "errors.txt"};
    for (const std::size_t n : sizes) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        write_rows(p.csv, n);
        std::map<std::string, Figures> fig;
        for (std::size_t r = 0; r < runs; ++r)
            if (!one_run(p, tool, sqlite3, n, fig)) return 1;
        std::printf("\n%zu rows\n%-22s %10s %10s %8s %12s %11s %11s %13s\n", n, "command", "engine s", "shell s",
                    "e/shell", "engine rows/s", "engine MiB", "shell MiB", "stamp - clock");
        for (const char* row : kRows) {
            const Figures& f = fig[row];
            const double e = median(f.engine), q = median(f.sqlite);
            std::printf("%-22s %10.3f", row, e);
            if (q > 0) std::printf(" %10.3f %8.2f", q, e / q);
            else std::printf(" %10s %8s", "-", "-");
            std::printf(" %12.0f %11.1f", static_cast<double>(n) / e, median(f.engine_mib));
            if (q > 0) std::printf(" %11.1f", median(f.sqlite_mib));
            else std::printf(" %11s", "-");
            if (!f.stamp.empty()) std::printf(" %13.2f", median(f.stamp));
            std::printf("\n");
        }
        std::fflush(stdout);
    }
    fs::remove_all(dir);
    return 0;
}
