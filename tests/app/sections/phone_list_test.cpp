// The phone list: a person added through the form with ten digits typed into
// the home phone, kept as the pattern's fourteen characters; an alternate
// phone with its extension kept to the last digit; equal last names,
// whatever their case, all listed in the order they were added.
#include <gtest/gtest.h>

#include "tests/app/app_fixture.h"
#include "tests/app/sections/seed_records.h"

namespace velmora::app::testing {
namespace {

TEST(PhoneList, TenDigitsAreKeptAsThePatternsFourteenCharacters) {
    AppRun r;
    std::string row;
    r.then([&] {
        r.key(kw::kDown);
        r.key(kw::kDown);  // "Phone List"
        r.key(kw::kEnter);
    });
    r.then([&] {
        for (const char* t : {"smith", "ANNA", "1 MAIN ST", "TOWN", "STATE", "12345", "5551234567"}) {
            r.type(t);
            r.key(kw::kEnter);
        }
        r.key(kw::kCtrlEnter);  // the rest as it stands: added
    });
    r.then([&] {
        for (int line = 1; line <= 25; ++line)
            if (r.text_row(line).find("smith") != std::string::npos) row = r.text_row(line);
        r.key(kw::kEsc);
        r.key(kw::kEsc);
    });
    ASSERT_EQ(r.run(), 0) << r.hp.console.err;
    EXPECT_NE(row.find("ANNA"), std::string::npos) << row;
    EXPECT_NE(row.find("(555)-123-4567"), std::string::npos) << row;
}


// All fifteen digits of the alternate phone, its extension's last one too,
// are kept: the reopened form shows them.
TEST(PhoneList, TheAltPhoneKeepsEveryDigitOfItsExtension) {
    AppRun r;
    std::string alt;
    r.then([&] {
        r.key(kw::kDown);
        r.key(kw::kDown);
        r.key(kw::kEnter);
    });
    r.then([&] {
        r.type("JONES");
        for (int i = 0; i < 7; ++i) r.key(kw::kEnter);  // to the alternate phone
        r.type("555987654300042");
        r.key(kw::kCtrlEnter);
    });
    r.then([&] { r.key(kw::kEnter); });  // the record again
    r.then([&] {
        for (int line = 1; line <= 25; ++line)
            if (r.text_row(line).find("Alt Phone #") != std::string::npos) alt = r.text_row(line);
        r.key(kw::kEsc);
        r.key(kw::kEsc);
        r.key(kw::kEsc);
    });
    ASSERT_EQ(r.run(), 0) << r.hp.console.err;
    EXPECT_NE(alt.find("(555)-987-6543 ext 00042"), std::string::npos) << alt;
}
TEST(PhoneList, EqualLastNamesAreAllListedInTheOrderAdded) {
    AppRun r;
    const auto person = [](const char* last, const char* first) -> Record {
        return {{"PHO:PHO_LNAME", last}, {"PHO:PHO_FNAME", first}};
    };
    seed_records(r.dir.path, "PHONE",
                 {person("SMITH", "JOHN"), person("ADAMS", "EVE"), person("smith", "jane"), person("Smith", "Al")});
    std::vector<std::string> rows;
    r.then([&] {
        r.key(kw::kDown);
        r.key(kw::kDown);
        r.key(kw::kEnter);
    });
    r.then([&] {
        for (int line = 1; line <= 25; ++line) {
            const std::string row = r.text_row(line);
            for (const char* first : {"EVE", "JOHN", "jane", "Al "})
                if (row.find(first) != std::string::npos) rows.push_back(first);
        }
        r.key(kw::kEsc);
        r.key(kw::kEsc);
    });
    ASSERT_EQ(r.run(), 0) << r.hp.console.err;
    EXPECT_EQ(rows, (std::vector<std::string>{"EVE", "JOHN", "jane", "Al "}));
}

}  // namespace
}  // namespace velmora::app::testing
