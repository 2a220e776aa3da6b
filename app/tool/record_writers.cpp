#include "app/tool/record_writers.h"

#include <ostream>
#include <string>
#include <vector>

#include "app/tool/field_text.h"

namespace velmora::app::tool {

namespace {

// A JSON string of UTF-8 text: quote, backslash and the controls below
// U+0020 escaped, every other character as it is.
void append_json_string(std::string_view text, std::string& out) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\f': out += "\\f"; break;
            case '\r': out += "\\r"; break;
            default:
                if (b < 0x20) {
                    const char escape[6] = {'\\', 'u', '0', '0', kHex[b >> 4], kHex[b & 15]};
                    out.append(escape, sizeof escape);
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

class CsvWriter final : public RecordWriter {
public:
    CsvWriter(const files::FileDeclaration& file, std::ostream& out) : file_(file), out_(out) {}
    void begin() override {
        line_.clear();
        for (const auto& field : file_.fields) {
            if (!line_.empty()) line_ += ',';
            append_csv_cell(field.name, line_);
        }
        write_line();
    }
    void record(const std::uint8_t* data) override {
        line_.clear();
        for (std::size_t i = 0; i < file_.fields.size(); ++i) {
            if (i) line_ += ',';
            cell_.clear();
            append_field_text(file_.fields[i], data, cell_);
            append_csv_cell(cell_, line_);
        }
        write_line();
    }
    void end() override { out_.flush(); }

private:
    void write_line() {
        line_ += "\r\n";
        out_.write(line_.data(), static_cast<std::streamsize>(line_.size()));
    }

    const files::FileDeclaration& file_;
    std::ostream& out_;
    // kept from record to record, so that a record costs no allocation
    std::string line_;
    std::string cell_;
};

class JsonWriter final : public RecordWriter {
public:
    JsonWriter(const files::FileDeclaration& file, std::ostream& out) : file_(file), out_(out) {
        for (const auto& field : file_.fields) {
            std::string name;
            append_json_string(field.name, name);
            names_.push_back(name + ": ");
        }
    }
    void begin() override { out_ << "["; }
    void record(const std::uint8_t* data) override {
        line_ = first_ ? "\n  {" : ",\n  {";
        first_ = false;
        for (std::size_t i = 0; i < file_.fields.size(); ++i) {
            const auto& field = file_.fields[i];
            cell_.clear();
            append_field_text(field, data, cell_);
            if (i) line_ += ", ";
            line_ += names_[i];
            if (field.type != files::field_type::kDecimal) append_json_string(cell_, line_);
            else if (!is_date_field(field)) line_ += cell_;  // a plain number is a JSON number
            else if (cell_.empty()) line_ += "null";
            else append_json_string(cell_, line_);
        }
        line_ += '}';
        out_.write(line_.data(), static_cast<std::streamsize>(line_.size()));
    }
    void end() override {
        out_ << (first_ ? "]\n" : "\n]\n");
        out_.flush();
    }

private:
    const files::FileDeclaration& file_;
    std::ostream& out_;
    std::vector<std::string> names_;
    std::string line_;
    std::string cell_;
    bool first_ = true;
};

}  // namespace

void append_csv_cell(std::string_view text, std::string& out) {
    bool plain = text.empty() || (text.front() != ' ' && text.back() != ' ');
    for (std::size_t i = 0; plain && i < text.size(); ++i)
        plain = text[i] != ',' && text[i] != '"' && text[i] != '\r' && text[i] != '\n';
    if (plain) {
        out += text;
        return;
    }
    out += '"';
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

std::string csv_cell(const std::string& text) {
    std::string out;
    append_csv_cell(text, out);
    return out;
}

std::unique_ptr<RecordWriter> csv_writer(const files::FileDeclaration& file, std::ostream& out) {
    return std::make_unique<CsvWriter>(file, out);
}

std::unique_ptr<RecordWriter> json_writer(const files::FileDeclaration& file, std::ostream& out) {
    return std::make_unique<JsonWriter>(file, out);
}

}  // namespace velmora::app::tool
