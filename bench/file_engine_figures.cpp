// Figures for the file engine against SQLite, run by hand:
//   build/bench/file_engine_figures [--sizes 10000,100000,1000000] [--runs 3]
//                                   [--flush-limit 2000] [--dir /tmp/velmora-bench] [--keep]
// Prints one table per size: the median time of each operation over the
// runs, SQLite's time for the same work, and their ratio.
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "app/dictionary/household_files.h"
#include "bench/support/bench_options.h"
#include "app/tool/field_text.h"
#include "app/tool/tool_session.h"

using namespace velmora;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double seconds_of(const std::function<void()>& f) {
    const auto t = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - t).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Item {
    std::string date, serial, cost, maker, model, desc;
};

std::vector<Item> make_items(std::size_t n, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<Item> items(n);
    for (std::size_t i = 0; i < n; ++i) {
        char date[16], serial[24], cost[16];
        std::snprintf(date, sizeof date, "%04u-%02u-%02u", static_cast<unsigned>(1990 + random() % 36),
                      static_cast<unsigned>(1 + random() % 12), static_cast<unsigned>(1 + random() % 28));
        std::snprintf(serial, sizeof serial, "SN%08u", static_cast<unsigned>(random() % 100000000));
        std::snprintf(cost, sizeof cost, "%u.%02u", static_cast<unsigned>(random() % 99999), static_cast<unsigned>(random() % 100));
        items[i] = {date, serial, cost, "Maker " + std::to_string(random() % 50), "M-" + std::to_string(random() % 9999),
                    "Item number " + std::to_string(i)};
    }
    return items;
}

void fill_record(const files::FileDeclaration& inv, const Item& item, std::uint8_t* record) {
    std::memset(record, ' ', inv.data_length);
    app::tool::field_from_text(inv.fields[0], item.date, record);
    app::tool::field_from_text(inv.fields[1], item.maker, record);
    app::tool::field_from_text(inv.fields[2], item.model, record);
    app::tool::field_from_text(inv.fields[3], item.desc, record);
    app::tool::field_from_text(inv.fields[4], item.serial, record);
    app::tool::field_from_text(inv.fields[5], "12", record);
    app::tool::field_from_text(inv.fields[6], "", record);
    app::tool::field_from_text(inv.fields[7], "0", record);
    app::tool::field_from_text(inv.fields[8], item.cost, record);
}

struct Figures {
    std::map<std::string, std::vector<double>> engine, sqlite;
};

// --- the engine

void engine_run(const fs::path& dir, const std::vector<Item>& items, std::size_t flush_limit, Figures& fig) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    const auto& inv = app::household_files()[0];
    {
        app::tool::ToolSession s(dir.string());
        auto& e = s.engine();
        const auto& sym = s.household().dict.INVENTOR();
        std::uint8_t* record = e.rt.global_table().data_at(sym.record_offset);
        std::string error;
        s.run([&] { e.files.CREATE(sym.file); }, error);
        const std::size_t flushed = std::min(flush_limit, items.size());
        fig.engine["ADD, flushed (first " + std::to_string(flushed) + ")"].push_back(seconds_of([&] {
            s.run([&] {
                for (std::size_t i = 0; i < flushed; ++i) {
                    fill_record(inv, items[i], record);
                    e.files.ADD(sym.file);
                }
            }, error);
        }));
        e.files.set_flush_after_change(sym.file, false);
        fig.engine["ADD, no flush (the rest)"].push_back(seconds_of([&] {
            s.run([&] {
                for (std::size_t i = flushed; i < items.size(); ++i) {
                    fill_record(inv, items[i], record);
                    e.files.ADD(sym.file);
                }
            }, error);
        }));
        e.files.set_flush_after_change(sym.file, true);
        fig.engine["scan in key order (NEXT)"].push_back(seconds_of([&] {
            s.run([&] {
                e.files.SET(sym.key);
                while (e.files.NEXT(sym.file) == 0) {
                }
            }, error);
        }));
        fig.engine["scan in record order"].push_back(seconds_of([&] {
            s.run([&] {
                e.files.SET(sym.file);
                while (e.files.NEXT(sym.file) == 0) {
                }
            }, error);
        }));
        fig.engine["scan in record order, BUFFER"].push_back(seconds_of([&] {
            s.run([&] {
                e.files.buffer_records(sym.file, 1.0);
                e.files.SET(sym.file);
                while (e.files.NEXT(sym.file) == 0) {
                }
                e.files.FLUSH(sym.file);
            }, error);
        }));
        std::mt19937 random(7);
        fig.engine["10,000 GETs by key value"].push_back(seconds_of([&] {
            s.run([&] {
                for (int i = 0; i < 10000; ++i) {
                    fill_record(inv, items[random() % items.size()], record);
                    e.files.GET(sym.key, sym.key);
                }
            }, error);
        }));
        fig.engine["BUILD"].push_back(seconds_of([&] { s.run([&] { e.files.BUILD(sym.file); }, error); }));
        if (!error.empty()) std::fprintf(stderr, "engine: %s\n", error.c_str());
        e.files.close_all();
    }
}

