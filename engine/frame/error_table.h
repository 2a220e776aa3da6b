#pragma once
#include <string>
#include <string_view>

namespace velmora::frame {

class Runtime;

// The engine's name and version text, shown in the fatal report and in the
// stop dialog's title.
inline constexpr std::string_view kEngineName = "QUENDAL";
inline constexpr std::string_view kEngineVersion = "1.00";

// Error codes the engine itself raises by name.
namespace error {
inline constexpr int kNone = 0;
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kAccessDenied = 5;
inline constexpr int kInsufficientMemory = 8;
inline constexpr int kIncorrectParameterCount = 22;
inline constexpr int kParameterNotPassed = 25;
inline constexpr int kFloatingPoint = 26;
inline constexpr int kDataFileMismatch = 27;
inline constexpr int kEndOfFile = 34;
inline constexpr int kRecordNotFound = 35;
inline constexpr int kInvalidDataFile = 36;
inline constexpr int kFileNotOpen = 37;
inline constexpr int kInvalidKeyFile = 38;
inline constexpr int kDuplicateKey = 40;
inline constexpr int kInvalidKeyDeclaration = 42;
inline constexpr int kInvalidFilename = 45;
inline constexpr int kKeyFileMustBeRebuilt = 46;
inline constexpr int kInvalidRecordDeclaration = 47;
inline constexpr int kFileAlreadyOpen = 51;
inline constexpr int kNoCreateAttribute = 54;
inline constexpr int kKeyFileMismatch = 56;
inline constexpr int kParameterTypeMismatch = 57;
inline constexpr int kNoOpenScreen = 58;
inline constexpr int kLogoutActive = 59;
inline constexpr int kParameterExpected = 61;
inline constexpr int kInvalidFileExtension = 66;
inline constexpr int kOpenedReadOnly = 67;
inline constexpr int kVirtualMemory = 68;
inline constexpr int kNormalEnd = 69;
inline constexpr int kUserAbort = 70;
inline constexpr int kCriticalAbort = 71;
inline constexpr int kRunTimeHalt = 72;
inline constexpr int kProgramText = 999;
inline constexpr int kNotReadable = 1000;
inline constexpr int kNotWritable = 1001;
inline constexpr int kLongStackEmpty = 1002;
inline constexpr int kRealStackEmpty = 1003;
inline constexpr int kStringStackEmpty = 1004;
inline constexpr int kReferenceStackEmpty = 1005;
inline constexpr int kFrameStackEmpty = 1006;
inline constexpr int kFlagStackEmpty = 1007;
inline constexpr int kInvalidSymbol = 1011;
}  // namespace error

// A DOS error as the engine's error code. DOS's own numbers 1 to 18 are the
// engine's codes 1 to 18; a sharing or lock violation is 5 "ACCESS DENIED"
// (the fatal report's DOS line names the violation); any other (a full
// disk, a write-protected disk, a device failure) is 999, the code whose
// text the program supplies, with a text of its own ("DISK FULL"), since
// the engine's table gives those numbers other meanings (39 is "TOO MANY
// KEYS").
struct DosAsEngineError {
    int code;
    std::string_view text;  // the text of 999; "" for the others
};
DosAsEngineError engine_error_for_dos(int dos_error);

// The message of an error code: the table text for 0 to 72, "" for 0 and 28,
// "** INTERNAL ERROR **" above 72.
std::string_view error_message(int code);
// What ERROR_TEXT gives: as error_message, but "UNKNOWN ERROR" above 72.
std::string_view error_text(int code);
// The help topic shown while the error report waits: 8 characters.
std::string error_help_topic(int code);

// ERROR_TEXT: the message of the current error code on the string stack.
void error_text_operation(Runtime& rt);
// ERROR_NUMBER: the current error code on the long stack.
void error_number_operation(Runtime& rt);

// What a failing mathematical library function gives: 0, or fatal error 26
// when the M option makes floating-point errors fatal.
double floating_point_failure(Runtime& rt);

}  // namespace velmora::frame
