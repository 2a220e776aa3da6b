#pragma once
#include <string>
#include <vector>

#include "app/tool/command_line.h"
#include "app/tool/commands.h"
#include "engine/files/control_blocks.h"

namespace velmora::app::tool {

// One command as run: the directory it works on (absolute, ending in '/'),
// its operands after the command's name (as many as its row allows), the
// options given (each one the command takes, with a value it accepts),
// and its streams.
struct Invocation {
    std::string directory;
    std::vector<std::string> args;
    const OptionValues& options;
    Streams& io;
    // Prints "velmora-tool: " and the text to standard error.
    void complain(const std::string& text) const;
    // The file a FILE argument names; null, having complained, for none.
    const files::FileDeclaration* file(const std::string& label) const;
    // The files of "all" or of one label; empty, having complained, for none.
    std::vector<const files::FileDeclaration*> files_or_all(const std::string& label) const;
};

int list_files(const Invocation& call);
int check_files(const Invocation& call);
int rebuild_files(const Invocation& call);
int export_file(const Invocation& call);
int import_file(const Invocation& call);
int show_fields(const Invocation& call);
int due_items(const Invocation& call);
int report_inventory(const Invocation& call);
int backup_files(const Invocation& call);
int restore_files(const Invocation& call);
int delete_record(const Invocation& call);

}  // namespace velmora::app::tool
