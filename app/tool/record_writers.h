#pragma once
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include "engine/files/control_blocks.h"

namespace velmora::app::tool {

// Writes records of one file as they come, one at a time, so that an
// export needs no more memory at a million records than at ten.
class RecordWriter {
public:
    virtual ~RecordWriter() = default;
    virtual void begin() = 0;
    // The record's memory, laid out as the declaration's fields.
    virtual void record(const std::uint8_t* data) = 0;
    virtual void end() = 0;
    // What the reader should know once all is written (records left out), or "".
    virtual std::string note() const { return ""; }
};

// A CSV cell: quoted when it holds a comma, a quote, a line end or
// leading or trailing blanks.
std::string csv_cell(const std::string& text);
// The same cell added to the end of out.
void append_csv_cell(std::string_view text, std::string& out);
// The same cell made in place of the n bytes of text at at + 1: moved down
// to at, or quoted there; from at there is room for 2 n + 2 bytes. Returns
// the cell's end.
char* put_csv_cell(char* at, std::size_t n);

// CSV: a header row of the field names, then one row per record (CRLF).
std::unique_ptr<RecordWriter> csv_writer(const files::FileDeclaration& file, std::ostream& out);
// JSON: an array with an object per record, one to a line; numbers as JSON
// numbers, dates as "2026-12-20" strings and null for no date.
std::unique_ptr<RecordWriter> json_writer(const files::FileDeclaration& file, std::ostream& out);

}  // namespace velmora::app::tool