// --- SQLite

void exec(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s\n", message);
        sqlite3_free(message);
    }
}

void sqlite_run(const fs::path& dir, const std::vector<Item>& items, std::size_t flush_limit, Figures& fig) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    sqlite3* db = nullptr;
    sqlite3_open((dir / "inventory.db").c_str(), &db);
    const char* table =
        "CREATE TABLE inventory (date_purch INTEGER, manu_name TEXT, model_no TEXT, item_desc TEXT, serial_no TEXT,"
        " warr INTEGER, extwarrdate INTEGER, extwarranty INTEGER, cost REAL)";
    exec(db, table);
    exec(db, "CREATE INDEX inven_key ON inventory (date_purch, serial_no, cost)");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO inventory VALUES (?, ?, ?, ?, ?, 12, 0, 0, ?)", -1, &insert, nullptr);
    auto add = [&](const Item& it) {
        sqlite3_bind_text(insert, 1, it.date.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 2, it.maker.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 3, it.model.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 4, it.desc.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 5, it.serial.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_double(insert, 6, std::strtod(it.cost.c_str(), nullptr));
        sqlite3_step(insert);
        sqlite3_reset(insert);
    };
    const std::size_t flushed = std::min(flush_limit, items.size());
    fig.sqlite["ADD, flushed (first " + std::to_string(flushed) + ")"].push_back(seconds_of([&] {
        for (std::size_t i = 0; i < flushed; ++i) add(items[i]);
    }));
    fig.sqlite["ADD, no flush (the rest)"].push_back(seconds_of([&] {
        exec(db, "BEGIN");
        for (std::size_t i = flushed; i < items.size(); ++i) add(items[i]);
        exec(db, "COMMIT");
    }));
    sqlite3_finalize(insert);
    auto scan = [&](const char* sql) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        std::size_t n = 0;
        while (sqlite3_step(st) == SQLITE_ROW) n += static_cast<std::size_t>(sqlite3_column_bytes(st, 1));
        sqlite3_finalize(st);
        return n;
    };
    fig.sqlite["scan in key order (NEXT)"].push_back(
        seconds_of([&] { scan("SELECT * FROM inventory ORDER BY date_purch, serial_no, cost"); }));
    fig.sqlite["scan in record order"].push_back(seconds_of([&] { scan("SELECT * FROM inventory"); }));
    fig.sqlite["scan in record order, BUFFER"].push_back(seconds_of([&] { scan("SELECT * FROM inventory"); }));
    std::mt19937 random(7);
    sqlite3_stmt* get = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM inventory WHERE date_purch = ? AND serial_no = ? AND cost = ? LIMIT 1", -1,
                       &get, nullptr);
    fig.sqlite["10,000 GETs by key value"].push_back(seconds_of([&] {
        for (int i = 0; i < 10000; ++i) {
            const Item& it = items[random() % items.size()];
            sqlite3_bind_text(get, 1, it.date.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(get, 2, it.serial.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_double(get, 3, std::strtod(it.cost.c_str(), nullptr));
            sqlite3_step(get);
            sqlite3_reset(get);
        }
    }));
    sqlite3_finalize(get);
    exec(db, "DROP INDEX inven_key");
    fig.sqlite["BUILD"].push_back(
        seconds_of([&] { exec(db, "CREATE INDEX inven_key ON inventory (date_purch, serial_no, cost)"); }));
    sqlite3_close(db);
}

// The peak resident size of this process, from the kernel's own count.
double peak_mib() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    char line[256];
    double kib = 0;
    while (status && std::fgets(line, sizeof line, status))
        if (std::strncmp(line, "VmHWM:", 6) == 0) kib = std::strtod(line + 6, nullptr);
    if (status) std::fclose(status);
    return kib / 1024.0;
}

