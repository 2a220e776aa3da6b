/*
 * Finds the sheet size for printouts, in points. system_paper() asks libpaper when it is built in,
 * then the locale, and falls back to A4; the two sources give a name or whole millimetres, which
 * paper_named() and paper_of_millimetres() turn into a PaperSize.
 */
#include "platform/linux/paper_size.h"

#include <langinfo.h>
#include <locale.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

#if VELMORA_HAVE_PDF
#include <paper.h>
#endif

namespace velmora::platform {

namespace {

constexpr double kPointsPerMillimetre = 72.0 / 25.4;

#if VELMORA_HAVE_PDF
// libpaper reads its table once.
struct PaperLibrary {
    PaperLibrary() { paperinit(); }
    ~PaperLibrary() { paperdone(); }
    PaperLibrary(const PaperLibrary&) = delete;
    PaperLibrary& operator=(const PaperLibrary&) = delete;
};

// The static object runs paperinit on the first call and paperdone at exit, so this has to be
// called before libpaper is used.
void paper_library() { static const PaperLibrary library; }
#endif

// The paper of the locale's LC_PAPER; nothing when it names none.
std::optional<PaperSize> locale_paper() {
    // A locale object of its own, so the program's current locale is left unchanged.
    const locale_t locale = newlocale(LC_PAPER_MASK, "", static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr)) return std::nullopt;
    // glibc gives the numbers in place of the pointer.
    const auto width = static_cast<int>(reinterpret_cast<std::intptr_t>(nl_langinfo_l(_NL_PAPER_WIDTH, locale)));
    const auto height = static_cast<int>(reinterpret_cast<std::intptr_t>(nl_langinfo_l(_NL_PAPER_HEIGHT, locale)));
    freelocale(locale);
    if (width <= 0 || height <= 0) return std::nullopt;
    return paper_of_millimetres(width, height);
}

}  // namespace

PaperSize a4_paper() { return {"A4", 210 * kPointsPerMillimetre, 297 * kPointsPerMillimetre}; }

PaperSize paper_of_millimetres(int width_mm, int height_mm) {
    if (width_mm == 210 && height_mm == 297) return a4_paper();
    // Letter is 215.9 by 279.4 mm, which rounds to 216 by 279; converting those would give about
    // 612.3 by 790.9 points, so the exact 612 by 792 is returned.
    if (width_mm == 216 && height_mm == 279) return {"Letter", 612, 792};
    return {std::to_string(width_mm) + "x" + std::to_string(height_mm) + "mm", width_mm * kPointsPerMillimetre,
            height_mm * kPointsPerMillimetre};
}

std::optional<PaperSize> paper_named(const std::string& name) {
#if VELMORA_HAVE_PDF
    paper_library();
    const struct paper* p = paperinfo(name.c_str());
    if (p == nullptr) return std::nullopt;
    std::string shown = papername(p);
    // Spelled as paper_of_millimetres() does, so these papers have one name whichever source gave
    // them.
    if (shown == "a4") shown = "A4";
    else if (shown == "letter") shown = "Letter";
    return PaperSize{shown, paperpswidth(p), paperpsheight(p)};
#else
    (void)name;
    return std::nullopt;
#endif
}

PaperSize system_paper() {
#if VELMORA_HAVE_PDF
    paper_library();
    // systempapername gives nothing when neither PAPERSIZE nor a papersize
    // file says.
    if (char* name = systempapername()) {
        std::optional<PaperSize> named = paper_named(name);
        std::free(name);
        // A name libpaper does not know falls through to the locale.
        if (named) return *named;
    }
#endif
    if (std::optional<PaperSize> local = locale_paper()) return *local;
    return a4_paper();
}

}  // namespace velmora::platform
