#include "app/tool/key_order_reader.h"

#include <vector>

#include "app/tool/key_encoder.h"
#include "engine/frame/error_table.h"
#include "engine/frame/national_texts.h"

namespace velmora::app::tool {

namespace {

// NEXT past the last record: the end of the file, or no record to be had.
constexpr int kRecordNotAvailable = 33;
bool is_normal_end(int code) { return code == frame::error::kEndOfFile || code == kRecordNotAvailable; }

}  // namespace

RecordsRead read_records(ToolSession& s, const files::FileDeclaration& f, bool record_order,
                         const std::function<void(const std::uint8_t* record, bool in_key_order)>& each) {
    const FileSymbols& sym = s.symbols(f);
    const std::uint8_t* record = s.record(f);
    const frame::NationalTexts national;
    const auto has_key = key_encoder(f, national);
    std::vector<std::uint8_t> key(f.keys.front().length());
    RecordsRead read;
    int end = 0;
    // Key order: the records given, so that the pass in record order finds
    // those the key file lacks (or names twice).
    std::vector<bool> given;
    std::string error;
    const bool ran = s.run(f, [&] {
        auto& files = s.engine().files;
        auto current = [&] {
            files.POINTER(sym.file);
            return static_cast<std::uint32_t>(s.engine().rt.pop_long());
        };
        if (record_order) {
            files.SET(sym.file);
            while (files.NEXT(sym.file) == 0) each(record, false);
            end = s.engine().rt.error_code;
            return;
        }
        files.SET(sym.key);
        while (files.NEXT(sym.file) == 0) {
            const std::uint32_t n = current();
            if (n >= given.size()) given.resize(std::size_t{n} + 1, false);
            if (given[n]) {
                ++read.twice;
                continue;
            }
            given[n] = true;
            each(record, true);
        }
        end = s.engine().rt.error_code;
        if (!is_normal_end(end)) return;
        // The records without a key entry, in record order; a record with a
        // key that the key file lacks follows too, and is counted.
        files.SET(sym.file);
        while (files.NEXT(sym.file) == 0) {
            const std::uint32_t n = current();
            if (n < given.size() && given[n]) continue;
            if (has_key(record, key.data()) && read.missing++ == 0) read.first_missing = n;
            each(record, false);
        }
        end = s.engine().rt.error_code;
    }, error);
    s.engine().files.close_all();
    if (!ran) read.problem = error;
    else if (!is_normal_end(end)) read.problem = s.error_text(f, end);
    return read;
}

void complain_of_key_file(const Invocation& call, const files::FileDeclaration& f, const RecordsRead& read,
                          const std::string& done) {
    if (read.missing != 0)
        call.complain(f.label + ": the key file lacks " + std::to_string(read.missing) +
                      " of the live records (the first: record " + std::to_string(read.first_missing) + "); they are " +
                      done + " after the others, in record order");
    if (read.twice != 0)
        call.complain(f.label + ": the key file names records more than once (" + std::to_string(read.twice) +
                      " entries too many); each record is " + done + " once");
    call.complain(f.label + ": 'velmora-tool rebuild " + f.label + "' writes the key file anew from the data file.");
}

}  // namespace velmora::app::tool
