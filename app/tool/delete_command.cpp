// delete: one record of a file taken out by its record number, through the
// statements a form deletes with (OPEN, GET by number, DELETE), so that the
// key file loses the record's entry when it has one.
#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>

#include "app/tool/tool_commands.h"
#include "app/tool/tool_session.h"
#include "engine/files/fcb_fields.h"
#include "engine/frame/error_table.h"

namespace velmora::app::tool {

namespace {

// The digits of a record number; false for anything else. A number beyond
// 32 bits is kept as the largest, which no file reaches.
bool read_record_number(const std::string& text, std::uint32_t& number) {
    if (text.empty() || text.size() > 20) return false;
    std::uint64_t n = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        n = std::min<std::uint64_t>(n * 10 + static_cast<std::uint64_t>(c - '0'), 0xFFFFFFFFu);
    }
    number = static_cast<std::uint32_t>(n);
    return true;
}

}  // namespace

int delete_record(const Invocation& call) {
    const files::FileDeclaration* f = call.file(call.args[0]);
    if (!f) return kExitUsage;
    std::uint32_t number = 0;
    if (!read_record_number(call.args[1], number)) {
        call.complain("RECORD is a record number (1, 2, ...) as 'velmora-tool list' names it, not '" + call.args[1] + "'");
        return kExitUsage;
    }
    const bool dry_run = call.options.has("dry-run");
    ToolSession s(call.directory, dry_run ? Access::Read : Access::Write);
    if (const std::string problem = dry_run ? s.open_for_reading(*f) : s.open_for_changes(*f); !problem.empty()) {
        call.complain(f->label + ": " + problem);
        return kExitFailed;
    }
    auto& files = s.engine().files;
    const SymbolId file = s.symbols(*f).file;
    std::string refusal, error;
    const bool ran = s.run(*f, [&] {
        const std::uint32_t count = files::Fcb{files.record_file(file, "DELETE").fcb}.record_count();
        if (number < 1 || number > count) {
            refusal = count == 0 ? f->label + " has no records, so no record " + std::to_string(number)
                                 : f->label + " has no record " + std::to_string(number) + ": its records are 1 to " +
                                       std::to_string(count);
            return;
        }
        s.engine().rt.push_long(static_cast<std::int32_t>(number));
        s.engine().values.POP_LONG(s.record_number());
        if (files.GET(file, s.record_number()) == frame::error::kRecordNotFound) {
            refusal = "record " + std::to_string(number) + " of " + f->label + " is deleted already";
            return;
        }
        if (dry_run) return;
        if (const int code = files.DELETE(file); code != 0) error = s.error_text(*f, code);
    }, error);
    std::string closing;
    s.run(*f, [&] { files.CLOSE(file); }, closing);
    if (!refusal.empty()) {
        call.complain(refusal + "; nothing was changed");
        return kExitFailed;
    }
    if (!ran || !error.empty() || !closing.empty()) {
        call.complain(f->label + ": " + (error.empty() ? closing : error));
        return kExitFailed;
    }
    call.io.out << (dry_run ? "Would delete record " : "Deleted record ") << number << " of " << f->label << ".\n";
    return kExitOk;
}

}  // namespace velmora::app::tool
