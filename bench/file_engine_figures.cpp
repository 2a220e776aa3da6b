// Figures for the file engine beside SQLite, run by hand:
//   build/bench/file_engine_figures [--sizes 10000,100000,1000000] [--runs 3]
//                                   [--flush-limit 2000] [--dir /tmp/velmora-bench]
//                                   [--rows "key order,GETs"] [--keep]
// Prints one table per size: the median time of each operation over the
// runs, the engine's with its default settings and with a memory store as
// large as SQLite tuned's cache, SQLite's time for the same work with its
// default settings and with the settings a user who cares would give it, the
// least this machine takes for the I/O or copying underneath (measured in
// the same run), and the ratios (below 1 the engine is faster). Each row says what it measures and
// what each side brings to the disk. Durable rows are per row.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/dictionary/household_files.h"
#include "app/tool/commands.h"
#include "app/tool/field_text.h"
#include "app/tool/tool_session.h"
#include "bench/support/bench_options.h"
#include "bench/support/cpu_counters.h"
#include "engine/files/key_node.h"
#include "engine/frame/bytes.h"

using namespace velmora;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Wall time on the steady clock, so waits for the disk count as much as computing. The clock is
// read right before and right after f: whatever must stay out of a figure has to be done before
// this call.
double seconds_of(const std::function<void()>& f) {
    const auto t = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// Takes its own copy because sorting reorders it, and the figures keep their order of runs. An
// even count gives the upper of the two middle values: of 1, 2, 3, 4 it is 3. An empty list gives
// 0, which main prints as "-" in the SQLite column.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Item {
    std::string date, serial, cost, maker, model, desc;
};

