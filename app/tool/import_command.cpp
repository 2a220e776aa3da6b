// import: the rows of a CSV file added to a file, all of them or none.
#include <cstring>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>

#include "app/tool/csv_reader.h"
#include "app/tool/field_text.h"
#include "app/tool/json_rows.h"
#include "app/tool/spreadsheet_cells.h"
#include "app/tool/staged_files.h"
#include "app/tool/tool_commands.h"
#include "app/tool/tool_session.h"
#include "platform/linux/linux_system.h"

namespace velmora::app::tool {

namespace {

struct ImportOptions {
    const files::FileDeclaration* file = nullptr;
    std::string source;  // a path, or "-" for standard input
    bool dry_run = false;
    CellForms forms;
};

bool read_options(const Invocation& call, ImportOptions& o) {
    o.dry_run = call.options.has("dry-run");
    o.forms.decimal_comma = call.options.has("decimal-comma");
    o.forms.transliterate = call.options.has("transliterate");
    o.forms.truncate = call.options.has("truncate");
    o.forms.this_year = platform::SystemClock().now().year;
    o.file = call.file(call.args[0]);
    o.source = call.args[1];
    return o.file != nullptr;
}

std::string plural(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// What the import's last line says in parentheses: " (1 empty row skipped; ...)".
std::string notes(std::size_t skipped, const CsvReader& csv, const CellChanges& changes) {
    std::string text;
    auto add = [&text](const std::string& note) { text += (text.empty() ? " (" : "; ") + note; };
    if (skipped) add(plural(skipped, "empty row", "empty rows") + " skipped");
    if (csv.separator() != ',') add("values separated by " + std::string(csv.separator_name()) + "s");
    if (changes.transliterated) add(plural(changes.transliterated, "text", "texts") + " transliterated");
    if (changes.truncated) add(plural(changes.truncated, "text", "texts") + " cut to the field");
    return text.empty() ? text : text + ")";
}

// A header name as matched: without blanks around it, in capitals.
std::string header_name(std::string_view name) {
    while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.remove_prefix(1);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
    std::string out(name);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// The header's fields and the record image each row makes.
class RowReader {
public:
    // A field the header does not name is stored as the form stores one
    // the user passed untouched.
    RowReader(const files::FileDeclaration& f, const CellForms& forms)
        : file_(f), forms_(forms), blank_(f.data_length, 0) {
        for (const auto& field : f.fields) {
            pictures_.push_back(field_picture(f, field));
            untouched_field(field, blank_.data(), picture(pictures_.size() - 1));
        }
    }

    // "" or what is wrong with the header row.
    std::string read_header(const std::vector<std::string>& header) {
        for (std::size_t c = 0; c < header.size(); ++c) {
            const std::string& name = header[c];
            int found = -1;
            for (std::size_t i = 0; i < file_.fields.size(); ++i)
                if (header_name(file_.fields[i].name) == header_name(name)) found = static_cast<int>(i);
            const std::string where = "row 1, column " + std::to_string(c + 1) + ": ";
            if (found < 0)
                return where + quoted_value(name) + " names no field of " + file_.label +
                       " ('velmora-tool fields " + file_.label + "' lists them)";
            for (std::size_t k = 0; k < columns_.size(); ++k)
                if (columns_[k] == found)
                    return where + quoted_value(name) + " names the field of column " + std::to_string(k + 1) +
                           " a second time";
            columns_.push_back(found);
        }
        return "";
    }

    // How many of the cells name a field (in any case, blanks around).
    std::size_t names(const std::vector<std::string>& cells) const {
        std::size_t n = 0;
        for (const auto& cell : cells)
            for (const auto& field : file_.fields) n += header_name(field.name) == header_name(cell);
        return n;
    }

    // A row without any cells counts as empty too, but a cell holding only blanks does not.
    static bool is_empty(const std::vector<std::string>& row) {
        for (const auto& cell : row)
            if (!cell.empty()) return false;
        return true;
    }

    // The record of a row into image; "" or the row's problem.
    std::string convert(const std::vector<std::string>& row, std::size_t number, std::vector<std::uint8_t>& image) {
        const std::string where = "row " + std::to_string(number);
        if (row.size() != columns_.size())
            return where + " has " + plural(row.size(), "value", "values") + ", the header names " +
                   plural(columns_.size(), "field", "fields");
        image = blank_;
        for (std::size_t c = 0; c < row.size(); ++c) {
            const auto i = static_cast<std::size_t>(columns_[c]);
            const auto& field = file_.fields[i];
            std::string problem = plain_cell(field, row[c], forms_, plain_, changes_);
            if (problem.empty()) problem = field_from_text(field, plain_, image.data(), picture(i));
            if (!problem.empty())
                return where + ", column " + std::to_string(c + 1) + " (" + field.name + "): " + quoted_value(row[c]) +
                       " " + problem;
        }
        return "";
    }

    std::size_t columns() const { return columns_.size(); }
    const CellChanges& changes() const { return changes_; }

private:
    const std::uint8_t* picture(std::size_t field) const {
        return pictures_[field].empty() ? nullptr : pictures_[field].data();
    }

    const files::FileDeclaration& file_;
    const CellForms& forms_;
    CellChanges changes_;
    std::string plain_;  // the cell in its plain form
    std::vector<std::vector<std::uint8_t>> pictures_;  // of each field; empty for none
    std::vector<std::uint8_t> blank_;
    std::vector<int> columns_;  // the field of each column
};

// Reads the rows and hands each record to add; "" or the first problem.
// Counts the records and the empty rows skipped.
template <typename Add>
std::string each_record(CsvReader& csv, RowReader& rows, std::size_t& records, std::size_t& skipped, Add add) {
    std::vector<std::string> row;
    std::vector<std::uint8_t> image;
    while (csv.next(row)) {
        // Tested before convert, which would otherwise refuse an empty line for its number of
        // values.
        if (RowReader::is_empty(row)) {
            ++skipped;
            continue;
        }
        // A problem leaves at once, so the image, perhaps half filled, never reaches add.
        if (std::string problem = rows.convert(row, csv.row_number(), image); !problem.empty()) return problem;
        if (std::string problem = add(image); !problem.empty()) return problem;
        ++records;
    }
    // next returns false at the end of the input and also on a reading error; the reader's error
    // text tells the two apart.
    return csv.error();
}

}  // namespace

int import_file(const Invocation& call) {
    ImportOptions o;
    if (!read_options(call, o)) return kExitUsage;
    const files::FileDeclaration& f = *o.file;
    std::string source = o.source == "-" ? "standard input" : o.source;
    std::ifstream file_in;
    if (o.source != "-") {
        file_in.open(o.source, std::ios::binary);
        if (!file_in) {
            call.complain("cannot read " + o.source + ": " + std::strerror(errno));
            return kExitFailed;
        }
    }
    std::istream& in = o.source == "-" ? call.io.in : file_in;
    const std::string refused = "; nothing was imported, " + f.label + " is as it was";

    // JSON as export writes it is read as the rows of a CSV text.
    std::istringstream json_rows;
    std::istream* rows_in = &in;
    if (looks_like_json(in)) {
        std::string text;
        if (const std::string problem = json_as_csv(in, text); !problem.empty()) {
            call.complain(source + ": " + problem + refused);
            return kExitFailed;
        }
        if (text == "\r\n") {  // an empty array: nothing to add
            call.io.out << "Added 0 records to " << f.label << ".\n";
            return kExitOk;
        }
        json_rows.str(text);
        rows_in = &json_rows;
        source += " (JSON: row 2 is its first object)";
    }
    CsvReader csv(*rows_in);
    RowReader rows(f, o.forms);
    o.forms.separator = csv.detect_separator([&rows](const std::vector<std::string>& cells) { return rows.names(cells); });
    std::vector<std::string> header;
    // Rows longer than the header, or a header longer than the file has
    // fields, are refused at the first value too many.
    csv.limit_values(f.fields.size(), f.label + " has " + plural(f.fields.size(), "field", "fields"));
    if (!csv.next(header)) {
        call.complain(source + ": " + (csv.error().empty() ? "no header row naming the fields" : csv.error()) + refused);
        return kExitFailed;
    }
    if (const std::string problem = rows.read_header(header); !problem.empty()) {
        call.complain(source + ": " + problem + refused);
        return kExitFailed;
    }
    csv.limit_values(rows.columns(), "the header names " + plural(rows.columns(), "field", "fields"));
    std::size_t records = 0, skipped = 0;

    if (o.dry_run) {
        const std::string problem =
            each_record(csv, rows, records, skipped, [](const std::vector<std::uint8_t>&) { return std::string(); });
        if (!problem.empty()) {
            call.complain(source + ": " + problem);
            return kExitFailed;
        }
        call.io.out << "Would add " << plural(records, "record", "records") << " to " << f.label
                    << notes(skipped, csv, rows.changes()) << "; nothing was written.\n";
        return kExitOk;
    }

    StagedFiles staged(call.directory, f);
    // What is left of the staging directory, for the end of a message.
    auto left = [&staged] {
        const std::string text = staged.finish();
        return text.empty() ? std::string() : "; " + text;
    };
    if (const std::string problem = staged.prepare(); !problem.empty()) {
        call.complain(f.label + ": " + problem + refused + left());
        return kExitFailed;
    }
    auto session = std::make_unique<ToolSession>(staged.directory(), Access::Write);
    bool duplicates = false;
    if (const std::string problem = session->open_or_create(f, ToolSession::KeyFile::KeepSound, duplicates);
        !problem.empty()) {
        session.reset();
        call.complain(f.label + ": " + problem + refused + left());
        return kExitFailed;
    }
    const FileSymbols& sym = session->symbols(f);
    std::uint8_t* record = session->record(f);
    auto& engine_files = session->engine().files;
    // One flush at the end instead of one per record: the copies are not in use.
    engine_files.set_flush_after_change(sym.file, false);
    std::string problem;
    const bool ran = session->run(f, [&] {
        // The key entries of every row at once, sorted, in one BUILD at the
        // end: far fewer reads and writes than a tree changed row by row.
        const bool deferred = engine_files.defer_keys(sym.file);
        problem = each_record(csv, rows, records, skipped, [&](const std::vector<std::uint8_t>& image) {
            std::memcpy(record, image.data(), image.size());
            const int code = engine_files.ADD(sym.file);
            return code == 0 ? std::string() : session->error_text(f, code);
        });
        if (problem.empty() && deferred) {
            const int code = engine_files.BUILD(sym.file);
            if (code != 0) problem = session->error_text(f, code);
        }
        if (problem.empty()) engine_files.CLOSE(sym.file);
    }, problem);
    session.reset();  // every handle on the copies is given back
    if (!ran || !problem.empty()) {
        call.complain(source + ": " + problem + refused + left());
        return kExitFailed;
    }
    if (const std::string failed = staged.commit(); !failed.empty()) {
        call.complain(f.label + ": " + failed + left());
        return kExitFailed;
    }
    const std::string note = staged.finish();
    call.io.out << "Added " << plural(records, "record", "records") << " to " << f.label << notes(skipped, csv, rows.changes())
                << ".\n";
    if (!note.empty()) call.complain("note: " + note);
    return kExitOk;
}

}  // namespace velmora::app::tool
