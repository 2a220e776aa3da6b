#pragma once
// What comes due in a window of days, found record by record: warranties
// and extended warranties ending, subscriptions up for renewal, cards
// expiring and the yearly return of special dates.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/tool/due_dates.h"
#include "engine/files/control_blocks.h"

namespace velmora::app::tool {

enum class DueKind : std::uint8_t { Warranty, ExtendedWarranty, Renewal, Card, Date };
inline constexpr std::size_t kDueKinds = 5;

// "warranty", "extended-warranty", "renewal", "card", "date".
std::string_view kind_name(DueKind kind);
std::optional<DueKind> kind_from_name(std::string_view name);
// For people: "warranty ends", "card expires", ...
std::string_view kind_text(DueKind kind);

// The days from start - days to start + days, both included.
struct DueWindow {
    Day start;
    int days = 30;
    Day first() const { return start - std::chrono::days{days}; }
    Day last() const { return start + std::chrono::days{days}; }
};

struct DueItem {
    Day day;
    DueKind kind = DueKind::Warranty;
    const files::FileDeclaration* file = nullptr;
    std::uint32_t record = 0;
    std::string description;  // UTF-8
    int days_from(Day start) const { return static_cast<int>((day - start).count()); }
};

// Soonest first; on one day by kind, file and record.
bool sooner(const DueItem& a, const DueItem& b);

// What a record of the kind's file is, for people: the item's description
// and serial number, the magazine, the card and its bank, the person's
// names and the occasion.
std::string due_description(DueKind kind, const files::FileDeclaration& file, const std::uint8_t* data);

// Finds the items of one file's records. Only INVENTOR, MAGS, C_CARDS and
// SPECIAL have any; the others' records give none.
class DueFinder {
public:
    DueFinder(const files::FileDeclaration& file, const DueWindow& window, const std::vector<DueKind>& kinds);
    // Whether the file's records can give any of the kinds asked for.
    bool concerned() const { return concerned_; }
    // Appends the record's items that fall inside the window.
    void record(std::uint32_t number, const std::uint8_t* data, std::vector<DueItem>& out);
    // Special dates skipped since their text is no month and day.
    std::size_t unreadable() const { return unreadable_; }

private:
    // The date field and the months field of a kind found by adding months.
    struct MonthsAfter {
        const files::FieldDeclaration* date = nullptr;
        const files::FieldDeclaration* months = nullptr;
    };
    bool wants(DueKind kind) const { return wanted_[static_cast<std::size_t>(kind)]; }
    void add(DueKind kind, Day day, std::uint32_t number, const std::uint8_t* data, std::vector<DueItem>& out);
    void months_after(DueKind kind, const MonthsAfter& fields, std::uint32_t number, const std::uint8_t* data,
                      std::vector<DueItem>& out);
    void yearly(std::uint32_t number, const std::uint8_t* data, std::vector<DueItem>& out);

    const files::FileDeclaration& file_;
    DueWindow window_;
    bool wanted_[kDueKinds] = {};
    bool concerned_ = false;
    MonthsAfter months_after_[kDueKinds] = {};
    const files::FieldDeclaration* expiry_ = nullptr;
    const files::FieldDeclaration* special_ = nullptr;
    std::size_t unreadable_ = 0;
};

}  // namespace velmora::app::tool