// The generator is seeded from the argument alone, so every call with the same n and seed gives
// the same items, and each run of a size stores the same records.
std::vector<Item> make_items(std::size_t n, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<Item> items(n);
    for (std::size_t i = 0; i < n; ++i) {
        // The texts fit with their end marks: 10 characters for the date, 10 for the serial
        // number, at most 8 for the cost (99998.99). Days stop at 28, so every month has them,
        // February too.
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

// Fields go by their position in the declaration, not by name: the order here (date, maker, model,
// description, serial) is not the order of Item. Fields 5 to 7 get the same for every item, as the
// literals 12, 0, 0 do in SQLite's INSERT. record must have room for data_length bytes.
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

// The rows of the table, in order: what is measured, and what each side syncs.
struct Row {
    const char* name;
    const char* engine_side;
    const char* sqlite_side;
    bool per_row = false;  // figures are per row, printed in microseconds
};
const Row kRows[] = {
    {"ADD, durable (us per row)", "ADD with flush: fdatasync of the data file", "autocommit INSERT, WAL, synchronous=FULL",
     true},
    {"ADD, durable, EXCLUSIVE (us per row)", "the same engine run", "the same, locking_mode=EXCLUSIVE", true},
    {"ADD, durable, journal (us per row)", "the same engine run", "autocommit INSERT, rollback journal, FULL", true},
    {"ADD unsynced, one sync at the end", "ADD without flush, FLUSH, fdatasync both", "one transaction, COMMIT at synchronous=FULL"},
    {"ADD unsynced, nothing synced", "ADD without flush, FLUSH", "one transaction, synchronous=OFF"},
    {"ADD unsynced, each row to the kernel", "the same engine run", "autocommit INSERT, WAL, synchronous=OFF"},
    {"scan in key order, all fields", "SET(key), NEXT", "SELECT * ORDER BY the index, every column"},
    {"scan in key order, cold cache", "the same, files closed and dropped", "the same, reopened, pages dropped"},
    {"scan in record order, all fields", "SET(file), NEXT (read-ahead)", "SELECT * (rowid order), every column"},
    {"scan in record order, one field", "the same engine run", "SELECT serial_no (rowid order)"},
    {"scan in record order, BUFFER", "BUFFER 1.0, SET(file), NEXT", "SELECT * (rowid order), every column"},
    {"10,000 GETs by key, per statement", "record image copied in, GET(key, key)", "bind, SELECT ... WHERE key, autocommit each"},
    {"10,000 GETs by key, one read txn", "the same (no transactions)", "the same SELECTs in BEGIN ... COMMIT"},
    {"10,000 GETs by key, EXCLUSIVE", "the same", "per statement, locking_mode=EXCLUSIVE"},
    {"BUILD", "read .DAT, encode, sort, write .K01, 2 syncs", "CREATE INDEX (synchronous=FULL)"},
    {"plain sort of the key entries", "std::sort of the entries in memory, no I/O", "(none)"},
    {"read, sort, write, sync", "read .DAT, std::sort, write .K01's bytes, 2 syncs", "(none)"},
};
// The last row is the least any BUILD does: read the data file as BUILD
// reads it (64 KiB at a time), sort the entries already in memory plainly,
// truncate the old key file and write the built file's bytes 64 KiB at a
// time, then BUILD's two syncs (the nodes, then the header naming them).
// Only the encoding of the keys from the records is left out.

// The peak resident sizes printed after the largest size's table, each a
// process of its own on a file of that size made at default settings.
const char* const kPeakRows[] = {"peak RSS: BUILD (default sort)", "peak RSS: BUILD, sort in memory",
                                 "peak RSS: velmora-tool check", "peak RSS: velmora-tool export",
                                 "peak RSS: velmora-tool rebuild"};

// The rows a run times: every row, or those whose label holds one of the
// words (in any case). A row's work runs when the row is wanted; the work
// that leaves the files and caches as a later wanted row finds them runs
// too, untimed or timed for nothing, so each row means what it means in a
// whole run.
class Selection {
public:
    static bool contains(const std::string& label, const std::string& word) {
        const auto lower = [](std::string t) {
            for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return t;
        };
        return lower(label).find(lower(word)) != std::string::npos;
    }
    // "key order,GETs": false when a word is empty or names no row.
    bool parse(const std::string& text) {
        words_.clear();
        std::size_t start = 0;
        for (;;) {
            const std::size_t comma = text.find(',', start);
            std::string word = text.substr(start, comma == std::string::npos ? comma : comma - start);
            word.erase(0, word.find_first_not_of(' '));
            word.erase(word.find_last_not_of(' ') + 1);
            bool named = false;
            for (const Row& r : kRows) named = named || contains(r.name, word);
            for (const char* peak : kPeakRows) named = named || contains(peak, word);
            if (word.empty() || !named) return false;
            words_.push_back(word);
            if (comma == std::string::npos) return true;
            start = comma + 1;
        }
    }
    bool wants(const std::string& label) const {
        if (words_.empty()) return true;
        for (const auto& w : words_)
            if (contains(label, w)) return true;
        return false;
    }
    bool wants_any(std::initializer_list<const char*> labels) const {
        for (const char* l : labels)
            if (wants(l)) return true;
        return false;
    }
    // Whether this row or one after it in the table is wanted: the work of
    // a row that later rows build on.
    bool from(const std::string& label) const {
        bool reached = false;
        for (const Row& r : kRows) {
            reached = reached || label == r.name;
            if (reached && wants(r.name)) return true;
        }
        return false;
    }

private:
    std::vector<std::string> words_;
};

// SQLite as it comes, and SQLite as a user who cares about speed sets it up.
const char* const kTunedPragmas[] = {"PRAGMA cache_size=-262144", "PRAGMA mmap_size=1073741824",
                                     "PRAGMA temp_store=MEMORY"};

// SQLite tuned's cache_size=-262144 in KiB: the engine's memory store
// for its tuned run, as QUEVM0=MEMORY,262144 gives it.
constexpr std::size_t kTunedMemoryKib = 262144;

using Times = std::map<std::string, std::vector<double>>;
struct Figures {
    Times engine, engine_tuned, sqlite, tuned, limit;
};

// The files' pages out of the kernel's cache (they are synced first, as
// dirty pages stay).
void drop_cached(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

// --- the engine

// The record images of the items, made before any timing: each side is
// timed from values ready in memory to the row stored.
std::vector<std::vector<std::uint8_t>> record_images(const files::FileDeclaration& inv, const std::vector<Item>& items) {
    // Each image is exactly data_length bytes, so copying image.size() bytes into the engine's
    // record fills it whole and nothing of the item before remains.
    std::vector<std::vector<std::uint8_t>> images(items.size(), std::vector<std::uint8_t>(inv.data_length));
    for (std::size_t i = 0; i < items.size(); ++i) fill_record(inv, items[i], images[i].data());
    return images;
}

// The items the lookups ask for, the same on both sides.
std::vector<std::size_t> lookup_order(std::size_t items) {
    // The fixed seed gives both sides the same 10,000 positions without passing them around. They
    // are drawn with repeats: from 10,000 items about 6,300 different ones are asked for. items
    // must be above 0, as the remainder is taken by it.
    std::mt19937 random(7);
    std::vector<std::size_t> order(10000);
    for (auto& i : order) i = random() % items;
    return order;
}

// Brings a file to disk, as an import does before it renames its copies.
void sync_file(const fs::path& path) {
    // Reading access is enough: fdatasync writes out the file's unwritten pages, whichever
    // descriptor they were written through. So it can be used while the engine still has the file
    // open.
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd >= 0) {
        ::fdatasync(fd);
        ::close(fd);
    }
}

// A memory store of kib KiB, set up as the program's start sets up the
// user's QUEVM0=MEMORY,KIB: it becomes the engine's memory budget.
bool give_memory_store(Engine& e, std::size_t kib) {
    auto* env = dynamic_cast<platform::FakeEnvironment*>(&e.rt.platform.environment);
    if (env == nullptr) return false;
    env->variables["QUEVM0"] = "MEMORY," + std::to_string(kib);
    const std::uint64_t bytes = e.rt.swap_stores.set_up(*env, e.rt.platform.files, env->random_seed());
    if (bytes == 0) return false;
    e.rt.memory.set_budget(static_cast<std::size_t>(bytes));
    return true;
}

// One run of the engine's rows; memory_kib 0: default settings, else a
// memory store of that many KiB.
void engine_run(const fs::path& dir, const std::vector<Item>& items, std::size_t flush_limit, std::size_t memory_kib,
                const Selection& want, Times& times) {
    const bool durable_rows = want.wants_any(
        {"ADD, durable (us per row)", "ADD, durable, EXCLUSIVE (us per row)", "ADD, durable, journal (us per row)"});
    if (!durable_rows && !want.from("ADD unsynced, one sync at the end")) return;
    fs::remove_all(dir);
    fs::create_directories(dir);
    const auto& inv = app::household_files()[0];
    app::tool::ToolSession s(dir.string());
    auto& e = s.engine();
    if (memory_kib > 0 && !give_memory_store(e, memory_kib))
        std::fprintf(stderr, "engine: the memory store of %zu KiB was not set up\n", memory_kib);
    const auto& sym = s.household().dict.file("INVENTOR");
    std::uint8_t* record = e.rt.global_table().data_at(sym.record_offset);
    std::string error;
    s.run([&] { e.files.CREATE(sym.file); }, error);
    const std::size_t flushed = std::min(flush_limit, items.size());
    const auto images = record_images(inv, items);
    const auto add = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            std::memcpy(record, images[i].data(), images[i].size());
            e.files.ADD(sym.file);
        }
    };
    ::sync();  // the durable rows start with nothing else left to write, on both sides
    if (durable_rows) {
        const double durable = seconds_of([&] { s.run([&] { add(0, flushed); }, error); });
        const double per_row = flushed ? durable / static_cast<double>(flushed) : 0;
        for (const char* name : {"ADD, durable (us per row)", "ADD, durable, EXCLUSIVE (us per row)",
                                 "ADD, durable, journal (us per row)"})
            times[name].push_back(per_row);
    } else {
        // The same records in the file, untimed: the file's bytes are the same.
        e.files.set_flush_after_change(sym.file, false);
        s.run([&] {
            add(0, flushed);
            e.files.FLUSH(sym.file);
        }, error);
    }
    if (!want.from("ADD unsynced, one sync at the end")) return;
    e.files.set_flush_after_change(sym.file, false);
    const double unsynced = seconds_of([&] {
        s.run([&] {
            add(flushed, items.size());
            e.files.FLUSH(sym.file);
        }, error);
    });
    const double synced = seconds_of([&] {
        sync_file(dir / "INVENTOR.DAT");
        sync_file(dir / "INVENTOR.K01");
    });
    times["ADD unsynced, nothing synced"].push_back(unsynced);
    times["ADD unsynced, each row to the kernel"].push_back(unsynced);
    times["ADD unsynced, one sync at the end"].push_back(unsynced + synced);
    e.files.set_flush_after_change(sym.file, true);
    const auto key_order = [&] {
        s.run([&] {
            e.files.SET(sym.key);
            while (e.files.NEXT(sym.file) == 0) {
            }
        }, error);
    };
    // Files closed and pages dropped next: what this scan leaves, no later row finds.
    if (want.wants("scan in key order, all fields")) times["scan in key order, all fields"].push_back(seconds_of(key_order));
    if (want.from("scan in key order, cold cache")) {
        // Opened again before the pages are dropped: OPEN's own reads are not timed.
        e.files.close_all();
        s.run([&] { e.files.OPEN(sym.file); }, error);
        drop_cached(dir / "INVENTOR.DAT");
        drop_cached(dir / "INVENTOR.K01");
        times["scan in key order, cold cache"].push_back(seconds_of(key_order));
    }
    if (want.from("scan in record order, all fields")) {
        const double record_order = seconds_of([&] {
            s.run([&] {
                e.files.SET(sym.file);
                while (e.files.NEXT(sym.file) == 0) {
                }
            }, error);
        });
        times["scan in record order, all fields"].push_back(record_order);
        times["scan in record order, one field"].push_back(record_order);
    }
    if (want.from("scan in record order, BUFFER"))
        times["scan in record order, BUFFER"].push_back(seconds_of([&] {
            s.run([&] {
                e.files.buffer_records(sym.file, 1.0);
                e.files.SET(sym.file);
                while (e.files.NEXT(sym.file) == 0) {
                }
                e.files.FLUSH(sym.file);
            }, error);
        }));
    // The items looked up, in the order SQLite looks them up; each GET starts
    // from the record image ready in memory, as each SELECT from its values.
    const std::vector<std::size_t> wanted = lookup_order(items.size());
    for (const char* name :
         {"10,000 GETs by key, per statement", "10,000 GETs by key, one read txn", "10,000 GETs by key, EXCLUSIVE"}) {
        if (!want.from(name)) continue;
        times[name].push_back(seconds_of([&] {
            s.run([&] {
                for (std::size_t i : wanted) {
                    std::memcpy(record, images[i].data(), images[i].size());
                    e.files.GET(sym.key, sym.key);
                }
            }, error);
        }));
    }
    if (want.from("BUILD"))
        times["BUILD"].push_back(seconds_of([&] { s.run([&] { e.files.BUILD(sym.file); }, error); }));
    if (!error.empty()) std::fprintf(stderr, "engine: %s\n", error.c_str());
    e.files.close_all();
    if (!want.from("plain sort of the key entries")) return;

    // The same entries as the key file holds them, shuffled, sorted plainly.
    std::ifstream key(dir / "INVENTOR.K01", std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(key)), {});
    const auto h = files::KeyHeader::decode(reinterpret_cast<const std::uint8_t*>(bytes.data()));
    constexpr std::size_t kEntry = 32;
    std::vector<std::array<std::uint8_t, kEntry>> entries;
    if (h.entry_size == kEntry) {
        // A built file's leaves are its last nodes.
        const std::uint32_t leaves = h.capacity ? (h.entries + h.capacity - 1) / h.capacity : 0;
        for (std::uint32_t n = h.nodes - leaves + 1; n <= h.nodes && leaves > 0; ++n) {
            const auto* node = reinterpret_cast<const std::uint8_t*>(bytes.data()) + std::size_t{512} * n;
            for (int i = 0; i < node[0]; ++i) {
                std::array<std::uint8_t, kEntry> entry{};
                std::memcpy(entry.data(), node + 13 + i * kEntry, kEntry);
                entries.push_back(entry);
            }
        }
    }
    std::shuffle(entries.begin(), entries.end(), std::mt19937(3));
    auto entries_again = entries;
    const auto entry_order = [](const auto& a, const auto& b) {
        const int c = std::memcmp(a.data() + 4, b.data() + 4, kEntry - 4);
        return c != 0 ? c < 0 : frame::get32(a.data()) < frame::get32(b.data());
    };
    times["plain sort of the key entries"].push_back(
        seconds_of([&] { std::sort(entries.begin(), entries.end(), entry_order); }));

    const fs::path reference = dir / "REFERENCE.K01";
    std::ofstream(reference, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    times["read, sort, write, sync"].push_back(seconds_of([&] {
        constexpr std::size_t kChunk = 64 * 1024;
        std::vector<char> chunk(kChunk);
        const int data = ::open((dir / "INVENTOR.DAT").c_str(), O_RDONLY);
        for (off_t at = 0;; at += kChunk)
            if (::pread(data, chunk.data(), kChunk, at) <= 0) break;
        ::close(data);
        std::sort(entries_again.begin(), entries_again.end(), entry_order);
        const int out = ::open(reference.c_str(), O_WRONLY | O_TRUNC);
        for (std::size_t at = 512; at < bytes.size(); at += kChunk)
            if (::pwrite(out, bytes.data() + at, std::min(kChunk, bytes.size() - at), static_cast<off_t>(at)) < 0) break;
        ::fdatasync(out);
        if (::pwrite(out, bytes.data(), std::min<std::size_t>(512, bytes.size()), 0) < 0) std::perror("pwrite");
        ::fdatasync(out);
        ::close(out);
    }));
}

