#pragma once
#include <string>
#include <vector>

#include "engine/frame/national_texts.h"
#include "platform/device_failure.h"

namespace velmora::screen {

// The lines the critical-error dialog shows for a failure, from the texts of
// the national text block: the message lines (rows 8 to 10 from column 14)
// and the choices it offers (rows 11 to 14 from column 30).
struct CriticalErrorLines {
    std::string row8, row9, row10;
    std::vector<std::string> choices;  // Retry, Abort, then Fail and Ignore for a character device
    std::string letters;               // the accepted answer letters, in the order of choices
};

CriticalErrorLines critical_error_lines(const frame::NationalTexts& block, const platform::DeviceFailure& failure);

}  // namespace velmora::screen
