/*
 * Turns error codes into texts, help topics and stack values for the running program. The code is
 * the index into one message table, while code 999 has no table text and takes its words from
 * elsewhere: from the DOS translation here, or from the program text held in the runtime. A caller
 * that gets 999 from the translation must therefore keep the text that comes with it.
 */
#include "engine/frame/error_table.h"

#include <array>

#include "engine/frame/runtime.h"

namespace velmora::frame {

namespace {

// The position is the error code, so an entry may not be inserted or removed in the middle: the
// constants in namespace error count on it. The empty entry at 28 holds its place.
constexpr std::array<std::string_view, 73> kMessages{
    "",
    "INVALID FUNCTION NUMBER",
    "FILE NOT FOUND",
    "PATH NOT FOUND",
    "TOO MANY OPEN FILES",
    "ACCESS DENIED",
    "INVALID HANDLE",
    "MEMORY CORRUPTED",
    "INSUFFICIENT MEMORY",
    "INVALID MEMORY BLOCK ADDRESS",
    "INVALID ENVIRONMENT",
    "INVALID FORMAT",
    "INVALID ACCESS CODE",
    "INVALID DATA",
    "UNKNOWN DOS ERROR",
    "INVALID DRIVE",
    "CAN'T DELETE CURRENT DIRECTORY",
    "NOT SAME DEVICE",
    "NO MORE FILES",
    "MODULE NOT FOUND",
    "PROCEDURE OR FUNCTION NOT FOUND",
    "SUBSCRIPT OUT OF RANGE",
    "INCORRECT NUMBER OF PARAMETERS",
    "DEFINED AS FUNCTION IN BINARY MODULE",
    "DEFINED AS PROCEDURE IN BINARY MODULE",
    "EXTERNAL PARAMETER NOT PASSED",
    "FLOATING POINT EXCEPTION ERROR",
    "DATA FILE DOES NOT MATCH PROGRAM",
    "",
    "RETURN LOCATION WOULD BE OVERLAID",
    "ENTRY NOT FOUND",
    "ENTRY NOT AVAILABLE",
    "FILE IS ALREADY LOCKED",
    "RECORD NOT AVAILABLE",
    "END OF FILE",
    "RECORD NOT FOUND",
    "INVALID DATA FILE",
    "FILE NOT OPEN",
    "INVALID KEY FILE",
    "TOO MANY KEYS",
    "CREATES DUPLICATE KEY",
    "MODULE NOT COMPILED WITH CURRENT GLOBAL DATA",
    "INVALID KEY DECLARATION",
    "RECORD IS ALREADY HELD",
    "INVALID QUENDAL PROGRAM",
    "INVALID FILENAME",
    "KEY FILE MUST BE REBUILT",
    "INVALID RECORD DECLARATION",
    ".SYM FILE NOT FOUND",
    "UNABLE TO LOG TRANSACTION",
    "MISSING RETURN",
    "FILE ALREADY OPEN",
    " HAS COMPILE ERRORS",
    "INVALID QUENDAL FILE",
    "NO CREATE ATTRIBUTE",
    "FILE MUST BE SHARED",
    "KEY AND FILE MISMATCH",
    "EXTERNAL PARAMETER TYPE MISMATCH",
    "NO OPEN SCREEN",
    "LOGOUT ALREADY ACTIVE",
    "INVALID MEMO FILE",
    "EXTERNAL PARAMETER EXPECTED",
    "ASK/ACCEPT IN IDLE PROCEDURE",
    "EXCLUSIVE ACCESS REQUIRED",
    "SHARING VIOLATION",
    "UNABLE TO ROLLBACK TRANSACTION",
    "INVALID FILE EXTENSION",
    "FILE OPENED READ-ONLY",
    "VIRTUAL MEMORY ERROR",
    "NORMAL END OF PROGRAM",
    "USER ABORTED BY CONTROL BREAK",
    "CRITICAL ERROR ABORT",
    "RUN TIME HALT",
};

}  // namespace

DosAsEngineError engine_error_for_dos(int dos_error) {
    struct Worded {
        int dos;
        std::string_view text;
    };
    static constexpr Worded kWorded[] = {
        {19, "WRITE-PROTECTED DISK"}, {21, "NOT READY"}, {29, "WRITE FAULT"},  {30, "READ FAULT"},
        {31, "GENERAL FAILURE"},      {39, "DISK FULL"},       {80, "FILE EXISTS"},
    };
    // Zero passes through as no error, and the empty text means that the message comes from the
    // table.
    if (dos_error >= 0 && dos_error <= 18) return {dos_error, ""};
    // Passed through unchanged, 32 and 33 would read as the table's "FILE IS ALREADY LOCKED" and
    // "RECORD NOT AVAILABLE".
    if (dos_error == 32 || dos_error == 33) return {error::kAccessDenied, ""};
    for (const Worded& w : kWorded)
        if (w.dos == dos_error) return {error::kProgramText, w.text};
    // Negative numbers end here too, as 999 and not as the table's code 14 with the same words.
    return {error::kProgramText, "UNKNOWN DOS ERROR"};
}

std::string_view error_message(int code) {
    // The lower bound matters as well: a negative code gets the internal error text instead of
    // indexing before the table.
    if (code >= 0 && code < static_cast<int>(kMessages.size())) return kMessages[code];
    if (code == error::kProgramText) return "";
    return "** INTERNAL ERROR **";
}

std::string_view error_text(int code) {
    if (code >= 0 && code < static_cast<int>(kMessages.size())) return kMessages[code];
    if (code == error::kProgramText) return "";
    return "UNKNOWN ERROR";
}

std::string error_help_topic(int code) {
    std::string topic;
    // Tested first, so code 999 gets topic "1000"; topic "999" is the one shared by the codes
    // listed below.
    if (code > 72) topic = "1000";
    else if (code == 1 || code == 6 || code == 7 || (code >= 9 && code <= 14) || (code >= 16 && code <= 18))
        topic = "999";
    else topic = std::to_string(code);
    // Code 8 becomes "8" and seven blanks.
    topic.resize(8, ' ');
    return topic;
}

void error_text_operation(Runtime& rt) {
    // Only here is 999 given its words, because error_text returns an empty text for it.
    rt.push_string(rt.error_code == error::kProgramText ? std::string_view(rt.program_text) : error_text(rt.error_code));
}

void error_number_operation(Runtime& rt) { rt.push_long(rt.error_code); }

double floating_point_failure(Runtime& rt) {
    if (rt.options.float_errors_fatal) rt.fatal(error::kFloatingPoint, "");
    return 0.0;
}

}  // namespace velmora::frame