// --- SQLite

void exec(sqlite3* db, const char* sql) {
    // SQLite allocates the message, so sqlite3_free must release it. A failed statement is only
    // reported; the run goes on.
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s\n", message);
        sqlite3_free(message);
    }
}

// The columns stand in the order of the engine's fields, and the INSERT relies on it as it names
// none. The dates are bound as text like "1990-01-31": SQLite keeps such text as it is in an
// INTEGER column, and it sorts by date.
const char* kTable =
    "CREATE TABLE inventory (date_purch INTEGER, manu_name TEXT, model_no TEXT, item_desc TEXT, serial_no TEXT,"
    " warr INTEGER, extwarrdate INTEGER, extwarranty INTEGER, cost REAL)";
const char* kIndex = "CREATE INDEX inven_key ON inventory (date_purch, serial_no, cost)";

sqlite3* open_db(const fs::path& path, const char* journal, bool tuned, bool exclusive = false, bool create = true) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    if (tuned)
        for (const char* pragma : kTunedPragmas) exec(db, pragma);
    if (exclusive) exec(db, "PRAGMA locking_mode=EXCLUSIVE");
    exec(db, journal);
    exec(db, "PRAGMA synchronous=FULL");
    if (create) {
        exec(db, kTable);
        exec(db, kIndex);
    }
    return db;
}

