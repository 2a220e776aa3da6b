#include "app/tool/record_writers.h"

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "app/tool/field_text.h"

namespace velmora::app::tool {

namespace {

std::string json_string(const std::string& text) { return nlohmann::json(text).dump(); }

class CsvWriter final : public RecordWriter {
public:
    CsvWriter(const files::FileDeclaration& file, std::ostream& out) : file_(file), out_(out) {}
    void begin() override {
        line_.clear();
        for (const auto& field : file_.fields) line_ += (line_.empty() ? "" : ",") + csv_cell(field.name);
        out_ << line_ << "\r\n";
    }
    void record(const std::uint8_t* data) override {
        line_.clear();
        for (std::size_t i = 0; i < file_.fields.size(); ++i) {
            if (i) line_ += ',';
            line_ += csv_cell(field_to_text(file_.fields[i], data));
        }
        out_ << line_ << "\r\n";
    }
    void end() override { out_.flush(); }

private:
    const files::FileDeclaration& file_;
    std::ostream& out_;
    std::string line_;
};

class JsonWriter final : public RecordWriter {
public:
    JsonWriter(const files::FileDeclaration& file, std::ostream& out) : file_(file), out_(out) {
        for (const auto& field : file_.fields) names_.push_back(json_string(field.name) + ": ");
    }
    void begin() override { out_ << "["; }
    void record(const std::uint8_t* data) override {
        line_ = first_ ? "\n  {" : ",\n  {";
        first_ = false;
        for (std::size_t i = 0; i < file_.fields.size(); ++i) {
            const auto& field = file_.fields[i];
            const std::string text = field_to_text(field, data);
            if (i) line_ += ", ";
            line_ += names_[i];
            if (field.type != files::field_type::kDecimal) line_ += json_string(text);
            else if (!is_date_field(field)) line_ += text;  // a plain number is a JSON number
            else line_ += text.empty() ? "null" : json_string(text);
        }
        out_ << line_ << "}";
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
    bool first_ = true;
};

}  // namespace

std::string csv_cell(const std::string& text) {
    const bool plain = text.find_first_of(",\"\r\n") == std::string::npos &&
                       (text.empty() || (text.front() != ' ' && text.back() != ' '));
    if (plain) return text;
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::unique_ptr<RecordWriter> csv_writer(const files::FileDeclaration& file, std::ostream& out) {
    return std::make_unique<CsvWriter>(file, out);
}

std::unique_ptr<RecordWriter> json_writer(const files::FileDeclaration& file, std::ostream& out) {
    return std::make_unique<JsonWriter>(file, out);
}

}  // namespace velmora::app::tool
