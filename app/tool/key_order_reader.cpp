#include "app/tool/key_order_reader.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "app/tool/key_encoder.h"
#include "engine/frame/error_table.h"
#include "engine/frame/national_texts.h"

namespace velmora::app::tool {

namespace {

// NEXT past the last record: the end of the file, or no record to be had.
constexpr int kRecordNotAvailable = 33;
bool is_normal_end(int code) { return code == frame::error::kEndOfFile || code == kRecordNotAvailable; }

// Record numbers, a bit each.
class RecordSet {
public:
    bool has(std::uint32_t n) const { return n / 64 < words_.size() && (words_[n / 64] >> (n % 64) & 1) != 0; }
    void add(std::uint32_t n) {
        if (n / 64 >= words_.size()) words_.resize(std::max<std::size_t>(n / 64 + 1, 2 * words_.size()), 0);
        words_[n / 64] |= std::uint64_t{1} << (n % 64);
    }
    // Asks for the memory of n's bit to be fetched, for a has() soon after.
    void fetch_soon(std::uint32_t n) const {
        if (n / 64 < words_.size()) __builtin_prefetch(&words_[n / 64]);
    }

private:
    std::vector<std::uint64_t> words_;
};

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
    RecordSet given;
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
        // Each record is held back over the next NEXT, so that its bit in
        // `given`, fetched meanwhile, is at hand when it is looked at.
        std::vector<std::uint8_t> held(f.data_length);
        std::uint32_t held_number = 0;
        bool holding = false;
        const auto give_held = [&] {
            if (!std::exchange(holding, false)) return;
            if (given.has(held_number)) {
                ++read.twice;
                return;
            }
            given.add(held_number);
            each(held.data(), true);
        };
        files.SET(sym.key);
        try {
            while (files.NEXT(sym.file) == 0) {
                const std::uint32_t n = current();
                given.fetch_soon(n);
                give_held();
                std::memcpy(held.data(), record, held.size());
                held_number = n;
                holding = true;
            }
        } catch (...) {
            give_held();  // read before the run ended
            throw;
        }
        end = s.engine().rt.error_code;
        give_held();
        if (!is_normal_end(end)) return;
        // The records without a key entry, in record order; a record with a
        // key that the key file lacks follows too, and is counted.
        files.SET(sym.file);
        while (files.NEXT(sym.file) == 0) {
            const std::uint32_t n = current();
            if (given.has(n)) continue;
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
