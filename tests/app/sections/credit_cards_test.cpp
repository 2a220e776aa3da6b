// Credit cards: a card taken through the form, listed, changed and deleted;
// the card-type menu storing what it shows; the lost-card entry keeping the
// one digit its files hold and sending a phone number to the comments; two
// cards of one name both listed.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/app/app_fixture.h"
#include "tests/app/sections/seed_records.h"

namespace velmora::app::testing {
namespace {

void open_cards(AppRun& r) {
    r.key(kw::kDown);
    r.key(kw::kDown);
    r.key(kw::kRight);  // "Credit Cards"
    r.key(kw::kEnter);
}

// The list's screen stands at row 2, the form's window at row 5.
constexpr int kListTop = 1, kFormTop = 4;

std::string row_with(AppRun& r, const std::string& text) {
    for (int line = kListTop + 8; line <= kListTop + 21; ++line)
        if (r.text_row(line).find(text) != std::string::npos) return r.text_row(line);
    return "";
}

// A new card, every field typed; the type menu moved to its third item.
void type_card(AppRun& r) {
    r.type("VISA");
    r.key(kw::kEnter);
    r.key(kw::kRight);
    r.key(kw::kRight);  // "Gas"
    r.key(kw::kEnter);
    for (const char* t : {"FIRST BANK", "ANNA SMITH", "4111 2222 3333 4444", "123127", "7", "8005550100",
                          "LOST: 800 555 0199", "1234567"}) {
        r.type(t);
        r.key(kw::kEnter);
    }
}

TEST(CreditCards, ACardIsAddedListedChangedAndDeleted) {
    AppRun r;
    std::string added, form_limit, changed, after_delete, lost_digit;
    r.then([&] { open_cards(r); });
    r.then([&] { type_card(r); });  // the last field reaches the action: added
    r.then([&] {
        added = row_with(r, "VISA");
        r.key(kw::kEnter);  // the highlighted card into the form
    });
    r.then([&] {
        form_limit = r.text_row(kFormTop + 15);
        lost_digit = r.text_row(kFormTop + 12);
        r.key(kw::kEnter);  // name kept
        r.key(kw::kEnter);  // type kept
        r.key(kw::kCtrlEnter);
    });
    r.then([&] {
        r.key(kw::kEnter);  // again, this time the bank changed
        r.key(kw::kEnter);
        r.key(kw::kEnter);
        r.type("OTHER BANK");
        r.key(kw::kCtrlEnter);
    });
    r.then([&] {
        changed = row_with(r, "VISA");
        r.key(kw::kDel);
    });
    r.then([&] { r.key(kw::kEnter); });  // the pause: deleted
    r.then([&] {
        after_delete = row_with(r, "VISA");
        r.key(kw::kEsc);
        r.key(kw::kEsc);
    });
    ASSERT_EQ(r.run(), 0) << r.hp.console.err;
    // Name at column 4, type at 21, number at 28, expiry at 61, limit at 69.
    ASSERT_GE(added.size(), 79u);
    EXPECT_EQ(added.substr(3, 4), "VISA") << added;
    EXPECT_EQ(added.substr(20, 6), "Gas   ") << added;
    EXPECT_EQ(added.substr(27, 19), "4111 2222 3333 4444") << added;
    EXPECT_EQ(added.substr(60, 8), "12/31/27") << added;
    EXPECT_EQ(added.substr(68, 9), "1,234,567") << added;
    EXPECT_NE(form_limit.find("1,234,567"), std::string::npos) << form_limit;
    EXPECT_NE(lost_digit.find(": 7"), std::string::npos) << lost_digit;
    EXPECT_EQ(changed.substr(20, 6), "Gas   ") << changed;
    EXPECT_TRUE(after_delete.empty()) << after_delete;
}

// Fifteen cards, each limit with another last digit than its neighbours:
// after the list scrolls by a record every row shows its own card's limit
// whole in columns 69-77, and column 78 holds nothing left from another row,
// also after the last card is deleted.
TEST(CreditCards, LimitsStayTheirOwnWhenTheListScrolls) {
    AppRun r;
    std::vector<Record> cards;
    std::vector<std::string> limits;
    for (int i = 1; i <= 15; ++i) {
        const double limit = 1000.0 * i + i;  // 1,001  2,002 ... 15,015
        cards.push_back({{"C_C:CARD_NAME", "CARD " + std::string(i < 10 ? "0" : "") + std::to_string(i)},
                         {"C_C:CARD_LIMIT", limit}});
        char shown[16];
        std::snprintf(shown, sizeof shown, "%9s", (std::to_string(i) + "," + (i < 10 ? "00" : "0") + std::to_string(i)).c_str());
        limits.push_back(shown);
    }
    seed_records(r.dir.path, "C_CARDS", cards);
    std::vector<std::string> scrolled, after_delete;
    r.then([&] { open_cards(r); });
    r.then([&] {
        r.key(kw::kCtrlPgUp);
        for (int i = 0; i < 14; ++i) r.key(kw::kDown);
    });
    r.then([&] {
        for (int line = kListTop + 8; line <= kListTop + 21; ++line) scrolled.push_back(r.text_row(line));
        r.key(kw::kDel);  // the bar is on the last card
    });
    r.then([&] { r.key(kw::kEnter); });
    r.then([&] {
        for (int line = kListTop + 8; line <= kListTop + 21; ++line) after_delete.push_back(r.text_row(line));
        r.key(kw::kEsc);
        r.key(kw::kEsc);
    });
    ASSERT_EQ(r.run(), 0) << r.hp.console.err;
    ASSERT_EQ(scrolled.size(), 14u);
    for (std::size_t n = 0; n < scrolled.size(); ++n) {
        const std::string& row = scrolled[n];
        SCOPED_TRACE(row);
        EXPECT_EQ(row.substr(3, 7), "CARD " + std::string(n + 2 < 10 ? "0" : "") + std::to_string(n + 2));
        EXPECT_EQ(row.substr(68, 9), limits[n + 1]);
        EXPECT_EQ(row[77], ' ');
    }
    // The last card gone, the page is filled again from the first card: each
    // row its own limit, nothing of another row beside it.
    for (std::size_t n = 0; n < after_delete.size(); ++n)
        EXPECT_EQ(after_delete[n].substr(68, 10), limits[n] + " ") << after_delete[n];
}

// Two cards of one name are both listed, each with its own number.
TEST(CreditCards, TwoCardsOfOneNameAreBothListed) {
    AppRun r;
    const auto card = [](const char* name, const char* number) -> Record {
        return {{"C_C:CARD_NAME", name}, {"C_C:CARD_NO", number}};
    };
    seed_records(r.dir.path, "C_CARDS",
                 {card("VISA", "4111 0000 0000 0001"), card("AMEX", "3700 0000 0000 001"),
                  card("VISA", "4111 0000 0000 0002")});
    std::vector<std::string> numbers;
    r.then([&] { open_cards(r); });
    r.then([&] {
        for (int line = kListTop + 8; line <= kListTop + 21; ++line)
            if (r.text_row(line).substr(3, 4) == "VISA") numbers.push_back(r.text_row(line).substr(27, 19));
        r.key(kw::kEsc);
        r.key(kw::kEsc);
    });
    ASSERT_EQ(r.run(), 0) << r.hp.console.err;
    EXPECT_EQ(numbers, (std::vector<std::string>{"4111 0000 0000 0001", "4111 0000 0000 0002"}));
}

// The type menu stores the item chosen; left as it opens on a new card it
// stores the item it shows as chosen, the first.
TEST(CreditCards, TheTypeMenuStoresTheItemShownAsChosen) {
    struct Case {
        int rights;
        const char* stored;
    };
    for (const Case c : {Case{0, "Credit"}, {1, "Dept  "}, {3, "Other "}}) {
        AppRun r;
        std::string row;
        r.then([&] { open_cards(r); });
        r.then([&] {
            r.type("AMEX");
            r.key(kw::kEnter);
            for (int i = 0; i < c.rights; ++i) r.key(kw::kRight);
            r.key(kw::kEnter);
            r.key(kw::kCtrlEnter);
        });
        r.then([&] {
            row = row_with(r, "AMEX");
            r.key(kw::kEsc);
            r.key(kw::kEsc);
        });
        ASSERT_EQ(r.run(), 0) << r.hp.console.err;
        ASSERT_GE(row.size(), 27u) << c.stored;
        EXPECT_EQ(row.substr(20, 6), c.stored) << row;
    }
}

// A choice in the type menu shows at once at the menu's place, as the form
// shows a stored type: "Dept" chosen over "Other" on a change, "Gas" on a new card.
TEST(CreditCards, TheTypeChosenShowsAtTheMenusPlace) {
    AppRun r;
    seed_records(r.dir.path, "C_CARDS", {{{"C_C:CARD_NAME", "SEARS"}, {"C_C:CARD_TYPE", "Other"}}});
    std::string changed, added;
    r.then([&] { open_cards(r); });
    r.then([&] {
        r.key(kw::kEnter);  // the card into the form
        r.key(kw::kEnter);  // the name kept
        r.key(kw::kLeft);
        r.key(kw::kLeft);  // "Dept"
        r.key(kw::kEnter);
    });
    r.then([&] {
        changed = r.text_row(kFormTop + 7);
        r.key(kw::kEsc);  // the bank left unchanged: back, and out without the change
        r.key(kw::kEsc);
        r.key(kw::kEsc);
    });
    r.then([&] {
        r.key(kw::kIns);
        r.type("AMOCO");
        r.key(kw::kEnter);
        r.key(kw::kRight);
        r.key(kw::kRight);  // "Gas"
        r.key(kw::kEnter);
    });
    r.then([&] {
        added = r.text_row(kFormTop + 7);
        r.key(kw::kEsc, kw::kCtrlShift);  // Ctrl-Esc: out without the new card
    });
    r.then([&] {
        r.key(kw::kEsc);
        r.key(kw::kEsc);
    });
    ASSERT_EQ(r.run(), 0) << r.hp.console.err;
    EXPECT_NE(changed.find("CARD TYPE      Dept    Credit Dept Gas Other"), std::string::npos) << changed;
    EXPECT_NE(added.find("CARD TYPE      Gas     Credit Dept Gas Other"), std::string::npos) << added;
}

// The lost-card entry keeps one digit, as its files do: a phone number typed
// there is not taken beyond that digit, and while the cursor is in it the
// message line says where the number belongs. The comments keep it whole.
TEST(CreditCards, TheLostCardEntrySendsAPhoneNumberToTheComments) {
    AppRun r;
    std::string in_lost, after_lost, lost_row, comments_row, reopened;
    r.then([&] { open_cards(r); });
    r.then([&] {
        r.type("DISCOVER");
        for (int i = 0; i < 6; ++i) r.key(kw::kEnter);  // to the lost-card entry
    });
    r.then([&] {
        in_lost = r.text_row(kFormTop + 4);
        r.type("8005550100");
        r.key(kw::kEnter);
    });
    r.then([&] {
        after_lost = r.text_row(kFormTop + 4);
        lost_row = r.text_row(kFormTop + 12);
        r.key(kw::kEnter);
        r.type("LOST: 800 555 0100");
        r.key(kw::kCtrlEnter);
    });
    r.then([&] { r.key(kw::kEnter); });  // the card again
    r.then([&] {
        reopened = r.text_row(kFormTop + 12);
        comments_row = r.text_row(kFormTop + 14);
        r.key(kw::kEsc);
        r.key(kw::kEsc);
        r.key(kw::kEsc);
    });
    ASSERT_EQ(r.run(), 0) << r.hp.console.err;
    EXPECT_NE(in_lost.find("Phone no. goes in COMMENTS"), std::string::npos) << in_lost;
    EXPECT_NE(after_lost.find("Record will be Added"), std::string::npos) << after_lost;
    EXPECT_NE(lost_row.find("LOST CARD CALL : 8" + std::string(20, ' ')), std::string::npos) << lost_row;
    // The one digit shown is the one kept: what the reopened card shows.
    EXPECT_EQ(reopened.substr(0, 25), lost_row.substr(0, 25));
    EXPECT_NE(comments_row.find("LOST: 800 555 0100"), std::string::npos) << comments_row;
}

}  // namespace
}  // namespace velmora::app::testing