// Inserts rows [from, to) with a prepared statement; the costs as numbers.
void insert(sqlite3* db, const std::vector<Item>& items, const std::vector<double>& costs, std::size_t from,
            std::size_t to) {
    // Opens no transaction itself: called alone, each row commits by itself; between BEGIN and
    // COMMIT all rows are one transaction. The callers choose by this what is measured.
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO inventory VALUES (?, ?, ?, ?, ?, 12, 0, 0, ?)", -1, &st, nullptr);
    for (std::size_t i = from; i < to; ++i) {
        const Item& it = items[i];
        // SQLITE_STATIC lets SQLite use the strings in place instead of copying them. That holds
        // because items outlives the statement.
        sqlite3_bind_text(st, 1, it.date.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 2, it.maker.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 3, it.model.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 4, it.desc.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 5, it.serial.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_double(st, 6, costs[i]);
        sqlite3_step(st);
        // A statement that has been stepped must be reset before it can take the next row's
        // values.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
}

// Reads every column of every row the query gives.
std::size_t scan(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    const int columns = sqlite3_column_count(st);
    std::size_t n = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0; c < columns; ++c)
            n += sqlite3_column_type(st, c) == SQLITE_TEXT ? static_cast<std::size_t>(sqlite3_column_bytes(st, c))
                                                          : static_cast<std::size_t>(sqlite3_column_int64(st, c) & 1);
    sqlite3_finalize(st);
    return n;
}

void sqlite_run(const fs::path& dir, const std::vector<Item>& items, std::size_t flush_limit, bool tuned,
                const Selection& want, Times& fig) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::size_t flushed = std::min(flush_limit, items.size());
    const double rows = flushed ? static_cast<double>(flushed) : 1.0;
    const auto open = [tuned](const fs::path& path, const char* journal, bool exclusive = false) {
        return open_db(path, journal, tuned, exclusive);
    };
    std::vector<double> costs(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) costs[i] = std::strtod(items[i].cost.c_str(), nullptr);
    // Each of these rows has a database of its own.
    if (want.wants("ADD, durable (us per row)")) {
        sqlite3* wal = open(dir / "wal.db", "PRAGMA journal_mode=WAL");
        ::sync();
        fig["ADD, durable (us per row)"].push_back(seconds_of([&] { insert(wal, items, costs, 0, flushed); }) / rows);
        sqlite3_close(wal);
    }
    if (want.wants("ADD, durable, EXCLUSIVE (us per row)")) {
        sqlite3* exclusive = open(dir / "exclusive.db", "PRAGMA journal_mode=WAL", true);
        ::sync();
        fig["ADD, durable, EXCLUSIVE (us per row)"].push_back(
            seconds_of([&] { insert(exclusive, items, costs, 0, flushed); }) / rows);
        sqlite3_close(exclusive);
        fs::remove(dir / "exclusive.db");
        fs::remove(dir / "exclusive.db-wal");
    }
    if (want.wants("ADD, durable, journal (us per row)")) {
        sqlite3* journal = open(dir / "journal.db", "PRAGMA journal_mode=DELETE");
        ::sync();
        fig["ADD, durable, journal (us per row)"].push_back(
            seconds_of([&] { insert(journal, items, costs, 0, flushed); }) / rows);
        sqlite3_close(journal);
    }
    if (want.wants("ADD unsynced, nothing synced")) {
        sqlite3* off = open(dir / "unsynced.db", "PRAGMA journal_mode=DELETE");
        insert(off, items, costs, 0, flushed);
        exec(off, "PRAGMA synchronous=OFF");
        fig["ADD unsynced, nothing synced"].push_back(seconds_of([&] {
            exec(off, "BEGIN");
            insert(off, items, costs, flushed, items.size());
            exec(off, "COMMIT");
        }));
        sqlite3_close(off);
        fs::remove(dir / "unsynced.db");
    }
    if (want.wants("ADD unsynced, each row to the kernel")) {
        // Each INSERT its own transaction, its pages written to the WAL at
        // commit: like an engine ADD, every row reaches the kernel at once.
        sqlite3* each = open(dir / "each.db", "PRAGMA journal_mode=WAL");
        insert(each, items, costs, 0, flushed);
        exec(each, "PRAGMA synchronous=OFF");
        fig["ADD unsynced, each row to the kernel"].push_back(
            seconds_of([&] { insert(each, items, costs, flushed, items.size()); }));
        sqlite3_close(each);
        fs::remove(dir / "each.db");
        fs::remove(dir / "each.db-wal");
        fs::remove(dir / "each.db-shm");
    }
    // The one database the later rows read.
    if (!want.from("ADD unsynced, one sync at the end")) return;
    sqlite3* db = open(dir / "inventory.db", "PRAGMA journal_mode=DELETE");
    insert(db, items, costs, 0, flushed);
    fig["ADD unsynced, one sync at the end"].push_back(seconds_of([&] {
        exec(db, "BEGIN");
        insert(db, items, costs, flushed, items.size());
        exec(db, "COMMIT");
    }));
    const char* const key_order = "SELECT * FROM inventory ORDER BY date_purch, serial_no, cost";
    // Reopened and its pages dropped next: what this scan leaves, no later row finds.
    if (want.wants("scan in key order, all fields"))
        fig["scan in key order, all fields"].push_back(seconds_of([&] { scan(db, key_order); }));
    sqlite3_close(db);
    if (!want.from("scan in key order, cold cache")) return;
    drop_cached(dir / "inventory.db");
    db = open_db(dir / "inventory.db", "PRAGMA journal_mode=DELETE", tuned, false, false);
    fig["scan in key order, cold cache"].push_back(seconds_of([&] { scan(db, key_order); }));
    if (want.from("scan in record order, all fields"))
        fig["scan in record order, all fields"].push_back(seconds_of([&] { scan(db, "SELECT * FROM inventory"); }));
    if (want.from("scan in record order, one field"))
        fig["scan in record order, one field"].push_back(
            seconds_of([&] { scan(db, "SELECT serial_no FROM inventory"); }));
    if (want.from("scan in record order, BUFFER"))
        fig["scan in record order, BUFFER"].push_back(seconds_of([&] { scan(db, "SELECT * FROM inventory"); }));
    sqlite3_stmt* get = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM inventory WHERE date_purch = ? AND serial_no = ? AND cost = ? LIMIT 1", -1,
                       &get, nullptr);
    const std::vector<std::size_t> wanted = lookup_order(items.size());
    auto lookups = [&] {
        for (std::size_t i : wanted) {
            const Item& it = items[i];
            sqlite3_bind_text(get, 1, it.date.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(get, 2, it.serial.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_double(get, 3, costs[i]);
            if (sqlite3_step(get) == SQLITE_ROW)
                for (int c = 0; c < 9; ++c) sqlite3_column_bytes(get, c);
            sqlite3_reset(get);
        }
    };
    if (want.from("10,000 GETs by key, per statement"))
        fig["10,000 GETs by key, per statement"].push_back(seconds_of(lookups));
    if (want.from("10,000 GETs by key, one read txn"))
        fig["10,000 GETs by key, one read txn"].push_back(seconds_of([&] {
            exec(db, "BEGIN");
            lookups();
            exec(db, "COMMIT");
        }));
    if (want.from("10,000 GETs by key, EXCLUSIVE")) {
        exec(db, "PRAGMA locking_mode=EXCLUSIVE");
        fig["10,000 GETs by key, EXCLUSIVE"].push_back(seconds_of(lookups));
    }
    sqlite3_finalize(get);
    if (want.wants("BUILD")) {
        exec(db, "DROP INDEX inven_key");
        fig["BUILD"].push_back(seconds_of([&] { exec(db, kIndex); }));
    }
    sqlite3_close(db);
}

// --- this machine's limits for the same work

// The least each row's work takes here: the writes, syncs, reads and copies
// a record file of that size needs at the least, with no index or format.
void limits_run(const fs::path& dir, std::size_t n, std::size_t flush_limit, const Selection& want, Figures& fig) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    constexpr std::size_t kSlot = 120, kHeader = 512;
    const std::size_t flushed = std::min(flush_limit, n);
    const fs::path path = dir / "append.dat";
    std::vector<std::uint8_t> slot(kSlot, 'x'), header(kHeader, 'h');
    auto& limit = fig.limit;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return;
    bool ok = ::pwrite(fd, header.data(), kHeader, 0) == static_cast<ssize_t>(kHeader);
    off_t end = kHeader;
    ::fdatasync(fd);
    ::sync();
    // A durable change: its slot appended, the header rewritten, one fdatasync.
    const bool durable_rows = want.wants_any(
        {"ADD, durable (us per row)", "ADD, durable, EXCLUSIVE (us per row)", "ADD, durable, journal (us per row)"});
    const double durable = seconds_of([&] {
        for (std::size_t i = 0; i < flushed && ok; ++i, end += kSlot) {
            ok = ::pwrite(fd, slot.data(), kSlot, end) == static_cast<ssize_t>(kSlot) &&
                 ::pwrite(fd, header.data(), kHeader, 0) == static_cast<ssize_t>(kHeader);
            if (durable_rows) ::fdatasync(fd);
        }
    });
    const double per_row = flushed ? durable / static_cast<double>(flushed) : 0;
    if (durable_rows)
        for (const char* name : {"ADD, durable (us per row)", "ADD, durable, EXCLUSIVE (us per row)",
                                 "ADD, durable, journal (us per row)"})
            limit[name].push_back(per_row);
    if (!want.from("ADD unsynced, one sync at the end")) {
        ::close(fd);
        fs::remove_all(dir);
        return;
    }
    // An unsynced change: one 120-byte write to the kernel.
    const double appends = seconds_of([&] {
        for (std::size_t i = flushed; i < n && ok; ++i, end += kSlot)
            ok = ::pwrite(fd, slot.data(), kSlot, end) == static_cast<ssize_t>(kSlot);
    });
    const double synced = seconds_of([&] { ::fdatasync(fd); });
    limit["ADD unsynced, nothing synced"].push_back(appends);
    limit["ADD unsynced, each row to the kernel"].push_back(appends);
    limit["ADD unsynced, one sync at the end"].push_back(appends + synced);
    // A scan: a copy of the whole file already in memory.
    const std::size_t bytes = static_cast<std::size_t>(end);
    std::vector<std::uint8_t> whole(bytes), copy(bytes);
    ok = ok && ::pread(fd, whole.data(), bytes, 0) == static_cast<ssize_t>(bytes);
    const double copied = seconds_of([&] { std::memcpy(copy.data(), whole.data(), bytes); });
    for (const char* name : {"scan in key order, all fields", "scan in record order, all fields",
                             "scan in record order, one field", "scan in record order, BUFFER"})
        limit[name].push_back(copied);
    // A cold scan: the file read from the disk, 64 KiB at a time.
    drop_cached(path);
    limit["scan in key order, cold cache"].push_back(seconds_of([&] {
        for (std::size_t at = 0; at < bytes; at += 65536)
            if (::pread(fd, copy.data(), std::min<std::size_t>(65536, bytes - at), static_cast<off_t>(at)) <= 0) break;
    }));
    // A lookup: one positioned read of a slot.
    const std::vector<std::size_t> wanted = lookup_order(n);
    const double reads = seconds_of([&] {
        for (std::size_t i : wanted)
            if (::pread(fd, slot.data(), kSlot, static_cast<off_t>(kHeader + i * kSlot)) < 0) break;
    });
    for (const char* name :
         {"10,000 GETs by key, per statement", "10,000 GETs by key, one read txn", "10,000 GETs by key, EXCLUSIVE"})
        limit[name].push_back(reads);
    // BUILD: everything it does but encoding the keys (the engine's run).
    const auto& reference = fig.engine["read, sort, write, sync"];
    if (!reference.empty()) limit["BUILD"].push_back(reference.back());
    ::close(fd);
    if (!ok) std::fprintf(stderr, "limits: a read or write failed\n");
    fs::remove_all(dir);
}

