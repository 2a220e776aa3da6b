// The import's reading of arbitrary CSV bytes into a household file's
// fields: no crash, no access outside the text or the record, messages
// without control bytes, and a round trip: every row the checks accept,
// exported as CSV and read and checked again, gives the same record.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "app/dictionary/household_files.h"
#include "app/tool/csv_reader.h"
#include "app/tool/field_text.h"
#include "app/tool/record_writers.h"

namespace {

using namespace velmora;
using app::tool::CsvReader;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "csv_import_fuzz: %s\n", what);
    __builtin_trap();
}

// A message may show anything but a byte the terminal acts on.
void check_message(const std::string& text) {
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F) fail("a control byte in a message");
}

struct File {
    const files::FileDeclaration& decl;
    std::vector<std::vector<std::uint8_t>> pictures;
    std::vector<std::uint8_t> untouched;
};

std::vector<File> household() {
    std::vector<File> out;
    for (const auto& f : app::household_files()) {
        File file{f, {}, std::vector<std::uint8_t>(f.data_length, 0)};
        for (const auto& field : f.fields) {
            file.pictures.push_back(app::tool::field_picture(f, field));
            const auto& p = file.pictures.back();
            app::tool::untouched_field(field, file.untouched.data(), p.empty() ? nullptr : p.data());
        }
        out.push_back(std::move(file));
    }
    return out;
}

// The row's values into a record, field by field from the first; false when
// a value is refused.
bool convert(const File& file, const std::vector<std::string>& row, std::vector<std::uint8_t>& record) {
    record = file.untouched;
    for (std::size_t c = 0; c < row.size() && c < file.decl.fields.size(); ++c) {
        const auto& p = file.pictures[c];
        const std::string problem =
            app::tool::field_from_text(file.decl.fields[c], row[c], record.data(), p.empty() ? nullptr : p.data());
        if (!problem.empty()) {
            check_message(app::tool::quoted_value(row[c]) + " " + problem);
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::vector<File> files = household();
    if (size == 0) return 0;
    const File& file = files[data[0] % files.size()];
    const std::size_t fields = file.decl.fields.size();
    std::istringstream in(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    CsvReader csv(in);
    csv.limit_values(fields, "the file has them");
    std::vector<std::string> row;
    std::vector<std::uint8_t> record, again;
    while (csv.next(row)) {
        if (row.size() > fields) fail("a row longer than the limit");
        if (!convert(file, row, record)) continue;
        // exported and imported again: the same record
        std::ostringstream exported;
        const auto writer = app::tool::csv_writer(file.decl, exported);
        writer->begin();
        writer->record(record.data());
        writer->end();
        std::istringstream back(exported.str());
        CsvReader reread(back);
        std::vector<std::string> header, values;
        if (!reread.next(header) || header.size() != fields || !reread.next(values) || values.size() != fields)
            fail("the exported row does not read back as one row");
        if (!convert(file, values, again)) fail("an exported value is refused");
        if (again != record) fail("an exported value gives another record");
        if (reread.next(values)) fail("the export reads back as more rows");
    }
    check_message(csv.error());
    return 0;
}
