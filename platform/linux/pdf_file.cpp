/*
 * Saves a printout as a new PDF: builds a name from title and time, creates the file exclusively,
 * has write_pdf() fill it, and removes it again on failure.
 */
#include "platform/linux/pdf_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace velmora::platform {

namespace {

// More printouts than this in one second are refused rather than searched.
constexpr int kMostInOneSecond = 1000;

bool name_character(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

}  // namespace

std::string job_file_stem(const std::string& name) {
    std::string stem;
    // Works byte by byte, so a two-byte UTF-8 letter becomes two underscores.
    for (char c : name) stem += name_character(c) ? c : '_';
    if (stem.find_first_not_of('_') == std::string::npos) return "PRINT";
    return stem;
}

std::string write_pdf_file(const std::string& directory, const PdfDocument& document, std::time_t when,
                           std::string& path) {
    tm t{};
    localtime_r(&when, &t);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &t);
    const std::string base = directory + (directory.ends_with('/') ? "" : "/") + job_file_stem(document.title) + "-" + stamp;
    int fd = -1;
    // Tries base.pdf, then base-2.pdf, base-3.pdf and so on. Just a taken name (EEXIST) moves the
    // search on; another error ends it.
    for (int n = 1; n <= kMostInOneSecond && fd < 0; ++n) {
        path = base + (n == 1 ? "" : "-" + std::to_string(n)) + ".pdf";
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) return path + ": " + std::strerror(errno);
    }
    if (fd < 0) return base + ".pdf: " + std::to_string(kMostInOneSecond) + " printouts in one second already";
    std::string failure = write_pdf(fd, document);
    // close can report a late write error, so it counts as a failure too. After an earlier failure
    // its result is dropped to keep the first reason.
    if (failure.empty() && ::close(fd) != 0) failure = std::strerror(errno);
    else if (!failure.empty()) ::close(fd);
    if (failure.empty()) return "";
    ::unlink(path.c_str());
    return path + ": " + failure;
}

}  // namespace velmora::platform