// --- peak memory, each in a fresh process

double peak_mib() {
    // VmHWM is the most memory the process has ever held, in KiB, and it does not fall again; that
    // is why each figure needs a fresh process. A line with 12288 kB gives 12.0; if the file
    // cannot be read the result is 0.
    std::FILE* status = std::fopen("/proc/self/status", "r");
    char line[256];
    double kib = 0;
    while (status && std::fgets(line, sizeof line, status))
        if (std::strncmp(line, "VmHWM:", 6) == 0) kib = std::strtod(line + 6, nullptr);
    if (status) std::fclose(status);
    return kib / 1024.0;
}

// "--build-only DIR CEILING [RUNS]": a BUILD of the inventory file; prints
// the peak resident size and whether the sort spilled, and with RUNS the
// median seconds of that many BUILDs in a row.
int build_only(const char* dir, std::size_t sort_ceiling, std::size_t runs) {
    app::tool::ToolSession s(dir);
    auto& e = s.engine();
    e.files.sort_ceiling_bytes = sort_ceiling;
    std::string error;
    std::vector<double> times;
    for (std::size_t i = 0; i < std::max<std::size_t>(1, runs) && error.empty(); ++i)
        times.push_back(seconds_of([&] { s.run([&] { e.files.BUILD(s.household().dict.file("INVENTOR").file); }, error); }));
    e.files.close_all();
    std::printf("%.1f %d", peak_mib(), e.files.last_build_spilled ? 1 : 0);
    if (runs) std::printf(" %.4f", median(times));
    std::printf("\n");
    return error.empty() ? 0 : 1;
}