// The BUILD of an existing inventory file alone, in a process of its own
// (started as "file_engine_figures --build-only DIR CEILING"); prints its
// peak resident size.
int build_only(const char* dir, std::size_t sort_ceiling) {
    app::tool::ToolSession s(dir);
    auto& e = s.engine();
    e.files.sort_ceiling_bytes = sort_ceiling;
    std::string error;
    s.run([&] { e.files.BUILD(s.household().dict.INVENTOR().file); }, error);
    e.files.close_all();
    std::printf("%.1f %d\n", peak_mib(), e.files.last_build_spilled ? 1 : 0);
    return error.empty() ? 0 : 1;
}

// Peak resident size, in MiB, of such a BUILD; a fresh process (not a fork)
// so that nothing of this one is counted.
double build_peak_mib(const char* self, const fs::path& dir, std::size_t sort_ceiling, bool& spilled) {
    const std::string command = std::string(self) + " --build-only '" + dir.string() + "' " + std::to_string(sort_ceiling);
    std::FILE* child = popen(command.c_str(), "r");
    double mib = 0;
    int spill = 0;
    if (child) {
        if (std::fscanf(child, "%lf %d", &mib, &spill) != 2) mib = 0;
        pclose(child);
    }
    spilled = spill != 0;
    return mib;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--build-only") return build_only(argv[2], std::strtoull(argv[3], nullptr, 10));
    std::vector<std::size_t> sizes{10000, 100000, 1000000};
    std::size_t runs = 3;
    std::size_t flush_limit = 2000;
    fs::path dir = fs::temp_directory_path() / "velmora-bench";
    bool keep = false;
    bench::read_options(
        argc, argv,
        "The file engine's record statements on the inventory file beside SQLite doing the same work.",
        {
            {"--sizes", "N,N,...", "the numbers of records, one table each (default 10000,100000,1000000)",
             [&](const std::string& v) { return bench::parse_counts(v, sizes); }},
            {"--runs", "N", "runs of each size; the tables show medians (default 3)",
             [&](const std::string& v) { return bench::parse_count(v, runs); }},
            {"--flush-limit", "N", "how many of the records are added with a flush each (default 2000)",
             [&](const std::string& v) { return bench::parse_count(v, flush_limit); }},
            {"--dir", "DIR", "where the files are made (default the temporary directory)",
             [&](const std::string& v) { dir = v; return !v.empty(); }},
            {"--keep", "", "keep the files afterwards", [&](const std::string&) { return keep = true; }},
        });
    std::printf(
        "Each row is the time of one whole operation, in seconds, for the engine and for SQLite;\n"
        "ratio is engine time / SQLite time: below 1 the engine is faster.\n"
        "  ADD, flushed (first N)        N records added one at a time, each made durable\n"
        "                                (SQLite: one committed INSERT per record)\n"
        "  ADD, no flush (the rest)      the other records, without a flush (SQLite: one transaction)\n"
        "  scan in key order (NEXT)      every record read in key order (SQLite: ORDER BY the key's columns)\n"
        "  scan in record order          every record read in record order (SQLite: rowid order)\n"
        "  scan in record order, BUFFER  the same with a read buffer of the whole file\n"
        "  10,000 GETs by key value      exact lookups of random records by their key\n"
        "  BUILD                         the key file written anew from the data file (SQLite: CREATE INDEX)\n");
    for (std::size_t n : sizes) {
        const auto items = make_items(n, 42);
        Figures fig;
        for (std::size_t r = 0; r < runs; ++r) {
            engine_run(dir / "engine", items, flush_limit, fig);
            sqlite_run(dir / "sqlite", items, flush_limit, fig);
        }
        std::fflush(stdout);
        std::printf("\n%zu inventory records (median of %zu runs, seconds)\n", n, runs);
        std::printf("%-36s %12s %12s %8s\n", "operation", "engine", "SQLite", "ratio");
        for (const auto& [name, times] : fig.engine) {
            const double e = median(times), q = median(fig.sqlite[name]);
            std::printf("%-36s %12.4f %12.4f %8.2f\n", name.c_str(), e, q, q > 0 ? e / q : 0.0);
        }
        if (n >= 1000000 || n == sizes.back()) {
            engine_run(dir / "engine", items, 0, fig);
            bool spilled = false;
            const double whole = build_peak_mib(argv[0], dir / "engine", SIZE_MAX / 4, spilled);
            std::printf("%-36s %10.1f MiB%s\n", "BUILD peak RSS, sort in memory", whole, spilled ? " (spilled)" : "");
            const double spilling = build_peak_mib(argv[0], dir / "engine", 4u << 20, spilled);
            std::printf("%-36s %10.1f MiB%s\n", "BUILD peak RSS, 4 MiB sort", spilling, spilled ? " (spilled)" : " (did not spill)");
        }
    }
    if (!keep) fs::remove_all(dir);
    return 0;
}
