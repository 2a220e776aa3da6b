#include "app/tool/record_writers.h"

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "app/tool/byte_words.h"
#include "app/tool/field_text.h"
#include "engine/frame/packed_decimal.h"

namespace velmora::app::tool {

namespace {

// The most bytes a JSON string of n bytes takes: each a \u00xx, two quotes.
constexpr std::size_t json_string_room(std::size_t n) { return 6 * n + 2; }

// A JSON string of UTF-8 text written at out (json_string_room bytes):
// quote, backslash and the controls below U+0020 escaped, every other
// character as it is; returns its end.
char* put_json_string(const char* text, std::size_t n, char* out) {
    static constexpr char kHex[] = "0123456789abcdef";
    *out++ = '"';
    for (std::size_t i = 0; i < n; ++i) {
        const char c = text[i];
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && c != '"' && c != '\\') {
            *out++ = c;
            continue;
        }
        *out++ = '\\';
        switch (c) {
            case '"': *out++ = '"'; break;
            case '\\': *out++ = '\\'; break;
            case '\b': *out++ = 'b'; break;
            case '\t': *out++ = 't'; break;
            case '\n': *out++ = 'n'; break;
            case '\f': *out++ = 'f'; break;
            case '\r': *out++ = 'r'; break;
            default: {
                const char escape[5] = {'u', '0', '0', kHex[b >> 4], kHex[b & 15]};
                std::memcpy(out, escape, sizeof escape);
                out += sizeof escape;
            }
        }
    }
    *out++ = '"';
    return out;
}

// Rows gathered into blocks of this size, each handed to the stream in one write.
constexpr std::size_t kBlock = std::size_t{256} << 10;

// The rows' bytes, written to the stream a block at a time; a row is
// written in place at room(), which holds the most bytes a row takes.
class RowBlock {
public:
    RowBlock(std::ostream& out, std::size_t row_room) : out_(out), bytes_(kBlock + row_room) {}
    char* room() {
        if (used_ > kBlock) write();
        return bytes_.data() + used_;
    }
    void done(const char* end) { used_ = static_cast<std::size_t>(end - bytes_.data()); }
    void add(std::string_view text) {
        if (used_ + text.size() > bytes_.size()) write();
        if (text.size() > bytes_.size()) {
            out_.write(text.data(), static_cast<std::streamsize>(text.size()));
            return;
        }
        std::memcpy(bytes_.data() + used_, text.data(), text.size());
        used_ += text.size();
    }
    void write() {
        if (used_ != 0) out_.write(bytes_.data(), static_cast<std::streamsize>(used_));
        used_ = 0;
    }

private:
    std::ostream& out_;
    std::vector<char> bytes_;
    std::size_t used_ = 0;
};

// Whether bytes are blank to tilde without a comma or quote, the first no
// blank (the last is none, being trimmed): a CSV cell as they are.
bool plain_ascii_cell(std::string_view bytes) {
    if (!bytes.empty() && bytes.front() == ' ') return false;
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        const std::uint64_t w = word_at(bytes.data() + i);
        if (!all_printable_ascii(w) || has_byte(w, ',') || has_byte(w, '"')) return false;
    }
    for (; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c < 0x20 || c > 0x7E || c == ',' || c == '"') return false;
    }
    return true;
}

// Each decimal field's text as last written, with the bytes it came from:
// in key order one date or amount often stands in many records in a row.
class LastNumbers {
public:
    explicit LastNumbers(const files::FileDeclaration& file) : file_(file), last_(file.fields.size()) {}
    // Field i's text at out, as put_field_text writes it.
    char* put(std::size_t i, const std::uint8_t* record, char* out) {
        const files::FieldDeclaration& field = file_.fields[i];
        const std::string_view bytes(reinterpret_cast<const char*>(record + field.offset),
                                     static_cast<std::size_t>(frame::DecimalShape{field.digits, field.places}.bytes()));
        Last& last = last_[i];
        if (last.known && bytes == last.bytes) {
            std::memcpy(out, last.text.data(), last.text.size());
            return out + last.text.size();
        }
        char* const end = put_field_text(field, record, out);
        last.known = true;
        last.bytes.assign(bytes);
        last.text.assign(out, end);
        return end;
    }

private:
    struct Last {
        bool known = false;
        std::string bytes, text;
    };
    const files::FileDeclaration& file_;
    std::vector<Last> last_;
};

// The most bytes a CSV cell of a field takes: its text, every byte a quote
// doubled, two quotes and the comma before it.
std::size_t csv_cell_room(const files::FieldDeclaration& field) { return 2 * field_text_room(field) + 3; }

std::size_t csv_row_room(const files::FileDeclaration& file) {
    std::size_t room = 2;  // CRLF
    for (const auto& field : file.fields) room += csv_cell_room(field);
    return room;
}

