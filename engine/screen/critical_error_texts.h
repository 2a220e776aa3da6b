#pragma once
#include <cstddef>
#include <string_view>

#include "engine/frame/national_texts.h"

namespace velmora::screen {

// The texts of the critical-error dialog in the national text block, each in
// a fixed slot of the 395 bytes the block keeps for them.
enum class CriticalText : std::size_t {
    Action,
    During,
    Read,
    Write,
    ErrorOnDisk,
    ErrorOn,
    GeneralFailure,
    PrinterOffLine,
    FileAllocationTable,
    MemoryImageCorrupt,
    WriteProtected,
    NotReady,
    CrcError,
    SectorNotFound,
    OutOfPaper,
    Abort,
    Ignore,
    Retry,
    Fail,
};
inline constexpr std::size_t kCriticalTextCount = 19;

struct CriticalTextSlot {
    std::size_t offset;  // inside the block
    std::size_t width;   // the slot, terminator included
    std::string_view built_in;
};

const CriticalTextSlot& critical_text_slot(CriticalText text);
// The text as the block holds it (up to its zero byte or the slot's end).
std::string_view critical_text(const frame::NationalTexts& block, CriticalText text);
// Writes the built-in texts into their slots (part of the built-in block).
void install_critical_texts(frame::NationalTexts& block);

// The answer letters: Abort, Retry, Ignore, Fail.
char answer_letter(const frame::NationalTexts& block, int index);

}  // namespace velmora::screen
