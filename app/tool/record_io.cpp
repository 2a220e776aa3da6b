/*
 * Rebuilds key files, exports records as CSV or JSON and adds records from a CSV file, by way of
 * the engine's own file calls. Each command makes a ToolSession, does its file work inside run,
 * and then tells two failures apart: the engine ended the run, or a call left an error code.
 * Records pass through one piece of memory, which NEXT fills for an export and ADD takes from for
 * an import.
 */
#include "app/tool/record_io.h"

#include <csv.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "app/dictionary/household_files.h"
#include "app/tool/field_text.h"
#include "app/tool/tool_session.h"
#include "engine/frame/error_table.h"

namespace velmora::app::tool {

namespace {

// The distance from the start of household_files() is the index, so f must be an element of that
// very list, not a copy: its third element gives 2. The dictionary's files must keep the same
// order.
std::size_t index_of(const files::FileDeclaration& f) {
    const auto& all = household_files();
    return static_cast<std::size_t>(&f - all.data());
}

// Both pointers lead into the session and must not outlive it. They are set before the file is
// tried, so they do not show that it is open.
struct Opened {
    const FileSymbols* symbols = nullptr;
    std::uint8_t* record = nullptr;  // the record's memory
};

// Opens the file as the program's start does: a missing data file is
// created, a missing key file rebuilt. False with the reason in err.
bool open_as_at_start(ToolSession& s, const files::FileDeclaration& f, Opened& opened, Output& o) {
    const FileSymbols& sym = s.household().dict.files[index_of(f)];
    opened.symbols = &sym;
    opened.record = s.engine().rt.global_table().data_at(sym.record_offset);
    std::string error;
    int code = 0;
    const bool ran = s.run(
        [&] {
            auto& files = s.engine().files;
            // Each answer decides the next step: CREATE follows only a missing file, BUILD a
            // demand for a rebuild from OPEN or CREATE. A file opened for reading only counts as
            // open.
            code = files.OPEN(sym.file);
            if (code == frame::error::kFileNotFound) code = files.CREATE(sym.file);
            if (code == frame::error::kKeyFileMustBeRebuilt) code = files.BUILD(sym.file);
            if (code == frame::error::kOpenedReadOnly) code = 0;
        },
        error);
    if (!ran) {
        o.err += "velmora-tool: " + f.label + ": " + error + "\n";
        return false;
    }
    if (code != 0) {
        o.err += "velmora-tool: " + f.label + ": ERROR " + std::to_string(code) + ": " +
                 std::string(frame::error_text(code)) + "\n";
        return false;
    }
    return true;
}

std::string csv_quote(const std::string& text) {
    // Spaces at either end need quotes too, because libcsv drops them from an unquoted field when
    // reading it back.
    if (text.find_first_of(",\"\r\n") == std::string::npos && (text.empty() || (text.front() != ' ' && text.back() != ' ')))
        return text;
    // At worst each character is a quote and is doubled, with two more around the whole: a"b has 3
    // characters, gets 9 bytes and uses 6. csv_write adds no ending zero, so its count sets the
    // length.
    std::vector<char> out(text.size() * 2 + 3);
    const std::size_t n = csv_write(out.data(), out.size(), text.data(), text.size());
    return std::string(out.data(), n);
}

// Rows of a CSV file, each a list of fields.
struct CsvRows {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field_text;
};

extern "C" void on_field(void* data, std::size_t size, void* rows) {
    static_cast<CsvRows*>(rows)->row.emplace_back(static_cast<const char*>(data), size);
}
extern "C" void on_row(int, void* rows) {
    auto* r = static_cast<CsvRows*>(rows);
    r->rows.push_back(std::move(r->row));
    r->row.clear();
}

bool read_csv(const std::string& path, CsvRows& rows, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    csv_parser parser;
    // Strict parsing makes a stray quote an error, and CSV_STRICT_FINI does so for a quoted field
    // still open at the file's end.
    if (csv_init(&parser, CSV_STRICT | CSV_APPEND_NULL | CSV_STRICT_FINI) != 0) {
        error = "cannot start the CSV reader";
        return false;
    }
    // csv_parse gives the bytes it took, so fewer than the whole text means it stopped at an
    // error. csv_fini then hands over a last row without a line end, which would otherwise be
    // lost.
    bool ok = csv_parse(&parser, text.data(), text.size(), on_field, on_row, &rows) == text.size() &&
              csv_fini(&parser, on_field, on_row, &rows) == 0;
    if (!ok) error = path + ": " + csv_strerror(csv_error(&parser));
    csv_free(&parser);
    return ok;
}

}  // namespace

int rebuild(const std::string& dir, const std::vector<const files::FileDeclaration*>& which, Output& o) {
    ToolSession s(dir);
    int result = kExitOk;
    for (const auto* f : which) {
        const FileSymbols& sym = s.household().dict.files[index_of(*f)];
        std::string error;
        int code = 0;
        const bool ran = s.run(
            [&] {
                auto& files = s.engine().files;
                code = files.OPEN(sym.file);
                if (code == frame::error::kFileNotFound) code = files.CREATE(sym.file);
                // Unlike open_as_at_start, this builds a file that opened without trouble as well,
                // since a rebuild was asked for.
                if (code == 0 || code == frame::error::kKeyFileMustBeRebuilt || code == frame::error::kOpenedReadOnly)
                    code = files.BUILD(sym.file);
            },
            error);
        // An ended run stops the whole command, while an error code below fails this file only and
        // the next is tried.
        if (!ran) {
            o.err += "velmora-tool: " + f->label + ": " + error + "\n";
            return kExitFailed;
        }
        if (code == frame::error::kDuplicateKey) {
            // The last 4 characters of the name give way to .BLD, so X.DAT leads to X.BLD.
            // Duplicate keys are no failure: the report is printed and the success line follows.
            std::ifstream report(dir + "/" + f->disk_name.substr(0, f->disk_name.size() - 4) + ".BLD");
            o.out += std::string((std::istreambuf_iterator<char>(report)), {});
        } else if (code != 0) {
            o.err += "velmora-tool: " + f->label + ": ERROR " + std::to_string(code) + ": " +
                     std::string(frame::error_text(code)) + "\n";
            result = kExitFailed;
            continue;
        }
        o.out += "Rebuilt the key file of " + f->label + ".\n";
    }
    s.engine().files.close_all();
    return result;
}

// CSV rows go to the output as they are read, so a failure midway leaves the earlier rows there.
// JSON is held back and added only when the walk has ended well.
int export_records(const std::string& dir, const files::FileDeclaration& f, bool json, bool record_order, Output& o) {
    ToolSession s(dir);
    Opened opened;
    if (!open_as_at_start(s, f, opened, o)) return kExitFailed;
    nlohmann::ordered_json records = nlohmann::ordered_json::array();
    if (!json) {
        std::string header;
        for (const auto& field : f.fields) header += (header.empty() ? "" : ",") + csv_quote(field.name);
        o.out += header + "\r\n";
    }
    std::string error;
    int end = 0;
    const bool ran = s.run(
        [&] {
            auto& files = s.engine().files;
            files.SET(record_order ? opened.symbols->file : opened.symbols->key);
            while (files.NEXT(opened.symbols->file) == 0) {
                if (json) {
                    nlohmann::ordered_json r;
                    for (const auto& field : f.fields) r[field.name] = field_to_text(field, opened.record);
                    records.push_back(std::move(r));
                } else {
                    std::string line;
                    for (std::size_t i = 0; i < f.fields.size(); ++i)
                        line += (i ? "," : "") + csv_quote(field_to_text(f.fields[i], opened.record));
                    o.out += line + "\r\n";
                }
            }
            // The loop stops at the end of the file and on a failure alike, so the engine's code
            // is kept to tell them apart.
            end = s.engine().rt.error_code;
        },
        error);
    s.engine().files.close_all();
    if (!ran) {
        o.err += "velmora-tool: " + f.label + ": " + error + "\n";
        return kExitFailed;
    }
    // NEXT past the last record reports the record not available: the normal end.
    if (end != frame::error::kEndOfFile && end != 33) {
        o.err += "velmora-tool: " + f.label + ": ERROR " + std::to_string(end) + ": " +
                 std::string(frame::error_text(end)) + "\n";
        return kExitFailed;
    }
    if (json) o.out += records.dump(2) + "\n";
    return kExitOk;
}

// The whole CSV file is read and checked before a session is even made, so a bad value in the last
// row leaves the files untouched. An ADD that fails later leaves the records before it in place,
// and the message gives their number.
int import_records(const std::string& dir, const files::FileDeclaration& f, const std::string& csv_path, Output& o) {
    CsvRows rows;
    std::string error;
    if (!read_csv(csv_path, rows, error)) {
        o.err += "velmora-tool: " + error + "\n";
        return kExitFailed;
    }
    if (rows.rows.empty()) {
        o.err += "velmora-tool: " + csv_path + " has no header row\n";
        return kExitFailed;
    }
    // The header names the columns' fields.
    std::vector<int> column_field;
    // Columns may come in any order and need not cover every field. With column_field holding 2
    // and 0, a row's first value goes to f.fields[2] and its second to f.fields[0].
    for (std::size_t c = 0; c < rows.rows[0].size(); ++c) {
        const std::string& name = rows.rows[0][c];
        int found = -1;
        for (std::size_t i = 0; i < f.fields.size(); ++i)
            if (f.fields[i].name == name) found = static_cast<int>(i);
        if (found < 0) {
            o.err += "velmora-tool: " + csv_path + ": column " + std::to_string(c + 1) + " names no field of " +
                     f.label + ": '" + name + "'\n";
            return kExitFailed;
        }
        column_field.push_back(found);
    }
    // Every value is checked before anything is written.
    std::vector<std::vector<std::uint8_t>> images;
    // A field without a column in the CSV file keeps what this template holds: zero bytes for a
    // decimal, spaces for other types.
    std::vector<std::uint8_t> blank(f.data_length, 0);
    for (const auto& field : f.fields)
        if (field.type != files::field_type::kDecimal) std::memset(blank.data() + field.offset, ' ', field.length);
    // Messages count the header as row 1, so rows.rows[1] is reported as row 2.
    for (std::size_t r = 1; r < rows.rows.size(); ++r) {
        const auto& row = rows.rows[r];
        if (row.size() == 1 && row[0].empty()) continue;  // an empty line
        if (row.size() != column_field.size()) {
            o.err += "velmora-tool: " + csv_path + ": row " + std::to_string(r + 1) + " has " +
                     std::to_string(row.size()) + " values, the header " + std::to_string(column_field.size()) + "\n";
            return kExitFailed;
        }
        std::vector<std::uint8_t> image = blank;
        for (std::size_t c = 0; c < row.size(); ++c) {
            const auto& field = f.fields[column_field[c]];
            const std::string problem = field_from_text(field, row[c], image.data());
            if (!problem.empty()) {
                o.err += "velmora-tool: " + csv_path + ": row " + std::to_string(r + 1) + ", column " +
                         std::to_string(c + 1) + " (" + field.name + "): '" + row[c] + "' " + problem + "\n";
                return kExitFailed;
            }
        }
        images.push_back(std::move(image));
    }

    ToolSession s(dir);
    Opened opened;
    if (!open_as_at_start(s, f, opened, o)) return kExitFailed;
    std::size_t added = 0;
    int code = 0;
    const bool ran = s.run(
        [&] {
            for (const auto& image : images) {
                // ADD takes the record from the engine's memory, so the checked image has to be
                // copied there first.
                std::memcpy(opened.record, image.data(), image.size());
                code = s.engine().files.ADD(opened.symbols->file);
                if (code != 0) return;
                ++added;
            }
        },
        error);
    // Closed before the outcome is looked at, so that the failure returns below have closed the
    // files too.
    s.engine().files.close_all();
    if (!ran) {
        o.err += "velmora-tool: " + f.label + ": " + error + " after " + std::to_string(added) + " records\n";
        return kExitFailed;
    }
    if (code != 0) {
        o.err += "velmora-tool: " + f.label + ": ERROR " + std::to_string(code) + ": " +
                 std::string(frame::error_text(code)) + " after " + std::to_string(added) + " records\n";
        return kExitFailed;
    }
    o.out += "Added " + std::to_string(added) + " records to " + f.label + ".\n";
    return kExitOk;
}

}  // namespace velmora::app::tool
