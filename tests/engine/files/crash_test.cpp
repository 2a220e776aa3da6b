// A child process changes a file with a script of ADD (appending and
// reusing slots), PUT (with and without a key change) and DELETE and is
// killed at one call that changes a file; the parent then opens the files as
// the program's start does and checks them. Repeated for every such call.
//
// VELMORA_CRASH_SEEDS=n runs n scripts instead of one, each also with torn
// writes (half of the bytes, then the kill); the figures go to standard output.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>

#include "tests/engine/files/file_fixture.h"

namespace velmora::files {
namespace {

using testing::Harness;

files::FileDeclaration crash_file() {
    return testing::make_file("CRASH", "CRA", {testing::text("NAME", 40), testing::text("NOTE", 8)}, {1});
}

struct Record {
    std::string name;
    std::string note;
    bool operator==(const Record&) const = default;
};

// The files' contents as the script leaves them after each statement.
struct Model {
    std::map<std::uint32_t, Record> live;
    std::vector<std::uint32_t> deleted;  // most recently deleted last
    std::uint32_t slots = 0;

    std::uint32_t add(const Record& r) {
        std::uint32_t n = 0;
        if (!deleted.empty()) {
            n = deleted.back();
            deleted.pop_back();
        } else {
            n = ++slots;
        }
        live[n] = r;
        return n;
    }
    void remove(std::uint32_t n) {
        live.erase(n);
        deleted.push_back(n);
    }
    // Record order, and key order (blank names have no entry); without the
    // record `except` when it is given.
    std::string record_order(std::uint32_t except = 0) const {
        std::string out;
        for (const auto& [n, r] : live)
            if (n != except) out += std::to_string(n) + ":" + r.name + "/" + r.note + ",";
        return out;
    }
    std::string key_order(std::uint32_t except = 0) const {
        std::vector<std::pair<std::string, std::uint32_t>> keys;
        for (const auto& [n, r] : live)
            if (!r.name.empty() && n != except) keys.emplace_back(r.name, n);
        std::sort(keys.begin(), keys.end());
        std::string out;
        for (const auto& [name, n] : keys) out += std::to_string(n) + ":" + name + ",";
        return out;
    }
};

enum class Kind { Add, PutKey, PutNote, Delete };
struct Step {
    Kind kind;
    std::uint32_t record = 0;  // the record changed (ADD: the slot it takes)
    Record value;
};

struct Script {
    std::vector<Record> setup;        // added, without kills, before the script runs
    std::vector<Step> steps;
    std::vector<Model> states;        // states[i]: after i steps
};

std::string name_for(std::mt19937& random) {
    if (random() % 9 == 0) return "";  // a blank key: no entry
    return "N" + std::to_string(random() % 400);
}

Script make_script(unsigned seed, int setup_records, int steps) {
    std::mt19937 random(seed);
    Script s;
    Model m;
    for (int i = 0; i < setup_records; ++i) {
        s.setup.push_back({name_for(random), "S" + std::to_string(i)});
        m.add(s.setup.back());
    }
    s.states.push_back(m);
    for (int i = 0; i < steps; ++i) {
        Step step;
        const unsigned pick = random() % 10;
        step.kind = m.live.size() < 3 || pick < 4 ? Kind::Add
                    : pick < 6                    ? Kind::PutKey
                    : pick < 7                    ? Kind::PutNote
                                                  : Kind::Delete;
        if (step.kind != Kind::Add) {
            auto it = m.live.begin();
            std::advance(it, static_cast<long>(random() % m.live.size()));
            step.record = it->first;
            step.value = it->second;
        }
        switch (step.kind) {
            case Kind::Add:
                step.value = {name_for(random), "A" + std::to_string(i)};
                step.record = m.add(step.value);
                break;
            case Kind::PutKey:
                step.value.name = name_for(random);
                m.live[step.record] = step.value;
                break;
            case Kind::PutNote:
                step.value.note = "P" + std::to_string(i);
                m.live[step.record] = step.value;
                break;
            case Kind::Delete: m.remove(step.record); break;
        }
        s.steps.push_back(step);
        s.states.push_back(m);
    }
    return s;
}

void set_record(Harness& h, const Record& r) {
    h.set_text(0, 1, r.name);
    h.set_text(0, 2, r.note);
}

// The child: opens the files, runs the steps, writes the number of each
// finished step to the pipe, then closes. Killed where kill_at says.
[[noreturn]] void run_child(const std::string& dir, const Script& s, int kill_at, bool tear, int out) {
    auto say = [&](const std::string& text) {
        const std::string line = text + "\n";
        if (::write(out, line.data(), line.size()) < 0) ::_exit(4);
    };
    Harness h({crash_file()}, dir);
    h.fs.skip_flush = true;  // a kill loses nothing the kernel holds: syncing only costs time here
    int calls = 0;
    try {
        if (h.fe.OPEN(h.at(0).file) != 0) ::_exit(2);
        h.fs.before_change = [&] {
            if (++calls != kill_at) return false;
            if (tear) return true;
            std::raise(SIGKILL);
            return false;
        };
        h.fs.after_torn = [] { std::raise(SIGKILL); };
        const auto file = h.at(0).file;
        for (std::size_t i = 0; i < s.steps.size(); ++i) {
            const Step& step = s.steps[i];
            int rc = 0;
            if (step.kind == Kind::Add) {
                set_record(h, step.value);
                rc = h.fe.ADD(file);
            } else {
                if (h.fe.GET(file, h.number(static_cast<std::int32_t>(step.record))) != 0) ::_exit(5);
                if (step.kind == Kind::Delete) {
                    rc = h.fe.DELETE(file);
                } else {
                    set_record(h, step.value);
                    rc = h.fe.PUT(file);
                }
            }
            if (rc != 0) ::_exit(6);
            say(std::to_string(i + 1));
        }
        h.fe.close_all();
    } catch (const frame::RunEnded&) {
        ::_exit(3);
    }
    say("calls " + std::to_string(calls));
    ::_exit(0);
}

struct ChildRun {
    int acknowledged = 0;
    int calls = -1;  // change calls of a run that was not killed
    bool killed = false;
};

ChildRun fork_child(const std::string& dir, const Script& s, int kill_at, bool tear) {
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) return {};
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipe_ends[0]);
        run_child(dir, s, kill_at, tear, pipe_ends[1]);
    }
    ::close(pipe_ends[1]);
    std::string said;
    char buffer[256];
    ssize_t n = 0;
    while ((n = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0) said.append(buffer, static_cast<std::size_t>(n));
    ::close(pipe_ends[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ChildRun run;
    run.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    std::size_t at = 0;
    while (at < said.size()) {
        const std::size_t end = said.find('\n', at);
        const std::string line = said.substr(at, end - at);
        if (line.rfind("calls ", 0) == 0) run.calls = std::stoi(line.substr(6));
        else run.acknowledged = std::stoi(line);
        at = end + 1;
    }
    EXPECT_TRUE(run.killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << "child status " << status;
    return run;
}

struct Figures {
    int points = 0, sound = 0, mended = 0, needing_more = 0, lost = 0;
    int torn_record = 0;  // a torn write mixed the old and new bytes of the record being written
};

// Opens the files as the start does and compares both orders with the
// states before and after the statement the kill interrupted.
void verify(const std::string& dir, const Script& s, const ChildRun& run, bool tear, Figures& figures,
            const std::string& what) {
    ++figures.points;
    Harness h({crash_file()}, dir);
    h.fs.skip_flush = true;
    const auto before = h.problems();
    int rc = -1;
    std::vector<std::string> after;
    const int fatal = h.fatal_code([&] {
        rc = h.fe.OPEN(h.at(0).file);
        if (rc == frame::error::kKeyFileMustBeRebuilt && h.fe.BUILD(h.at(0).file) == 0) {
            h.fe.close_all();
            after = h.problems();
            rc = h.fe.OPEN(h.at(0).file) == 0 ? 46 : -1;
        }
    });
    if (fatal != -1 || (rc != 0 && rc != 46) || (rc == 0 && !before.empty()) || !after.empty()) {
        ++figures.needing_more;
        ADD_FAILURE() << what << ": OPEN " << rc << ", fatal " << fatal << ", "
                      << (before.empty() ? (after.empty() ? "" : after.front()) : before.front());
        return;
    }
    ++(rc == 0 ? figures.sound : figures.mended);

    struct Read {
        std::uint32_t record;
        std::string name, note;
    };
    std::vector<Read> by_record, by_key;
    h.fe.SET(h.at(0).file);
    while (h.fe.NEXT(h.at(0).file) == 0)
        by_record.push_back({static_cast<std::uint32_t>(h.pointer(h.at(0).file)), h.get_text(0, 1), h.get_text(0, 2)});
    h.fe.SET(h.at(0).key);
    while (h.fe.NEXT(h.at(0).file) == 0)
        by_key.push_back({static_cast<std::uint32_t>(h.pointer(h.at(0).file)), h.get_text(0, 1), ""});
    h.fe.close_all();
    auto orders = [&](std::uint32_t except) {
        std::string record_order, key_order;
        for (const Read& r : by_record)
            if (r.record != except) record_order += std::to_string(r.record) + ":" + r.name + "/" + r.note + ",";
        for (const Read& r : by_key)
            if (r.record != except) key_order += std::to_string(r.record) + ":" + r.name + ",";
        return std::make_pair(record_order, key_order);
    };
    const std::size_t acked = static_cast<std::size_t>(run.acknowledged);
    const std::size_t last = std::min(acked + 1, s.steps.size());
    auto matches = [&](std::uint32_t except) {
        const auto [record_order, key_order] = orders(except);
        for (std::size_t i = acked; i <= last; ++i)
            if (record_order == s.states[i].record_order(except) && key_order == s.states[i].key_order(except))
                return true;
        return false;
    };
    if (matches(0)) return;
    // A torn write can mix the old and new bytes of the one record being
    // written (the format has no checksum); every other record must be right.
    if (tear && acked < s.steps.size() && matches(s.steps[acked].record)) {
        ++figures.torn_record;
        return;
    }
    ++figures.lost;
    const auto [record_order, key_order] = orders(0);
    ADD_FAILURE() << what << ": after " << acked << " acknowledged steps\n  record order " << record_order
                  << "\n  expected     " << s.states[acked].record_order() << "\n  key order    " << key_order
                  << "\n  expected     " << s.states[acked].key_order();
}

// The files as the setup leaves them: created, the setup records added, closed.
std::map<std::string, std::vector<std::uint8_t>> set_up(const Script& s) {
    Harness h({crash_file()});
    h.fs.skip_flush = true;
    EXPECT_EQ(h.fe.CREATE(h.at(0).file), 0);
    for (const Record& r : s.setup) {
        set_record(h, r);
        EXPECT_EQ(h.fe.ADD(h.at(0).file), 0);
    }
    h.fe.close_all();
    return {{"CRASH.DAT", testing::file_bytes(h.path("CRASH.DAT"))},
            {"CRASH.K01", testing::file_bytes(h.path("CRASH.K01"))}};
}

void restore(const std::string& dir, const std::map<std::string, std::vector<std::uint8_t>>& files) {
    for (const auto& [name, bytes] : files) testing::write_bytes(dir + name, bytes);
}

TEST(CrashSafety, AKillAtAnyChangeLeavesFilesSoundOrMendedAndLosesNoAcknowledgedChange) {
    const char* seeds_text = std::getenv("VELMORA_CRASH_SEEDS");
    const int seeds = seeds_text != nullptr ? std::max(1, std::atoi(seeds_text)) : 1;
    Figures figures;
    for (int seed = 0; seed < seeds; ++seed) {
        const Script s = make_script(static_cast<unsigned>(seed + 1), seeds > 1 ? 60 : 24, seeds > 1 ? 60 : 30);
        const auto initial = set_up(s);
        testing::TempDir dir;
        restore(dir.path, initial);
        const ChildRun whole = fork_child(dir.path, s, -1, false);
        ASSERT_FALSE(whole.killed);
        ASSERT_EQ(whole.acknowledged, static_cast<int>(s.steps.size()));
        ASSERT_GT(whole.calls, 0);
        for (const bool tear : {false, true}) {
            if (tear && seeds == 1) break;
            for (int k = 1; k <= whole.calls; ++k) {
                restore(dir.path, initial);
                const ChildRun run = fork_child(dir.path, s, k, tear);
                EXPECT_TRUE(run.killed) << k;
                verify(dir.path, s, run, tear, figures,
                       "seed " + std::to_string(seed + 1) + (tear ? ", torn" : "") + ", kill at call " + std::to_string(k));
            }
        }
    }
    std::printf("crash test: %d kill points, %d sound as left, %d mended by the rebuild, %d needing more, %d changes lost",
                figures.points, figures.sound, figures.mended, figures.needing_more, figures.lost);
    if (seeds > 1) std::printf(", %d torn writes that mixed the record being written", figures.torn_record);
    std::printf("\n");
    EXPECT_EQ(figures.needing_more, 0);
    EXPECT_EQ(figures.lost, 0);
}

}  // namespace
}  // namespace velmora::files
