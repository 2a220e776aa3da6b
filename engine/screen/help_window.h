#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/frame/runtime.h"
#include "engine/screen/field_editors.h"
#include "engine/screen/help_file.h"
#include "engine/screen/keyboard.h"
#include "engine/screen/neighbour_map.h"
#include "engine/screen/text_screen.h"

namespace velmora::screen {

// The help window: a topic of the program's help file shown next to the
// field it was asked for, its cross-references to other topics, and the
// history of the topics followed.
class HelpWindow {
public:
    HelpWindow(frame::Runtime& rt, TextScreen& text);

    void set_keyboard(Keyboard* keyboard) { keyboard_ = keyboard; }
    // The Num Lock stack the entry fields share; the window has one of its own until then.
    void set_num_lock_stack(NumLockStack* stack) { num_lock_stack_ = stack != nullptr ? stack : &own_stack_; }

    // The help file's name, set at start-up (default extension HLP).
    void set_file_name(std::string name) { file_name_ = std::move(name); }
    const std::string& file_name() const { return file_name_; }

    // Shows the topic next to the area (row, column, width) and reads keys
    // until the user leaves; the key that asked for help is consumed.
    void show_help(int row, int column, int width, std::string_view topic);

    // The index was read (a later request only opens the file again).
    bool index_loaded() const { return index_loaded_; }

    // Bytes of memory a history entry takes.
    static constexpr std::size_t kHistoryEntryBytes = 10;
    // Below this much free memory the history gives up its oldest entries.
    static constexpr std::size_t kHistoryReserve = 100;

private:
    struct Visit {
        std::string topic;
        int link = 1;  // the cross-reference highlighted, 1-based
    };
    enum class Shown { kShown, kMissing, kReturn };

    bool open_file();
    void run(const std::string& topic);
    Shown show_topic(const std::string& topic, int link);
    void put_back_window();
    void draw_cells();
    void highlight(bool on);
    void move_to(int link);
    void message(frame::HelpText which);
    bool push_history(const Visit& visit);
    std::optional<Visit> pop_history();
    void clear_history();
    bool placed_links() const { return topic_.link_count >= 2; }
    std::uint8_t link_letter(std::size_t link) const;

    frame::Runtime& rt_;
    TextScreen& text_;
    Keyboard* keyboard_ = nullptr;
    NumLockStack own_stack_;
    NumLockStack* num_lock_stack_ = &own_stack_;
    HelpFile file_;
    std::string file_name_ = "VELMORA.HLP";
    bool index_loaded_ = false;
    std::uint16_t format_ = 0;
    HelpIndex index_;
    std::vector<Visit> history_;
    std::string opened_for_;

    // The topic on the screen.
    int area_row_ = 1, area_column_ = 1, area_width_ = 0;
    HelpTopic topic_;
    std::string topic_name_;
    int top_ = 1, left_ = 1;
    WindowHandle under_;
    int current_ = 0;  // the highlighted cross-reference, 0-based
    std::vector<std::vector<std::uint8_t>> link_colours_;
    std::vector<Neighbours> map_;
};

// Where a window of height and width goes next to the area (row, column,
// width) when its topic does not fix the place: right of the area if it fits,
// else left of it, else centred; below the area's row if it fits, else above,
// else centred.
struct WindowPlace {
    int row;
    int column;
};
WindowPlace help_window_place(int area_row, int area_column, int area_width, int height, int width);

}  // namespace velmora::screen
