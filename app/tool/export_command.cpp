// export: every live record, streamed as it is read.
#include <ostream>

#include "app/tool/contact_writers.h"
#include "app/tool/key_order_reader.h"
#include "app/tool/record_writers.h"
#include "app/tool/tool_commands.h"
#include "app/tool/tool_session.h"
#include "engine/frame/error_table.h"

namespace velmora::app::tool {

namespace {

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
    // Only ics and vcf are tied to a file: ics needs the label SPECIAL, vcf needs PHONE. With
    // either format and another label, the command ends here, before a session is opened or
    // anything is written.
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
    // In record order the key files are left alone, so a key file that must be rebuilt does not
    // stop the export. This is the way out that the complaint below offers.
    const auto keys = o.record_order ? ToolSession::Keys::Leave : ToolSession::Keys::Open;
    if (const std::string problem = s.open_for_reading(f, keys, &open_code); !problem.empty()) {
        const bool key_file = open_code == frame::error::kKeyFileMustBeRebuilt;
        call.complain(f.label + ": " + problem +
                      (key_file ? "\n  'velmora-tool export " + f.label + " --record-order' reads the records without it."
                                : ""));
        return kExitFailed;
    }
    const auto writer = o.format == "json"  ? json_writer(f, call.io.out)
                        : o.format == "ics" ? calendar_writer(f, call.io.out)
                        : o.format == "vcf" ? vcard_writer(f, call.io.out)
                                            : csv_writer(f, call.io.out);
    // begin comes before the first record and end after the last, even when the reading stopped
    // with a problem. The note is asked for only after that.
    writer->begin();
    const RecordsRead read =
        read_records(s, f, o.record_order, [&](const std::uint8_t* record, bool) { writer->record(record); });
    writer->end();
    if (const std::string note = writer->note(); !note.empty()) call.io.err << "velmora-tool: " << note << "\n";
    // Records are streamed, so output may already be written when any of these checks fails. Only
    // the first failure is told: reading, then writing, then the key file's count.
    if (!read.problem.empty()) {
        call.complain(f.label + ": " + read.problem);
        return kExitFailed;
    }
    // A failed write leaves the stream in a failed state, so one test after end covers the header,
    // the records and the closing part.
    if (!call.io.out) {
        call.complain(f.label + ": the export could not be written whole (disk full, or the reader went away)");
        return kExitFailed;
    }
    // A record missing or read twice makes the export fail although every write succeeded.
    if (read.missing != 0 || read.twice != 0) {
        complain_of_key_file(call, f, read, "exported");
        return kExitFailed;
    }
    return kExitOk;
}

}  // namespace velmora::app::tool
