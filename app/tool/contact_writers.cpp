/*
 * Writes special dates as calendar events and phone entries as vCards, through the steps begin,
 * record and end of a RecordWriter. For a special date, record() reads the date text, drops an
 * event whose content hash was seen before, and passes the rest to the calendar writer; unreadable
 * dates are counted for note(). For a phone entry it adds the lines of one card to lines_, with
 * numbers from dialable_phone. Both writers keep a reference to the file declaration, which must
 * outlive them.
 */
#include "app/tool/contact_writers.h"

#include <algorithm>
#include <chrono>
#include <ostream>
#include <utility>
#include <vector>

#include "app/tool/due_items.h"
#include "app/tool/due_output.h"
#include "app/tool/field_text.h"
#include "app/tool/file_labels.h"
#include "app/tool/icalendar.h"
#include "engine/frame/date_time.h"

namespace velmora::app::tool {

namespace {

namespace chr = std::chrono;

constexpr int kYearOfNoYear = 2000;

// The UIDs written: their hashes in open addressing, 16 bytes each, kept at
// most half full (a UID's hash is spread evenly already).
class UidSet {
public:
    // false when the UID was there already
    bool insert(const ContentHash& uid) {
        // A slot equal to ContentHash{} counts as empty, so that value cannot be kept in the table
        // and has a flag instead. The exchange returns the old flag: the first insert gives true,
        // later ones false.
        if (uid == ContentHash{}) return !std::exchange(has_zero_, true);
        // Must come before find(), because growing replaces the slots that the reference points
        // into. The first insert makes 64 slots; with 32 UIDs held, 2 * 33 is over 64 and the
        // table goes to 128.
        if (2 * (count_ + 1) > slots_.size()) grow();
        ContentHash& slot = find(uid);
        if (slot == uid) return false;
        slot = uid;
        ++count_;
        return true;
    }

private:
    // Gives the slot holding the UID, or the empty one where it belongs. The mask needs a size
    // that is a power of two, and the walk ends only because empty slots remain.
    ContentHash& find(const ContentHash& uid) {
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = static_cast<std::size_t>(uid.first) & mask;
        while (slots_[i] != ContentHash{} && slots_[i] != uid) i = (i + 1) & mask;
        return slots_[i];
    }
    void grow() {
        std::vector<ContentHash> old(std::max<std::size_t>(64, 2 * slots_.size()));
        // From here slots_ is the new, empty table, and find() places the old UIDs by its larger
        // mask.
        old.swap(slots_);
        for (const ContentHash& uid : old)
            if (uid != ContentHash{}) find(uid) = uid;
    }
    std::vector<ContentHash> slots_;
    std::size_t count_ = 0;
    bool has_zero_ = false;
};  // a leap year, so that 29 February stands as typed

// The special dates as yearly events, each once: two records of the same
// names and date are one event, as a calendar that imports the file twice
// keeps one.
class SpecialCalendar final : public RecordWriter {
public:
    SpecialCalendar(const files::FileDeclaration& file, std::ostream& out)
        : file_(file), calendar_(out, calendar_stamp_now()), this_year_(this_year()) {}
    void begin() override { calendar_.begin(); }
    void record(const std::uint8_t* data) override {
        const std::string dates = text("SPE:DATES", data);
        MonthDay md;
        const SpecialText read = read_special_date(dates, md);
        if (read == SpecialText::Unreadable) ++unreadable_;
        if (read != SpecialText::MonthDay) return;
        CalendarEvent e;
        const ContentHash uid = content_hash(text("SPE:LASTN", data) + "\n" + text("SPE:FIRSTN", data) + "\n" + dates);
        if (!uids_.insert(uid)) return;
        e.uid = content_uid(uid);
        const int year = md.year < 0 ? kYearOfNoYear : frame::two_digit_year(md.year, this_year_);
        e.day = in_year(md, year);
        // A plain yearly rule from 29 February would skip common years; the last day of February
        // gives 28 in 2023 and 29 in 2024.
        const bool last_of_february = md.month == 2 && md.day == 29;
        e.rule = last_of_february ? "FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=-1" : "FREQ=YEARLY";
        e.summary = due_description(DueKind::Date, file_, data);
        calendar_.event(e);
    }
    void end() override { calendar_.end(); }
    std::string note() const override { return unreadable_note(unreadable_); }

private:
    std::string text(const char* name, const std::uint8_t* data) const {
        // The lookup's result is used unchecked, so the declaration must have the named field.
        return field_to_text(*find_field(file_, name), data);
    }
    static int this_year() {
        const chr::year_month_day today{chr::floor<chr::days>(chr::system_clock::now())};
        return static_cast<int>(today.year());
    }
    const files::FileDeclaration& file_;
    CalendarWriter calendar_;
    int this_year_;
    UidSet uids_;
    std::size_t unreadable_ = 0;
};

// vCard property values: backslash, ",", ";" and line ends escaped.
std::string card_text(const std::string& text) { return calendar_text(text); }

class PhoneCards final : public RecordWriter {
public:
    PhoneCards(const files::FileDeclaration& file, std::ostream& out) : file_(file), lines_(out) {}
    void begin() override {}
    void record(const std::uint8_t* data) override {
        const std::string last = text("PHO:PHO_LNAME", data), first = text("PHO:PHO_FNAME", data);
        const std::string street = text("PHO:PHO_ADDRESS", data), city = text("PHO:PHO_CITY", data),
                          state = text("PHO:PHO_STATE", data), zip = text("PHO:PHO_ZIP", data);
        const std::string home = dialable_phone(text("PHO:PHO_PHONE", data));
        const std::string other = dialable_phone(text("PHO:PHO_PHONE1", data));
        const std::string note = text("PHO:PHO_COMMENTS", data);
        std::string name = first.empty() ? last : last.empty() ? first : first + " " + last;
        // A vCard must have an FN, so an entry without a name goes by its home number, else the
        // other number, else the street.
        if (name.empty()) name = !home.empty() ? home : !other.empty() ? other : street;
        line("BEGIN:VCARD");
        line("VERSION:4.0");
        line("FN:" + card_text(name));
        // Each part is escaped by itself, so a semicolon inside a name stays text while those
        // added here divide the five parts of N.
        if (!last.empty() || !first.empty()) line("N:" + card_text(last) + ";" + card_text(first) + ";;;");
        if (!street.empty() || !city.empty() || !state.empty() || !zip.empty())
            line("ADR;TYPE=home:;;" + card_text(street) + ";" + card_text(city) + ";" + card_text(state) + ";" +
                 card_text(zip) + ";");
        if (!home.empty()) line("TEL;VALUE=uri;TYPE=\"home,voice\":tel:" + home);
        if (!other.empty()) line("TEL;VALUE=uri;TYPE=voice:tel:" + other);
        if (!note.empty()) line("NOTE:" + card_text(note));
        line("END:VCARD");
    }
    void end() override { lines_.write(); }

private:
    std::string text(const char* name, const std::uint8_t* data) const {
        return field_to_text(*find_field(file_, name), data);
    }
    void line(const std::string& text) { lines_.add(text); }

