// export: every live record, streamed as it is read.
#include <ostream>

#include "app/tool/contact_writers.h"
#include "app/tool/key_encoder.h"
#include "app/tool/record_writers.h"
#include "app/tool/tool_commands.h"
#include "app/tool/tool_session.h"
#include "engine/frame/error_table.h"
#include "engine/frame/national_texts.h"

namespace velmora::app::tool {

namespace {

// NEXT past the last record: the end of the file, or no record to be had.
constexpr int kRecordNotAvailable = 33;
bool is_normal_end(int code) { return code == frame::error::kEndOfFile || code == kRecordNotAvailable; }

struct ExportOptions {
    const files::FileDeclaration* file = nullptr;
    std::string format = "csv";
    bool record_order = false;
};

// The command line; false, having complained, when it is not understood.
bool read_options(const Invocation& call, ExportOptions& o) {
    o.file = call.file(call.args[0]);
    if (!o.file) return false;
    o.record_order = call.options.has("record-order");
    o.format = call.options.value("format", "csv");
    if ((o.format == "ics" && o.file->label != "SPECIAL") || (o.format == "vcf" && o.file->label != "PHONE")) {
        call.complain("--format " + o.format + " is for " +
                      (o.format == "ics" ? "SPECIAL, the special dates" : "PHONE, the phone list") + "; " +
                      o.file->label + " takes csv or json");
        return false;
    }
    return true;
}

}  // namespace

int export_file(const Invocation& call) {
    ExportOptions o;
    if (!read_options(call, o)) return kExitUsage;
    const files::FileDeclaration& f = *o.file;
    ToolSession s(call.directory, Access::Read);
    int open_code = 0;
    const auto keys = o.record_order ? ToolSession::Keys::Leave : ToolSession::Keys::Open;
    if (const std::string problem = s.open_for_reading(f, keys, &open_code); !problem.empty()) {
        const bool key_file = open_code == frame::error::kKeyFileMustBeRebuilt;
        call.complain(f.label + ": " + problem +
                      (key_file ? "\n  'velmora-tool export " + f.label + " --record-order' reads the records without it."
                                : ""));
        return kExitFailed;
    }
    const FileSymbols& sym = s.symbols(f);
    const std::uint8_t* record = s.record(f);
    const auto writer = o.format == "json"  ? json_writer(f, call.io.out)
                        : o.format == "ics" ? calendar_writer(f, call.io.out)
                        : o.format == "vcf" ? vcard_writer(f, call.io.out)
                                            : csv_writer(f, call.io.out);
    const frame::NationalTexts national;
    const auto has_key = key_encoder(f, national);
    std::vector<std::uint8_t> key(f.keys.front().length());
    int end = 0;
    std::string error;
    // Key order: the records written, so that the pass in record order
    // finds those the key file lacks (or names twice).
    std::vector<bool> written;
    std::uint32_t missing = 0, first_missing = 0, twice = 0;
    writer->begin();
    const bool ran = s.run(f, [&] {
        auto& files = s.engine().files;
        auto current = [&] {
            files.POINTER(sym.file);
            return static_cast<std::uint32_t>(s.engine().rt.pop_long());
        };
        if (o.record_order) {
            files.SET(sym.file);
            while (files.NEXT(sym.file) == 0) writer->record(record);
            end = s.engine().rt.error_code;
            return;
        }
        files.SET(sym.key);
        while (files.NEXT(sym.file) == 0) {
            const std::uint32_t n = current();
            if (n >= written.size()) written.resize(std::size_t{n} + 1, false);
            if (written[n]) {
                ++twice;
                continue;
            }
            written[n] = true;
            writer->record(record);
        }
        end = s.engine().rt.error_code;
        if (!is_normal_end(end)) return;
        // The records without a key entry, in record order; a record with a
        // key that the key file lacks follows too, and is reported.
        files.SET(sym.file);
        while (files.NEXT(sym.file) == 0) {
            const std::uint32_t n = current();
            if (n < written.size() && written[n]) continue;
            if (has_key(record, key.data()) && missing++ == 0) first_missing = n;
            writer->record(record);
        }
        end = s.engine().rt.error_code;
    }, error);
    writer->end();
    if (const std::string note = writer->note(); !note.empty()) call.io.err << "velmora-tool: " << note << "\n";
    s.engine().files.close_all();
    if (!ran) {
        call.complain(f.label + ": " + error);
        return kExitFailed;
    }
    if (!is_normal_end(end)) {
        call.complain(f.label + ": " + s.error_text(f, end));
        return kExitFailed;
    }
    if (!call.io.out) {
        call.complain(f.label + ": the export could not be written whole (disk full, or the reader went away)");
        return kExitFailed;
    }
    if (missing != 0 || twice != 0) {
        if (missing != 0)
            call.complain(f.label + ": the key file lacks " + std::to_string(missing) +
                          " of the live records (the first: record " + std::to_string(first_missing) +
                          "); they are exported after the others, in record order");
        if (twice != 0)
            call.complain(f.label + ": the key file names records more than once (" + std::to_string(twice) +
                          " entries too many); each record is exported once");
        call.complain(f.label + ": 'velmora-tool rebuild " + f.label + "' writes the key file anew from the data file.");
        return kExitFailed;
    }
    return kExitOk;
}

}  // namespace velmora::app::tool
