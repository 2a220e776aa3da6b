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
    if (call.args.empty()) {
        call.complain("export needs a FILE");
        return false;
    }
    o.file = call.file(call.args[0]);
    if (!o.file) return false;
    std::string& format = o.format;
    for (std::size_t i = 1; i < call.args.size(); ++i) {
        const std::string& a = call.args[i];
        if (a == "--record-order") {
            o.record_order = true;
        } else if (a == "--format" || a.rfind("--format=", 0) == 0) {
            if (a == "--format" && i + 1 == call.args.size()) {
                call.complain("--format needs a value: csv, json, ics (SPECIAL) or vcf (PHONE)");
                return false;
            }
            format = a == "--format" ? call.args[++i] : a.substr(9);
        } else {
            call.complain("export does not take '" + a + "'");
            return false;
        }
    }
    if (format != "csv" && format != "json" && format != "ics" && format != "vcf") {
        call.complain("--format takes csv, json, ics (SPECIAL) or vcf (PHONE), not '" + format + "'");
        return false;
    }
    if ((format == "ics" && o.file->label != "SPECIAL") || (format == "vcf" && o.file->label != "PHONE")) {
        call.complain("--format " + format + " is for " + (format == "ics" ? "SPECIAL, the special dates" : "PHONE, the phone list") +
                      "; " + o.file->label + " takes csv or json");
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
    if (const std::string problem = s.open_for_reading(f); !problem.empty()) {
        call.complain(f.label + ": " + problem);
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
    writer->begin();
    const bool ran = s.run(f, [&] {
        auto& files = s.engine().files;
        files.SET(o.record_order ? sym.file : sym.key);
        while (files.NEXT(sym.file) == 0) writer->record(record);
        end = s.engine().rt.error_code;
        if (o.record_order || !is_normal_end(end)) return;
        // The records without a key entry, in record order.
        files.SET(sym.file);
        while (files.NEXT(sym.file) == 0)
            if (!has_key(record, key.data())) writer->record(record);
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
    return kExitOk;
}

}  // namespace velmora::app::tool