class CsvWriter final : public RecordWriter {
public:
    CsvWriter(const files::FileDeclaration& file, std::ostream& out)
        : file_(file), out_(out), block_(out, csv_row_room(file)), numbers_(file) {}
    void begin() override {
        std::string line;
        for (const auto& field : file_.fields) {
            if (!line.empty()) line += ',';
            append_csv_cell(field.name, line);
        }
        line += "\r\n";
        block_.add(line);
    }
    void record(const std::uint8_t* data) override {
        char* out = block_.room();
        for (std::size_t i = 0; i < file_.fields.size(); ++i) {
            const auto& field = file_.fields[i];
            if (i) *out++ = ',';
            if (field.type == files::field_type::kDecimal) {
                out = numbers_.put(i, data, out);  // digits, sign, point, dashes: never quoted
                continue;
            }
            if (const std::string_view bytes = text_bytes(field, data); plain_ascii_cell(bytes)) {
                std::memcpy(out, bytes.data(), bytes.size());  // its own UTF-8, and no cause for quotes
                out += bytes.size();
                continue;
            }
            // the text one byte on, where the cell's opening quote would go
            char* const end = put_field_text(field, data, out + 1);
            out = put_csv_cell(out, static_cast<std::size_t>(end - (out + 1)));
        }
        *out++ = '\r';
        *out++ = '\n';
        block_.done(out);
    }
    void end() override {
        block_.write();
        out_.flush();
    }

private:
    const files::FileDeclaration& file_;
    std::ostream& out_;
    RowBlock block_;
    LastNumbers numbers_;
};

std::size_t json_row_room(const files::FileDeclaration& file, const std::vector<std::string>& names) {
    std::size_t room = 8;  // ",\n  {" and "}"
    for (std::size_t i = 0; i < file.fields.size(); ++i)
        room += 2 + names[i].size() + json_string_room(field_text_room(file.fields[i]));
    return room;
}

std::vector<std::string> json_names(const files::FileDeclaration& file) {
    std::vector<std::string> names;
    for (const auto& field : file.fields) {
        std::string name(json_string_room(field.name.size()), '\0');
        name.resize(static_cast<std::size_t>(put_json_string(field.name.data(), field.name.size(), name.data()) -
                                             name.data()));
        names.push_back(name + ": ");
    }
    return names;
}

class JsonWriter final : public RecordWriter {
public:
    JsonWriter(const files::FileDeclaration& file, std::ostream& out)
        : file_(file),
          out_(out),
          names_(json_names(file)),
          block_(out, json_row_room(file, names_)),
          numbers_(file) {
        std::size_t room = 0;
        for (const auto& field : file_.fields) room = std::max(room, field_text_room(field));
        cell_.resize(room);
    }
    void begin() override { block_.add("["); }
    void record(const std::uint8_t* data) override {
        char* out = block_.room();
        const std::string_view open = first_ ? "\n  {" : ",\n  {";
        first_ = false;
        out = put(open, out);
        for (std::size_t i = 0; i < file_.fields.size(); ++i) {
            const auto& field = file_.fields[i];
            if (i) out = put(", ", out);
            out = put(names_[i], out);
            if (field.type != files::field_type::kDecimal) {
                const char* const end = put_field_text(field, data, cell_.data());
                out = put_json_string(cell_.data(), static_cast<std::size_t>(end - cell_.data()), out);
            } else if (!is_date_field(field)) {
                out = numbers_.put(i, data, out);  // a plain number is a JSON number
            } else {
                const char* const end = numbers_.put(i, data, out + 1);
                if (end == out + 1) {
                    out = put("null", out);
                } else {  // a date's text needs no escape
                    *out = '"';
                    out = const_cast<char*>(end);
                    *out++ = '"';
                }
            }
        }
        *out++ = '}';
        block_.done(out);
    }
    void end() override {
        block_.add(first_ ? "]\n" : "\n]\n");
        block_.write();
        out_.flush();
    }

private:
    static char* put(std::string_view text, char* out) {
        std::memcpy(out, text.data(), text.size());
        return out + text.size();
    }

    const files::FileDeclaration& file_;
    std::ostream& out_;
    std::vector<std::string> names_;
    RowBlock block_;
    LastNumbers numbers_;
    std::vector<char> cell_;
    bool first_ = true;
};

}  // namespace

char* put_csv_cell(char* at, std::size_t n) {
    const char* const text = at + 1;
    bool plain = n == 0 || (text[0] != ' ' && text[n - 1] != ' ');
    std::size_t quotes = 0, i = 0;
    for (; plain && i + 8 <= n; i += 8) {  // eight at a time while none is a quote's reason
        const std::uint64_t w = word_at(text + i);
        if (has_byte(w, ',') || has_byte(w, '"') || has_byte(w, '\r') || has_byte(w, '\n')) break;
    }
    for (; i < n; ++i) {
        const char c = text[i];
        if (c == ',' || c == '"' || c == '\r' || c == '\n') {
            plain = false;
            quotes += c == '"';
        }
    }
    if (plain) {
        std::memmove(at, text, n);
        return at + n;
    }
    // from the back, each byte to its place once the quotes before it are doubled
    char* out = at + n + quotes + 2;
    char* const end = out;
    *--out = '"';
    for (std::size_t k = n; k-- > 0;) {
        *--out = text[k];
        if (text[k] == '"') *--out = '"';
    }
    *--out = '"';
    return end;
}

void append_csv_cell(std::string_view text, std::string& out) {
    const std::size_t start = out.size();
    out.resize(start + 2 * text.size() + 2);
    std::memcpy(out.data() + start + 1, text.data(), text.size());
    out.resize(static_cast<std::size_t>(put_csv_cell(out.data() + start, text.size()) - out.data()));
}

std::string csv_cell(const std::string& text) {
    std::string out;
    append_csv_cell(text, out);
    return out;
}

// The writer keeps references to file and out, so both must outlive it.
std::unique_ptr<RecordWriter> csv_writer(const files::FileDeclaration& file, std::ostream& out) {
    return std::make_unique<CsvWriter>(file, out);
}

std::unique_ptr<RecordWriter> json_writer(const files::FileDeclaration& file, std::ostream& out) {
    return std::make_unique<JsonWriter>(file, out);
}

}  // namespace velmora::app::tool
