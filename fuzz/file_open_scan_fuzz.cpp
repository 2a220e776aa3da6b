// OPEN (with its comparison of the two files) and a scan in key order and
// in record order of a data file and a key file made from the input: a
// valid pair of files patched byte by byte (or cut short) as the input says,
// or (first byte 0xFF) raw input bytes. Every outcome must be an error code
// or the fatal stop, never a crash or an access out of bounds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tests/engine/files/file_fixture.h"

namespace {

using namespace velmora;
using files::testing::Harness;

files::FileDeclaration declaration() {
    using namespace files::testing;
    return make_file("FUZZ", "FUZ", {text("NAME", 12), decimal("AMT", 5, 2)}, {1, 2});
}

struct Pair {
    std::vector<std::uint8_t> data;
    std::vector<std::uint8_t> key;
};

Pair make_base() {
    Harness h({declaration()});
    h.fs.skip_flush = true;
    h.fe.CREATE(h.at(0).file);
    for (int i = 0; i < 60; ++i) {
        h.set_text(0, 1, i % 7 == 0 ? "" : "N" + std::to_string(i * 37 % 101));
        h.set_number(0, 2, (i % 5) - 2);
        h.fe.ADD(h.at(0).file);
        if (i % 9 == 4) h.fe.DELETE(h.at(0).file);
    }
    h.fe.close_all();
    return {files::testing::file_bytes(h.path("FUZZ.DAT")), files::testing::file_bytes(h.path("FUZZ.K01"))};
}

template <typename F>
void guarded(Harness& h, F&& f) {
    try {
        f();
    } catch (const frame::RunEnded&) {
    }
    (void)h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
    static const Pair base = make_base();
    Pair p = base;
    if (size >= 3 && input[0] == 0xFF) {
        // Raw files: the input itself, split where its next two bytes say.
        const std::size_t split = std::min<std::size_t>(size - 3, input[1] | (input[2] << 8));
        p.data.assign(input + 3, input + 3 + split);
        p.key.assign(input + 3 + split, input + size);
        size = 0;
    }
    for (std::size_t i = 0; i + 4 <= size; i += 4) {
        std::vector<std::uint8_t>& v = (input[i] & 1) ? p.key : p.data;
        const std::size_t at = input[i + 1] | (input[i + 2] << 8) | ((input[i] & 0xF0) << 12);
        if (input[i] & 2) v.resize(at % (v.size() + 1));
        else if (!v.empty()) v[at % v.size()] = input[i + 3];
    }
    Harness h({declaration()});
    h.fs.skip_flush = true;
    files::testing::write_bytes(h.path("FUZZ.DAT"), p.data);
    files::testing::write_bytes(h.path("FUZZ.K01"), p.key);
    const frame::SymbolId file = h.at(0).file;
    const frame::SymbolId key = h.at(0).key;
    // A file marked busy by another program is waited for without limit:
    // here the user gives up after a few seconds.
    int polls = 0;
    h.rt.break_callback = [&] {
        if (++polls > 3) h.rt.end_run(0);
    };
    // The comparison of the key file with the data file, whole or at
    // samples as the input's length says; a pair it refuses is opened again
    // without it, so the statements below meet the damage too.
    h.fe.whole_key_check_records = size % 2 ? 0 : 100000;
    int rc = -1;
    guarded(h, [&] { rc = h.fe.OPEN(file); });
    if (rc == frame::error::kKeyFileMustBeRebuilt) {
        h.fe.compare_keys_at_open = false;
        guarded(h, [&] { rc = h.fe.OPEN(file); });
    }
    if (rc != 0 && rc != 67) return 0;
    guarded(h, [&] {
        h.fe.SET(key);
        for (int i = 0; i < 200 && h.fe.NEXT(file) == 0; ++i) {
        }
        h.fe.SET(key);
        for (int i = 0; i < 200 && h.fe.PREVIOUS(file) == 0; ++i) {
        }
    });
    guarded(h, [&] {
        h.fe.SET(file);
        for (int i = 0; i < 200 && h.fe.NEXT(file) == 0; ++i) {
        }
    });
    guarded(h, [&] {
        h.set_text(0, 1, "N5");
        h.fe.SET(key, key);
        h.fe.SKIP(file, h.number(3));
        h.fe.NEXT(file);
        h.fe.POINTER(key);
        h.rt.pop_long();
        if (h.fe.GET(file, h.number(5)) == 0) {
            h.set_text(0, 1, "CHANGED");
            h.fe.PUT(file);
            h.fe.DELETE(file);
        }
        h.fe.ADD(file);
    });
    return 0;
}
