/*
 * Lays the dialog's texts end to end in the national text block and reads them back from there, so
 * a changed block changes the wording without touching this table. The slot offsets are computed
 * at compile time from the widths in kTexts, which is indexed by CriticalText and must keep that
 * enum's order. Changing one width moves every later slot.
 */
#include "engine/screen/critical_error_texts.h"

#include <array>
#include <cstring>

namespace velmora::screen {

namespace {

constexpr std::size_t kBase = frame::NationalTexts::kCriticalTexts;

struct Text {
    std::size_t width;
    std::string_view built_in;
};

constexpr std::array<Text, kCriticalTextCount> kTexts{{
    {8, "Action:"},
    {9, " during "},
    {6, "read"},
    {6, "write"},
    {15, "Error on disk "},
    {10, "Error on "},
    {16, "General failure"},
    {17, "Printer off-line"},
    {22, "File allocation table"},
    {21, "Memory image corrupt"},
    {30, "Write to write protected disk"},
    {17, "Device not ready"},
    {15, "CRC data error"},
    {17, "Sector not found"},
    {21, "Printer out of paper"},
    {35, "(A)bort  - End this program!"},
    {35, "(I)gnore - Error is not important"},
    {35, "(R)etry  - After correcting error"},
    {35, "(F)ail   - Return error to program"},
}};

constexpr std::array<CriticalTextSlot, kCriticalTextCount> make_slots() {
    std::array<CriticalTextSlot, kCriticalTextCount> slots{};
    // Each slot starts where the previous one ends: widths 8 and 9 put Action at kBase, During at
    // kBase + 8 and Read at kBase + 17.
    std::size_t at = kBase;
    for (std::size_t i = 0; i < kCriticalTextCount; ++i) {
        slots[i] = CriticalTextSlot{at, kTexts[i].width, kTexts[i].built_in};
        at += kTexts[i].width;
    }
    return slots;
}

constexpr auto kSlots = make_slots();
static_assert(kSlots.back().offset + kSlots.back().width <= frame::NationalTexts::kAnswerLetters,
              "the critical-error texts must fit their 395 bytes");

}  // namespace

const CriticalTextSlot& critical_text_slot(CriticalText text) { return kSlots[static_cast<std::size_t>(text)]; }

std::string_view critical_text(const frame::NationalTexts& block, CriticalText text) {
    const CriticalTextSlot& slot = critical_text_slot(text);
    // The last byte of a slot is kept for the terminator and is never returned as text.
    return block.text_at(slot.offset, slot.width - 1);
}

void install_critical_texts(frame::NationalTexts& block) {
    // The copies below bring no terminator; this fill supplies it. It stops short of the answer
    // letters, which stay untouched.
    std::memset(&block.bytes[kBase], 0, frame::NationalTexts::kAnswerLetters - kBase);
    for (const CriticalTextSlot& slot : kSlots)
        std::memcpy(&block.bytes[slot.offset], slot.built_in.data(), slot.built_in.size());
}

char answer_letter(const frame::NationalTexts& block, int index) {
    return static_cast<char>(block.bytes[frame::NationalTexts::kAnswerLetters + static_cast<std::size_t>(index)]);
}

}  // namespace velmora::screen
