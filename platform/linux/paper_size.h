#pragma once
#include <optional>
#include <string>

namespace velmora::platform {

// A sheet's size in PostScript points (1/72 inch).
struct PaperSize {
    std::string name;  // "A4", "Letter", or as libpaper names it
    double width = 0;
    double height = 0;
};

PaperSize a4_paper();
// The size a locale's paper setting gives in millimetres (glibc's LC_PAPER).
PaperSize paper_of_millimetres(int width_mm, int height_mm);
// The size of a paper name libpaper knows (any case); nothing for another.
std::optional<PaperSize> paper_named(const std::string& name);
// The system's paper: libpaper's setting (PAPERSIZE, the file PAPERCONF
// names, /etc/papersize), else LC_PAPER, else A4.
PaperSize system_paper();

}  // namespace velmora::platform
