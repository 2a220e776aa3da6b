#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "app/tool/tool_commands.h"
#include "app/tool/tool_session.h"

namespace velmora::app::tool {

// How a reading of every record went.
struct RecordsRead {
    std::string problem;  // "" or why the file could not be read to its end
    // Live records with a key that the key file lacks (read after the
    // others), the first of them, and key entries naming a record again.
    std::uint32_t missing = 0, first_missing = 0, twice = 0;
};

// Reads every live record of a file opened for reading, each once: in key
// order, then in record order those the key order did not reach (the
// records without a key entry, and any the key file lacks); or all in
// record order. f sees each record's memory and whether it came in key
// order.
RecordsRead read_records(ToolSession& session, const files::FileDeclaration& file, bool record_order,
                         const std::function<void(const std::uint8_t* record, bool in_key_order)>& f);

// Says what the reading found amiss in the key file, and how to mend it;
// done: what became of the records ("exported").
void complain_of_key_file(const Invocation& call, const files::FileDeclaration& file, const RecordsRead& read,
                          const std::string& done);

}  // namespace velmora::app::tool
