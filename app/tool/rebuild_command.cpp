// rebuild: the key files written anew from the data files.
#include <fstream>
#include <iterator>
#include <ostream>

#include "app/tool/tool_commands.h"
#include "app/tool/tool_session.h"
#include "engine/files/file_names.h"

namespace velmora::app::tool {

// Files are rebuilt one after another; a failure is complained of and the loop goes on, but the
// exit status stays failed even if later files succeed.
int rebuild_files(const Invocation& call) {
    const auto which = call.files_or_all(call.args[0]);
    if (which.empty()) return kExitUsage;
    ToolSession s(call.directory, Access::Write);
    int result = kExitOk;
    for (const auto* f : which) {
        bool duplicates = false;
        if (const std::string problem = s.open_or_create(*f, ToolSession::KeyFile::Rebuild, duplicates);
            !problem.empty()) {
            call.complain(f->label + ": " + problem);
            result = kExitFailed;
            continue;
        }
        if (duplicates) {
            // The directory and the file name are joined without a separator, so the directory
            // must already end in one. A report that cannot be opened reads as empty text and
            // prints nothing.
            std::ifstream report(call.directory + files::with_extension(f->disk_name, "BLD"));
            call.io.out << std::string(std::istreambuf_iterator<char>(report), {});
        }
        std::string error;
        // The closing goes through run so that its failure comes back as text; success is
        // announced only after it.
        if (!s.run(*f, [&] { s.engine().files.CLOSE(s.symbols(*f).file); }, error)) {
            call.complain(f->label + ": " + error);
            result = kExitFailed;
            continue;
        }
        call.io.out << "Rebuilt the key file of " << f->label << ".\n";
    }
    s.engine().files.close_all();
    return result;
}

}  // namespace velmora::app::tool
