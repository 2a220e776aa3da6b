/*
 * Builds the table of record files that the dictionary is declared from. The field helpers make
 * rows with a type and a byte length, and file_row() turns a list of rows into a declaration by
 * adding up offsets, prefixing names and resolving key fields. make() lists the files in table
 * order, and household_files() runs it once and shares the result. Field, key and picture numbers
 * count from 1, so inserting a field in a row means renumbering its key.
 */
#include "app/dictionary/household_files.h"

#include <string>

namespace velmora::app {

namespace {

using files::FieldDeclaration;
using files::FileDeclaration;
using files::KeyComponentDeclaration;
using files::KeyDeclaration;
namespace ft = files::field_type;

// Short names for the table below.
FieldRow str(const char* name, std::uint16_t length) { return text_field(name, length); }
FieldRow dec(const char* name, std::uint8_t digits, std::uint8_t places) { return decimal_field(name, digits, places); }
FieldRow pic(const char* name, std::uint16_t length, std::uint16_t picture) {
    return pictured_field(name, length, picture);
}

// The utility files share one layout: DAYS takes 2 bytes at offset 0, BILLING 5 at offset 2 and
// AMOUNT 4 at offset 7, 11 bytes in all. The key is on DAYS.
FileDeclaration utility(const char* label, const char* prefix, const char* key_name) {
    return file_row(label, prefix, {dec("DAYS", 3, 0), pic("BILLING", 5, 1), dec("AMOUNT", 5, 2)}, key_name, {1},
                    {"P##/##P"});
}

std::vector<FileDeclaration> make() {
    std::vector<FileDeclaration> files;
    // The key takes fields 1, 5 and 9: DATE_PURCH (5 bytes at offset 0), SERIAL_NO (18 at 83) and
    // COST (5 at 110). The record is 115 bytes long.
    files.push_back(file_row("INVENTOR", "INV",
                             {dec("DATE_PURCH", 9, 0), str("MANU_NAME", 26), str("MODEL_NO", 18), str("ITEM_DESC", 34),
                              str("SERIAL_NO", 18), dec("WARR", 3, 0), dec("EXTWARRDATE", 9, 0),
                              dec("EXTWARRANTY", 3, 0), dec("COST", 7, 2)},
                             "INVEN_KEY", {1, 5, 9}, {}));
    std::vector<FieldRow> vcr{dec("TAPE_NO", 3, 0), dec("VCR_REC_DATE", 9, 0), str("TAPE_NAME", 18)};
    static const char* const kItem[] = {"VCR_ITEM1", "VCR_ITEM2", "VCR_ITEM3", "VCR_ITEM4"};
    static const char* const kRating[] = {"ITEM1_RAT", "ITEM2_RAT", "ITEM3_RAT", "ITEM4_RAT"};
    static const char* const kDate[] = {"REC1_DATE", "REC2_DATE", "REC3_DATE", "REC4_DATE"};
    static const char* const kFrom[] = {"REC1_FROM", "REC2_FROM", "REC3_FROM", "REC4_FROM"};
    // Each pass adds four fields of 34 + 4 + 5 + 4 = 47 bytes after the 25 bytes of the first
    // three. Pass i therefore starts at field 4 + 4i and offset 25 + 47i; the last one starts at
    // field 16, offset 166.
    for (int i = 0; i < 4; ++i) {
        vcr.push_back(str(kItem[i], 34));
        vcr.push_back(str(kRating[i], 4));
        vcr.push_back(dec(kDate[i], 9, 0));
        vcr.push_back(str(kFrom[i], 4));
    }
    vcr.push_back(str("VCR_MODE", 1));
    vcr.push_back(str("VCR_STEREO", 3));
    vcr.push_back(str("VCR_DOLBY", 3));
    files.push_back(file_row("VCR_TAPE", "VCR", vcr, "VCR_KEY", {1, 3}, {}));
    files.push_back(file_row("MAGS", "MAG", {dec("SUB_DATE", 9, 0), str("MAG_NAME", 32), str("SUB_TIME", 2)},
                             "MAG_KEY", {2}, {}));
    // Key order need not follow field order: here CAR (field 2) comes before AUTO_DATE (field 1).
    files.push_back(file_row("AUTO", "AUT",
                             {dec("AUTO_DATE", 9, 0), str("CAR", 6), dec("MILAGE", 7, 0), str("AUTO_REP", 48),
                              dec("AUTO_COST", 5, 2)},
                             "AUTO_KEY", {2, 1}, {}));
    // The pictures are chosen by number, not by position: PHO_PHONE uses the second, 14 characters
    // between its p marks, and PHO_PHONE1 the first, 24 characters with the extension. Each field
    // length matches its picture.
    files.push_back(file_row("PHONE", "PHO",
                             {str("PHO_LNAME", 14), str("PHO_FNAME", 16), str("PHO_ADDRESS", 26), str("PHO_CITY", 14),
                              str("PHO_STATE", 14), str("PHO_ZIP", 12), pic("PHO_PHONE", 14, 2),
                              pic("PHO_PHONE1", 24, 1), str("PHO_COMMENTS", 36)},
                             "PHO_KEY", {1}, {"p(###)-###-#### ext #####p", "p(###)-###-####p"}));
    files.push_back(file_row("C_CARDS", "C_C",
                             {str("CARD_NAME", 16), str("CARD_TYPE", 6), str("CARD_BANK", 14), str("CARD_NAMEON", 22),
                              str("CARD_NO", 32), dec("CARD_EXP", 9, 0), dec("CARD_LOST", 1, 0),
                              pic("CARD_EXT", 14, 1), str("CARD_EXTRA", 28), dec("CARD_LIMIT", 7, 0)},
                             "CARD_KEY", {1}, {"p(###) ###-####p"}));
    files.push_back(utility("WATER", "WAT", "WATER_KEY"));
    files.push_back(utility("GAS", "GAS", "GAS_KEY"));
    files.push_back(utility("TELEPHON", "TEL", "TEL_KEY"));
    files.push_back(utility("ELECT", "ELE", "ELE_KEY"));
    files.push_back(file_row("SPECIAL", "SPE",
                             {str("LASTN", 18), str("FIRSTN", 12), pic("DATES", 8, 1), str("COMMENTS", 32)},
                             "SPECIAL_KEY", {1, 3}, {"P##/##/##P"}));
    return files;
}

}  // namespace

FieldRow text_field(const char* name, std::uint16_t length) { return {name, ft::kString, length, 0, 0, 0}; }
FieldRow decimal_field(const char* name, std::uint8_t digits, std::uint8_t places) {
    // Two digits fit in a byte, with one more half byte counted and the sum rounded up. The places
    // add to the digits: 7 and 2 give (7 + 2 + 2) / 2 = 5 bytes, 3 and 0 give 2.
    return {name, ft::kDecimal, static_cast<std::uint16_t>((digits + places + 2) / 2), digits, places, 0};
}
FieldRow pictured_field(const char* name, std::uint16_t length, std::uint16_t picture) {
    return {name, ft::kPictured, length, 0, 0, picture};
}

files::FileDeclaration file_row(const char* label, const char* prefix, const std::vector<FieldRow>& rows,
                                const char* key_name, const std::vector<int>& key_fields,
                                std::vector<std::string> pictures) {
    FileDeclaration f;
    f.label = label;
    f.disk_name = std::string(label) + ".DAT";
    f.prefix = prefix;
    std::uint16_t offset = 0;
    for (const auto& r : rows) {
        FieldDeclaration d;
        d.name = std::string(prefix) + ":" + r.name;
        d.type = r.type;
        d.offset = offset;
        d.length = r.length;
        d.digits = r.digits;
        d.places = r.places;
        d.picture = r.picture;
        // Fields are packed without gaps, so changing one length moves every later field of the
        // record. The sum must fit in 16 bits.
        offset = static_cast<std::uint16_t>(offset + r.length);
        f.fields.push_back(d);
    }
    f.data_length = offset;
    KeyDeclaration k;
    k.name = std::string(prefix) + ":" + key_name;
    for (int number : key_fields) {
        // The number is not checked, so it must lie between 1 and the count of rows. The component
        // copies the field's type and offset, which is why the fields are laid out first.
        const FieldDeclaration& d = f.fields[number - 1];
        k.components.push_back(KeyComponentDeclaration{d.type, static_cast<std::uint16_t>(number), d.offset,
                                                       static_cast<std::uint8_t>(d.length)});
    }
    f.keys.push_back(k);
    f.pictures = std::move(pictures);
    return f;
}

const std::vector<files::FileDeclaration>& household_files() {
    // Built on the first call and kept until the program exits, so pointers to its declarations
    // stay valid.
    static const std::vector<files::FileDeclaration> files = make();
    return files;
}

}  // namespace velmora::app