// "--add-only DIR N FLUSH": a new inventory file and N ADDs, each flushed
// when FLUSH is 1; prints their time. For profiling (strace -c, perf) the
// engine alone.
int add_only(const char* dir, std::size_t n, bool flush) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    const auto items = make_items(n, 42);
    const auto& inv = app::household_files()[0];
    app::tool::ToolSession s(dir);
    auto& e = s.engine();
    const auto& sym = s.household().dict.file("INVENTOR");
    std::uint8_t* record = e.rt.global_table().data_at(sym.record_offset);
    const auto images = record_images(inv, items);
    std::string error;
    bench::CpuCounters counters;
    rusage r0{};
    getrusage(RUSAGE_SELF, &r0);
    const auto t0 = Clock::now();
    counters.start();
    s.run([&] {
        e.files.CREATE(sym.file);
        e.files.set_flush_after_change(sym.file, flush);
        for (const auto& image : images) {
            std::memcpy(record, image.data(), image.size());
            e.files.ADD(sym.file);
        }
    }, error);
    const auto c = counters.stop();
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    auto secs = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    const double per = n > 0 ? static_cast<double>(n) : 1.0;
    std::printf("%zu ADDs: %.4f s (user %.3f s, system %.3f s); per ADD: %.0f user cycles, %.0f kernel cycles, "
                "%.0f user instructions\n",
                n, std::chrono::duration<double>(Clock::now() - t0).count(), secs(ru.ru_utime) - secs(r0.ru_utime),
                secs(ru.ru_stime) - secs(r0.ru_stime), c.user_cycles / per, c.kernel_cycles / per,
                c.user_instructions / per);
    e.files.close_all();
    if (!error.empty()) std::fprintf(stderr, "engine: %s\n", error.c_str());
    return error.empty() ? 0 : 1;
}

// "--add-reps DIR N REPS": the unsynced-ADD row's engine run (the first
// 2,000 records untimed, the rest and a FLUSH timed) REPS times in this
// process, each on a new file; prints the least and the median time. For
// comparing two builds with less noise than a whole table gives.
int add_reps(const char* dir, std::size_t n, int reps) {
    const std::size_t untimed = std::min<std::size_t>(2000, n);
    const auto items = make_items(n, 42);
    const auto& inv = app::household_files()[0];
    const auto images = record_images(inv, items);
    std::vector<double> t;
    for (int r = 0; r < reps; ++r) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        app::tool::ToolSession s(dir);
        auto& e = s.engine();
        const auto& sym = s.household().dict.file("INVENTOR");
        std::uint8_t* record = e.rt.global_table().data_at(sym.record_offset);
        std::string error;
        s.run([&] {
            e.files.CREATE(sym.file);
            e.files.set_flush_after_change(sym.file, false);
            for (std::size_t i = 0; i < untimed; ++i) {
                std::memcpy(record, images[i].data(), images[i].size());
                e.files.ADD(sym.file);
            }
            e.files.FLUSH(sym.file);
        }, error);
        t.push_back(seconds_of([&] {
            s.run([&] {
                for (std::size_t i = untimed; i < n; ++i) {
                    std::memcpy(record, images[i].data(), images[i].size());
                    e.files.ADD(sym.file);
                }
                e.files.FLUSH(sym.file);
            }, error);
        }));
        e.files.close_all();
        if (!error.empty()) {
            std::fprintf(stderr, "engine: %s\n", error.c_str());
            return 1;
        }
    }
    std::sort(t.begin(), t.end());
    std::printf("%zu ADDs and a FLUSH: least %.3f ms, median %.3f ms of %d\n", n - untimed, t[0] * 1e3,
                t[t.size() / 2] * 1e3, reps);
    return 0;
}

