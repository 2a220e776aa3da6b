#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::frame {

struct DescriptorTable;
struct Descriptor;

// What the frame needs of the screen layer, which sits above it.
class ScreenHooks {
public:
    virtual ~ScreenHooks() = default;
    // RETURN: close the screens on top of the screen stack that this module opened.
    virtual void close_screens_of(const DescriptorTable& module_table) = 0;
    // The stop dialog; true when the user chose to continue.
    virtual bool stop_dialog(std::string_view text) = 0;
    // The fatal report (window and error log); must not throw.
    virtual void report_fatal(int code, std::string_view context) = 0;
    // Exit processing, engine step: show a pending report and wait for a key,
    // clear the hot key, restore the saved Num Lock states.
    virtual void engine_exit() = 0;
    // Exit processing, machine step: cursor shape, blanker, display.
    virtual void machine_exit() = 0;
    // The break poll restores a blanked screen before the stop dialog.
    virtual void unblank() = 0;
    // Long work reached a point where it may show what the screen holds.
    virtual void progress() {}
};

// One line of the open files list in the fatal report's system information.
struct OpenFileEntry {
    int handle = 0;
    std::string type;          // "FILE", "KEY", "INDX", "MEMO", "DOS", "RPT" or "OTHR"
    std::string flags = "   ";  // C/O/S, L, R or blanks
    std::string name;
};

// What the frame needs of the file layer.
class FileHooks {
public:
    virtual ~FileHooks() = default;
    // Close every file still open (exit processing).
    virtual void close_all() = 0;
    // The table of open files, in its order (never any record contents).
    virtual std::vector<OpenFileEntry> open_files() const { return {}; }
};

// What the values layer needs of the screen layer to read and write screen
// fields (kinds 10, 11, 12, 56). Without an implementation no field is live.
class ScreenFieldAccess {
public:
    virtual ~ScreenFieldAccess() = default;
    // Live: a screen is open and the field lies within the current screen structure.
    virtual bool field_live(const Descriptor& field) = 0;
    // The characters of the field's cells, `width` of them.
    virtual std::string read_field(const Descriptor& field, std::size_t width) = 0;
    // Writes the text (already cut or padded to the field's width) into the
    // field's cells with the field's attribute.
    virtual void write_field(const Descriptor& field, std::string_view text) = 0;
};

}  // namespace velmora::frame
