#pragma once
#include <ctime>
#include <string>

#include "platform/linux/pdf_pages.h"

namespace velmora::platform {

// A printout's name as the start of a file name: letters, digits, '_' and
// '-' kept, anything else '_'; "PRINT" when it has none.
std::string job_file_stem(const std::string& name);

// Writes the document as a new PDF file in the directory, named
// STEM-YYYYMMDD-HHMMSS.pdf by its title and the local time given, with -2,
// -3 and so on when that name is taken: never over a file. "" with the
// file's path, or why it could not be written (nothing is left then).
std::string write_pdf_file(const std::string& directory, const PdfDocument& document, std::time_t when,
                           std::string& path);

}  // namespace velmora::platform