    const files::FileDeclaration& file_;
    FoldedLines lines_;
};

std::string without_leading_zeros(std::string digits) {
    const std::size_t first = digits.find_first_not_of('0');
    return first == std::string::npos ? "" : digits.substr(first);
}

}  // namespace

std::string dialable_phone(const std::string& pictured) {
    std::string digits;
    for (const char c : pictured)
        if (c >= '0' && c <= '9') digits += c;
    std::string extension;
    // Digits after the tenth are the extension: "(555)-123-4567 ext 00012" has 15, so 00012 is cut
    // off and becomes 12.
    if (pictured.find("ext") != std::string::npos && digits.size() > 10) {
        extension = without_leading_zeros(digits.substr(10));
        digits.resize(10);
    }
    std::string number;
    if (digits.size() == 10) {
        const std::string area = digits.substr(0, 3), exchange = digits.substr(3, 3), line = digits.substr(6);
        // Ten zeros mean no number, even when an extension follows.
        if (without_leading_zeros(digits).empty()) return "";
        number = (area == "000" ? "" : area + "-") + exchange + "-" + line;
    } else {
        // Any other count of digits gets no hyphens: 0441234 gives 441234.
        number = without_leading_zeros(digits);
        if (number.empty()) return "";
    }
    return extension.empty() ? number : number + ";ext=" + extension;
}

std::unique_ptr<RecordWriter> calendar_writer(const files::FileDeclaration& file, std::ostream& out) {
    return std::make_unique<SpecialCalendar>(file, out);
}

std::unique_ptr<RecordWriter> vcard_writer(const files::FileDeclaration& file, std::ostream& out) {
    return std::make_unique<PhoneCards>(file, out);
}

}  // namespace velmora::app::tool
