/*
 * Gives a test a fresh inventory file and two views of it, through the engine's statements and as
 * bytes on disk. The constructor creates the file; set and add then build records in the engine's
 * own record area. The key header on disk lags behind a change, so entries and check settle the
 * key files first. After that, entries decodes the leaf nodes by itself, while check runs the
 * engine's file check on the data and key file together.
 */
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/dictionary/household_files.h"
#include "app/tool/field_text.h"
#include "app/tool/key_encoder.h"
#include "app/tool/tool_session.h"
#include "engine/files/compact_tree.h"
#include "engine/files/file_check.h"
#include "engine/frame/bytes.h"
#include "engine/frame/packed_decimal.h"
#include "tests/support/temp_dir.h"

namespace velmora::testing {

namespace fs = std::filesystem;

// The inventory file (key capacity 15, record length 120) through the
// engine's statements, in a directory of its own.
class InventoryFixture : public ::testing::Test {
protected:
    InventoryFixture() : session(dir.string()) {
        record = engine().rt.global_table().data_at(inv().record_offset);
        EXPECT_EQ(engine().files.CREATE(inv().file), 0);
    }

    Engine& engine() { return session.engine(); }
    const app::FileSymbols& inv() { return session.household().dict.file("INVENTOR"); }
    // Has to be the declaration of the file inv names: set lays the record out by it and check
    // reads INVENTOR's files by it.
    const files::FileDeclaration& decl() { return app::household_files()[0]; }

    void set(std::uint32_t day, const std::string& serial, const std::string& cost) {
        // Blanks are no packed decimal number, so the loop then converts an empty text into each
        // decimal field. The wanted values go in last, or the blanks and the loop would wipe them.
        std::memset(record, ' ', decl().data_length);
        for (const auto& f : decl().fields)
            if (f.type == files::field_type::kDecimal) app::tool::field_from_text(f, "", record);
        app::tool::field_from_text(decl().fields[4], serial, record);
        app::tool::field_from_text(decl().fields[8], cost, record);
        frame::decimal_from_real(record, {9, 0}, day);
    }
    void add(std::uint32_t day, const std::string& serial, const std::string& cost = "1.00") {
        set(day, serial, cost);
        ASSERT_EQ(engine().files.ADD(inv().file), 0);
    }

    std::vector<std::uint8_t> bytes(const char* name) {
        // A file that cannot be opened gives an empty vector, not a failure.
        std::ifstream in(dir / name, std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
    }

    // The key files as a settled change leaves them (a change writes the
    // key header only when it is settled).
    void settle() {
        for (auto& k : engine().files.record_file(inv().file, "TEST").keys)
            if (k.file) k.file->make_durable();
    }

    // (record, value) of every leaf entry, left to right.
    std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> entries() {
        settle();
        const auto b = bytes("INVENTOR.K01");
        const auto h = files::KeyHeader::decode(b.data());
        std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> out;
        // Follows the left links from the last leaf and inserts at the front, so the result
        // ascends. The header fills the first 512 bytes, which puts node 1 at byte 512.
        for (std::uint32_t node = h.last_leaf; node != 0 && h.entries;) {
            const std::uint8_t* n = b.data() + 512 * node;
            for (int i = n[0] - 1; i >= 0; --i) {
                const std::uint8_t* e = n + 13 + h.entry_size * i;
                out.insert(out.begin(), {frame::get32(e), std::vector<std::uint8_t>(e + 4, e + h.entry_size)});
            }
            node = frame::get32(n + 5);
        }
        return out;
    }

    files::FileCheckReport check() {
        settle();
        const frame::NationalTexts national;
        return files::check_record_file(session.files(), decl(), "INVENTOR.DAT", "INVENTOR.K01",
                                        app::tool::key_encoder(decl(), national));
    }

    // Declared before session so that the directory is there when the session starts and outlives
    // it.
    velmora::testing::TempDir dir;
    app::tool::ToolSession session;
    // Points into the session's global table; not owned.
    std::uint8_t* record = nullptr;
};

}  // namespace velmora::testing
