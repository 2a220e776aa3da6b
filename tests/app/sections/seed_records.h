#pragma once
// Records of any of the household's files written through the engine's ADD
// before the program runs in the directory (the file is created).
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "tests/app/app_fixture.h"

namespace velmora::app::testing {

using FieldValue = std::variant<std::string, double>;
using Record = std::vector<std::pair<std::string, FieldValue>>;

inline void seed_records(const std::string& directory, const std::string& label, const std::vector<Record>& records) {
    with_household_files(directory, [&](Engine& e, const Dictionary& d) {
        const auto& f = d.file(label);
        e.files.CREATE(f.file);
        e.files.set_flush_after_change(f.file, false);
        for (const auto& record : records) {
            e.values.CLEAR_VALUE(f.record);
            for (const auto& [field, value] : record) {
                if (const auto* s = std::get_if<std::string>(&value)) {
                    e.rt.push_string(*s);
                    e.values.POP_STRING(f.field(field));
                } else {
                    e.rt.push_real(std::get<double>(value));
                    e.values.POP_REAL(f.field(field));
                }
            }
            e.files.ADD(f.file);
        }
    });
}

// The screen as the engine holds it, one line per row.
inline std::string screen_text(AppRun& r) {
    std::string s;
    for (int row = 1; row <= 25; ++row) s += r.text_row(row) + "\n";
    return s;
}

}  // namespace velmora::app::testing