// "--tool-only DIR COMMAND FILE": a data tool command, its output dropped;
// prints the peak resident size.
int tool_only(const char* dir, const char* command, const char* file) {
    std::istringstream in;
    std::ostringstream err;
    // Written to the null device rather than to a string, so that an export's text does not add to
    // the peak being measured.
    std::ofstream out("/dev/null");
    app::tool::Streams io{in, out, err};
    const int code = app::tool::run_tool({"-C", dir, command, file}, io);
    std::printf("%.1f %d\n", peak_mib(), code);
    // The command's own exit code goes to the parent as the second number printed, so this process
    // ends with 0 even when the command failed.
    return 0;
}

// Runs this program again with args (no shell between, so any directory
// name will do) and reads the "MiB flag" line it prints.
double child_peak_mib(const std::vector<std::string>& args, int& flag) {
    flag = 0;
    int out[2];
    if (::pipe(out) != 0) return 0;
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        ::execv("/proc/self/exe", argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    double mib = 0;
    if (std::FILE* from = ::fdopen(out[0], "r")) {
        if (std::fscanf(from, "%lf %d", &mib, &flag) != 2) mib = 0;
        std::fclose(from);
    } else {
        ::close(out[0]);
    }
    if (child > 0) ::waitpid(child, nullptr, 0);
    return mib;
}

}  // namespace

