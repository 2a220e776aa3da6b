#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/frame/descriptor_table.h"
#include "platform/file_system.h"

namespace velmora::frame {

enum class OpenFileKind : std::uint8_t { Data, Key, Output };

// Every DOS file the engine holds open: for error texts, for refusing a
// second open of one file and for closing everything at the end of the run.
// Paths compare in canonical form, so two spellings of one file are one file.
class OpenFileTable {
public:
    struct Entry {
        platform::Handle handle = platform::kNoHandle;
        std::string path;       // as the engine names it in messages
        std::string canonical;  // for comparison
        frame::SymbolId symbol = frame::kNoSymbol;
        OpenFileKind kind = OpenFileKind::Data;
    };

    bool contains(const std::string& canonical) const;
    void add(Entry entry) { entries_.push_back(std::move(entry)); }
    void remove(platform::Handle handle);
    // The registered path of a handle; "" when it is not registered.
    std::string path_of(platform::Handle handle) const;
    const std::vector<Entry>& entries() const { return entries_; }

private:
    std::vector<Entry> entries_;
};

}  // namespace velmora::frame
