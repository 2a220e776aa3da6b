#pragma once
#include <cstdint>

namespace velmora::screen::report_layout {

// Report structure (kind 44): byte positions.
inline constexpr int kLineVariable = 1;
inline constexpr int kPageVariable = 3;
inline constexpr int kDeviceVariable = 5;
inline constexpr int kPageLength = 7;
inline constexpr int kHeaderItem = 8;
inline constexpr int kFooterItem = 10;
inline constexpr int kRunTimeBlock = 12;
inline constexpr std::uint32_t kReportSize = 15;

// Report item (kind 45).
inline constexpr int kItemText = 1;
inline constexpr int kItemReport = 4;
inline constexpr int kItemLines = 6;
inline constexpr int kItemFieldCount = 8;
inline constexpr int kItemLength = 10;
inline constexpr std::uint32_t kItemSize = 12;

// Print fields: the source's id at byte 4 (kinds 47 and 48); the width of a
// kind 47 at byte 6, the picture of a kind 48 at bytes 6-7; a piece (kind
// 27) has its width at byte 4 and no source.
inline constexpr int kFieldSource = 4;

// The run-time block in the data area: the output handle (-1 while closed),
// the lines printed on the page, where the output goes and whether a page
// header or footer is being printed.
inline constexpr int kHandle = 0;       // 16-bit, signed
inline constexpr int kLinesOnPage = 2;  // 16-bit
inline constexpr int kOutput = 4;       // 0 a file, 1 the standard printer
inline constexpr int kInBand = 5;       // 1 while a page header or footer prints
inline constexpr std::uint32_t kBlockSize = 8;

inline constexpr std::uint8_t kToFile = 0;
inline constexpr std::uint8_t kToPrinter = 1;
// The handle the standard printer has in the run-time block.
inline constexpr std::int16_t kPrinterHandle = 4;

}  // namespace velmora::screen::report_layout