int main(int argc, char** argv) {
    if ((argc == 4 || argc == 5) && std::string(argv[1]) == "--build-only")
        return build_only(argv[2], std::strtoull(argv[3], nullptr, 10), argc == 5 ? std::strtoull(argv[4], nullptr, 10) : 0);
    if (argc == 5 && std::string(argv[1]) == "--add-reps")
        return add_reps(argv[2], std::stoul(argv[3]), std::max(1, std::stoi(argv[4])));
    if (argc == 5 && std::string(argv[1]) == "--add-only")
        return add_only(argv[2], std::strtoull(argv[3], nullptr, 10), std::string(argv[4]) == "1");
    if (argc == 5 && std::string(argv[1]) == "--tool-only") return tool_only(argv[2], argv[3], argv[4]);
    std::vector<std::size_t> sizes{10000, 100000, 1000000};
    std::size_t runs = 3;
    std::size_t flush_limit = 2000;
    fs::path dir = fs::temp_directory_path() / "velmora-bench";
    bool keep = false;
    Selection want;
    bench::read_options(
        argc, argv,
        "The file engine's record statements on the inventory file beside SQLite doing the same work;\n"
        "medians of the runs, and engine time / SQLite time (below 1 the engine is faster).",
        {
            {"--sizes", "N,N,...", "the numbers of records, one table each (default 10000,100000,1000000)",
             [&](const std::string& v) { return bench::parse_counts(v, sizes); }},
            {"--runs", "N", "runs of each size; the tables show medians (default 3)",
             [&](const std::string& v) { return bench::parse_count(v, runs); }},
            {"--flush-limit", "N", "how many of the records are added durably, one by one (default 2000)",
             [&](const std::string& v) { return bench::parse_count(v, flush_limit); }},
            {"--dir", "DIR", "where the files are made (default the temporary directory)",
             [&](const std::string& v) {
                 dir = v;
                 return !v.empty();
             }},
            {"--rows", "WORD,WORD",
             "only the rows whose label holds one of the words, in any case, e.g.\n"
             "                         \"key order,GETs\" or \"peak RSS\" (default every row); the files and\n"
             "                         caches the chosen rows find are made as in a whole run",
             [&](const std::string& v) { return want.parse(v); }},
            {"--keep", "", "keep the files afterwards", [&](const std::string&) { return keep = true; }},
        });
    std::printf("Ratio: engine time / the other's time (below 1 the engine is faster).\n");
    std::printf("Each side runs twice. SQLite: with its defaults, and tuned (%s; %s; %s).\n", kTunedPragmas[0],
                kTunedPragmas[1], kTunedPragmas[2]);
    std::printf("The engine: with its default settings (no memory store), and tuned: given a memory store of %zu KiB\n"
                "(QUEVM0=MEMORY,%zu, set up as the program's start sets it up), the 256 MiB that SQLite tuned's\n"
                "cache_size gives its cache; its buffers, caches, mapped reads and sort are sized from that budget.\n",
                kTunedMemoryKib, kTunedMemoryKib);
    std::printf("\n%-38s %-50s %s\n", "row", "the engine", "SQLite");
    for (const Row& r : kRows)
        if (want.wants(r.name)) std::printf("%-38s %-50s %s\n", r.name, r.engine_side, r.sqlite_side);
    std::printf("\nBoth sides store the same records with the same index (date, serial number, cost), each\n"
                "timed from values ready in memory. A durable engine ADD syncs only its data file: the key\n"
                "file is an index, marked as changing and rebuilt from the data file after a crash, and is\n"
                "synced at CLOSE; SQLite's WAL commit syncs the row and its index entry together. Each durable\n"
                "row starts after a sync(), so that neither side's syncs wait for what the other left unwritten.\n"
                "An unsynced engine ADD writes its record to the kernel at once (a killed process loses at most the\n"
                "change under way); SQLite's one transaction writes to the kernel only when its cache spills and at\n"
                "COMMIT, and a killed process loses the whole transaction: its autocommit row in WAL mode is the one\n"
                "that keeps what the engine keeps.\n");
    std::printf("BUILD's references: the plain sort is std::sort of the built key file's entries, shuffled, already in\n"
                "memory (no reads, writes or syncs); \"read, sort, write, sync\" reads the data file 64 KiB at a time,\n"
                "sorts those entries the same way, truncates a copy of the key file, writes the built file's bytes 64 KiB\n"
                "at a time and syncs twice as BUILD does (nodes, then the header): all BUILD does but encoding the keys;\n"
                "it is BUILD's limit (from the default-settings run).\n");
    std::printf("Limits, measured in the same run on a file of 120-byte slots: a durable row is one append, a header\n"
                "rewrite and fdatasync; an unsynced row one 120-byte write; a warm scan a memory copy of the file;\n"
                "a cold scan the file read after its pages are dropped; a GET one positioned read of a slot.\n"
                "Cold scans: the engine's files closed, SQLite's database reopened, and the files' pages dropped\n"
                "from the kernel's cache (posix_fadvise DONTNEED). The record-order scan reads every column on\n"
                "SQLite's side and copies each record on the engine's; the one-field row reads one column.\n");
    std::printf("Columns: engine and SQLite at their defaults; \"engine+mem\" the engine with the %zu KiB memory store,\n"
                "\"SQL tuned\" SQLite tuned; e/SQL = engine / SQLite (both defaults), e+m/tuned = engine+mem / SQL tuned\n"
                "(both with 256 MiB), e/limit and e+m/limit each engine column / limit.\n",
                kTunedMemoryKib);
    Selection build_only_rows;
    build_only_rows.parse("BUILD");
    for (std::size_t n : sizes) {
        const auto items = make_items(n, 42);
        Figures fig;
        for (std::size_t r = 0; r < runs; ++r) {
            engine_run(dir / "engine", items, flush_limit, 0, want, fig.engine);
            engine_run(dir / "engine", items, flush_limit, kTunedMemoryKib, want, fig.engine_tuned);
            sqlite_run(dir / "sqlite", items, flush_limit, false, want, fig.sqlite);
            sqlite_run(dir / "sqlite", items, flush_limit, true, want, fig.tuned);
            limits_run(dir / "limits", n, flush_limit, want, fig);
        }
        std::printf("\n%zu inventory records (median of %zu runs, seconds; durable rows: microseconds per row over the\n"
                    "first %zu; limit: this machine's least for the work; engine+mem: a %zu KiB memory store)\n",
                    n, runs, std::min(flush_limit, n), kTunedMemoryKib);
        std::printf("%-38s %10s %10s %10s %10s %10s %9s %9s %9s %9s\n", "operation", "engine", "engine+mem", "SQLite",
                    "SQL tuned", "limit", "e/SQL", "e+m/tuned", "e/limit", "e+m/limit");
        const auto cell = [](double v, bool per_row) {
            char text[32];
            if (!(v > 0)) std::snprintf(text, sizeof text, "-");
            else std::snprintf(text, sizeof text, per_row ? "%.1f" : "%.6f", per_row ? v * 1e6 : v);
            return std::string(text);
        };
        const auto ratio = [](double a, double b) {
            char text[32];
            if (a > 0 && b > 0) std::snprintf(text, sizeof text, "%.2f", a / b);
            else std::snprintf(text, sizeof text, "-");
            return std::string(text);
        };
        for (const Row& row : kRows) {
            if (!want.wants(row.name)) continue;
            const double e = median(fig.engine[row.name]), m = median(fig.engine_tuned[row.name]),
                         q = median(fig.sqlite[row.name]), t = median(fig.tuned[row.name]),
                         l = median(fig.limit[row.name]);
            std::printf("%-38s %10s %10s %10s %10s %10s %9s %9s %9s %9s\n", row.name, cell(e, row.per_row).c_str(),
                        cell(m, row.per_row).c_str(), cell(q, row.per_row).c_str(), cell(t, row.per_row).c_str(),
                        cell(l, row.per_row).c_str(), ratio(e, q).c_str(), ratio(m, t).c_str(), ratio(e, l).c_str(),
                        ratio(m, l).c_str());
        }
        const auto goal = [&](const char* name, double a, double b, const char* limit) {
            if (a > 0 && b > 0) std::printf("%-42s %8.2f (goal %s)\n", name, a / b, limit);
        };
        const double build = median(fig.engine["BUILD"]);
        goal("BUILD / CREATE INDEX", build, median(fig.sqlite["BUILD"]), "<= 0.5");
        goal("BUILD, engine+mem / CREATE INDEX, tuned", median(fig.engine_tuned["BUILD"]), median(fig.tuned["BUILD"]),
             "<= 0.5");
        goal("BUILD / plain sort", build, median(fig.engine["plain sort of the key entries"]), "<= 2.5");
        goal("BUILD / read, sort, write, sync", build, median(fig.engine["read, sort, write, sync"]), "<= 2.5");
        bool peaks = false;
        for (const char* label : kPeakRows) peaks = peaks || want.wants(label);
        if (n == sizes.back() && peaks) {
            // A file of that size made and built at default settings, as today's.
            Times unused;
            engine_run(dir / "engine", items, 0, 0, build_only_rows, unused);
            const std::string self = argv[0], at = (dir / "engine").string();
            const std::vector<std::string> commands[] = {
                {self, "--build-only", at, "0"},
                {self, "--build-only", at, std::to_string(SIZE_MAX / 4)},
                {self, "--tool-only", at, "check", "INVENTOR"},
                {self, "--tool-only", at, "export", "INVENTOR"},
                {self, "--tool-only", at, "rebuild", "INVENTOR"}};
            for (std::size_t i = 0; i < std::size(kPeakRows); ++i) {
                if (!want.wants(kPeakRows[i])) continue;
                int flag = 0;
                const double mib = child_peak_mib(commands[i], flag);
                const bool build_row = i < 2;
                std::printf("%-36s %10.1f MiB", kPeakRows[i], mib);
                if (build_row) std::printf("%s\n", flag ? " (spilled)" : "");
                else std::printf(" (exit %d)\n", flag);
            }
        }
        std::fflush(stdout);
    }
    if (!keep) fs::remove_all(dir);
    return 0;
}
