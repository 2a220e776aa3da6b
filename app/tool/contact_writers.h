#pragma once
// Records written in the standard forms that calendar and address-book
// programs read: the special dates as yearly all-day events (iCalendar),
// the phone list as vCards.
#include <iosfwd>
#include <memory>
#include <string>

#include "app/tool/record_writers.h"

namespace velmora::app::tool {

// SPECIAL: a yearly event for each date that is a month and day; the
// others are counted in the writer's note.
std::unique_ptr<RecordWriter> calendar_writer(const files::FileDeclaration& file, std::ostream& out);
// PHONE: a vCard 4.0 for each entry.
std::unique_ptr<RecordWriter> vcard_writer(const files::FileDeclaration& file, std::ostream& out);

// A pictured phone text as a number to dial: "(555)-123-4567" gives
// "555-123-4567", a zero area code is left out ("555-1234"), and an
// extension ("ext 00012") follows as ";ext=12". "" when no number is there.
std::string dialable_phone(const std::string& pictured);

}  // namespace velmora::app::tool
