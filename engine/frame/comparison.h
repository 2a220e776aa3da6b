#pragma once
#include <cstdint>
#include <string_view>

#include "engine/frame/national_texts.h"
#include "engine/frame/operand.h"

namespace velmora::frame {

class Runtime;

// Compares a with b (a read first) and sets the comparison register to -1,
// 0 or +1: numbers as reals or as integers by their classes, two texts as
// strings, a text against a number through the text's numeric value.
void compare(Runtime& rt, Operand& a, Operand& b);
// The truth of x into the comparison register: the sign of a number,
// 1 for a text with a non-blank character.
void test_truth(Runtime& rt, Operand& x);

// String order: the shorter length through the collating sequence, then the
// first non-blank of the longer decides (blanks never matter; codes 128 to
// 255 count as below a blank).
int compare_texts(const NationalTexts& national, std::string_view a, std::string_view b);

}  // namespace velmora::frame
