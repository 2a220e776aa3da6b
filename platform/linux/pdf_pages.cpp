/*
 * Sets pages of code page 437 text as a PDF through cairo, sent to a file descriptor or a stream.
 * Both write_pdf() forms fill an Output and call write_to(), which takes the font from
 * print_font() and the geometry from pdf_layout(), draws line by line and lets cairo push the
 * bytes through write_out(). The font is found and measured on first use and shared from then on.
 * Built without PDF support, the layout still works from fixed proportions, and writing returns
 * the text of pdf_problem().
 */
#include "platform/linux/pdf_pages.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ostream>

#include "platform/linux/cp437.h"

#if VELMORA_HAVE_PDF
#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#endif

namespace velmora::platform {

namespace {

constexpr double kMargin = 36;  // half an inch

// Where cairo's bytes go: a file or a stream; the error that stopped them.
struct Output {
    int fd = -1;
    std::ostream* stream = nullptr;
    std::string error;
};

#if VELMORA_HAVE_PDF

// 0xFF is the no-break space of code page 437.
bool blank(char c) { return c == ' ' || static_cast<unsigned char>(c) == 0xFF; }

// The font printouts are set in, found once: the fontconfig pattern of a
// monospaced font with every printable glyph of code page 437 (DejaVu Sans
// Mono first), and its size per point of font size.
struct PrintFont {
    FcPattern* pattern = nullptr;  // held for the whole run
    // These proportions stay in use when no font is found, so pdf_layout() can still compute a
    // page.
    double advance = 0.6;          // one column, per point
    double ascent = 0.93, height = 1.17;

    PrintFont() = default;
    PrintFont(const PrintFont&) = delete;
    PrintFont& operator=(const PrintFont&) = delete;
    // At exit: what cairo and fontconfig keep is given back with the font.
    ~PrintFont() {
        if (pattern == nullptr) return;
        FcPatternDestroy(pattern);
        // cairo's caches may still refer to fontconfig objects, so they are dropped before FcFini
        // closes that library.
        cairo_debug_reset_static_data();
        FcFini();
    }
};

FcCharSet* cp437_glyphs() {
    FcCharSet* set = FcCharSetCreate();
    // The bound leaves out 0xFF and the test 0x7F, so neither decides whether a font will do.
    for (int b = 0x20; b < 0xFF; ++b)
        if (b != 0x7F) FcCharSetAddChar(set, cp437_to_unicode(static_cast<std::uint8_t>(b)));
    return set;
}

FcPattern* find_font_pattern() {
    if (!FcInit()) return nullptr;
    FcCharSet* needed = cp437_glyphs();
    FcPattern* wanted = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans Mono:spacing=mono"));
    FcPatternAddCharSet(wanted, FC_CHARSET, needed);
    FcConfigSubstitute(nullptr, wanted, FcMatchPattern);
    FcDefaultSubstitute(wanted);
    FcResult result = FcResultNoMatch;
    // The sort orders fonts by closeness and does not enforce the request, so the loop checks
    // spacing and glyphs itself and takes the first font that passes.
    FcFontSet* fonts = FcFontSort(nullptr, wanted, FcFalse, nullptr, &result);
    FcPattern* chosen = nullptr;
    for (int i = 0; fonts != nullptr && i < fonts->nfont && chosen == nullptr; ++i) {
        int spacing = 0;
        FcCharSet* has = nullptr;
        if (FcPatternGetInteger(fonts->fonts[i], FC_SPACING, 0, &spacing) != FcResultMatch || spacing != FC_MONO) continue;
        if (FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &has) != FcResultMatch || !FcCharSetIsSubset(needed, has))
            continue;
        // This is a new pattern that the caller owns, so it outlives the font set freed below.
        chosen = FcFontRenderPrepare(nullptr, wanted, fonts->fonts[i]);
    }
    if (fonts != nullptr) FcFontSetDestroy(fonts);
    FcPatternDestroy(wanted);
    FcCharSetDestroy(needed);
    return chosen;
}

cairo_font_options_t* unhinted() {
    // Hinting could round the widths, and the advance measured at size 1 would then no longer
    // scale to the printed size.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    return options;
}

void measure(PrintFont& font) {
    font.pattern = find_font_pattern();
    if (font.pattern == nullptr) return;
    cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(font.pattern);
    cairo_matrix_t unit;
    cairo_matrix_init_identity(&unit);
    cairo_font_options_t* options = unhinted();
    // With identity matrices the font size is one unit, so the extents read below are per point of
    // font size.
    cairo_scaled_font_t* scaled = cairo_scaled_font_create(face, &unit, &unit, options);
    cairo_font_extents_t extents;
    cairo_scaled_font_extents(scaled, &extents);
    cairo_text_extents_t zero;
    cairo_scaled_font_text_extents(scaled, "0", &zero);
    if (zero.x_advance > 0 && extents.ascent + extents.descent > 0) {
        font.advance = zero.x_advance;
        font.ascent = extents.ascent;
        font.height = extents.ascent + extents.descent;
    }
    cairo_scaled_font_destroy(scaled);
    cairo_font_options_destroy(options);
    cairo_font_face_destroy(face);
}

const PrintFont& print_font() {
    static PrintFont font;
    // The initializer of a static runs once, so the font search happens on the first call and
    // later calls return the same object.
    static const bool measured = (measure(font), true);
    (void)measured;
    return font;
}

// cairo hands over the PDF in pieces. The exact reason for a failure is kept in Output, since the
// return value can carry just a status code.
cairo_status_t write_out(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<Output*>(closure);
    if (out->stream != nullptr) {
        out->stream->write(reinterpret_cast<const char*>(data), length);
        if (*out->stream) return CAIRO_STATUS_SUCCESS;
        out->error = "it could not be written whole (disk full, or the reader went away)";
        return CAIRO_STATUS_WRITE_ERROR;
    }
    while (length > 0) {
        const ssize_t n = ::write(out->fd, data, length);
        if (n < 0) {
            if (errno == EINTR) continue;
            out->error = std::strerror(errno);
            return CAIRO_STATUS_WRITE_ERROR;
        }
        data += n;
        length -= static_cast<unsigned int>(n);
    }
    return CAIRO_STATUS_SUCCESS;
}

// Draws runs of non-blank characters, each placed by its column so that small width differences do
// not add up along the line. In "AB  CD" the second run starts at index 4, hence at left + 4 *
// column_advance. The column counts source bytes, as the UTF-8 text may be longer.
void draw_line(cairo_t* cr, const PdfLayout& layout, double baseline, const std::string& line) {
    std::size_t at = 0;
    while (at < line.size()) {
        if (blank(line[at])) {
            ++at;
            continue;
        }
        const std::size_t start = at;
        std::string text;
        for (; at < line.size() && !blank(line[at]); ++at) text += cp437_to_utf8(static_cast<std::uint8_t>(line[at]));
        cairo_move_to(cr, layout.left + static_cast<double>(start) * layout.column_advance, baseline);
        cairo_show_text(cr, text.c_str());
    }
}

#endif

}  // namespace

bool pdf_built() { return VELMORA_HAVE_PDF != 0; }

std::string pdf_problem() {
#if VELMORA_HAVE_PDF
    if (print_font().pattern == nullptr)
        return "no monospaced font with every character of code page 437 was found (install fonts-dejavu-core)";
    return "";
#else
    return "this velmora was built without PDF printing (cairo and libpaper were not found when it was built)";
#endif
}

PdfLayout pdf_layout(const PaperSize& paper) {
    PdfLayout l;
    l.paper = paper;
#if VELMORA_HAVE_PDF
    const PrintFont& font = print_font();
#else
    const struct {
        double advance = 0.6, ascent = 0.93, height = 1.17;
    } font;
#endif
    l.line_pitch = (paper.height - 2 * kMargin) / kPageLines;
    // The smaller of two limits: the size at which kPageColumns columns fill the width between the
    // margins, and the one at which the font's height fills the line pitch. On Letter paper the
    // text area is 612 - 72 = 540 points wide and 792 - 72 = 720 high.
    l.font_size = std::min((paper.width - 2 * kMargin) / (kPageColumns * font.advance), l.line_pitch / font.height);
    l.column_advance = l.font_size * font.advance;
    // When the height sets the size, the columns are narrower than the text area; the space left
    // over is shared by both sides.
    l.left = (paper.width - kPageColumns * l.column_advance) / 2;
    l.top = kMargin;
    return l;
}

namespace {

std::string write_to(Output& out, const PdfDocument& document) {
#if VELMORA_HAVE_PDF
    const PrintFont& font = print_font();
    if (font.pattern == nullptr) return pdf_problem();
    const PdfLayout layout = pdf_layout(document.paper);
    cairo_surface_t* surface =
        cairo_pdf_surface_create_for_stream(write_out, &out, document.paper.width, document.paper.height);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, document.title.c_str());
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "velmora");
    cairo_t* cr = cairo_create(surface);
    cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(font.pattern);
    cairo_set_font_face(cr, face);
    cairo_set_font_size(cr, layout.font_size);
    cairo_font_options_t* options = unhinted();
    cairo_set_font_options(cr, options);
    cairo_set_source_rgb(cr, 0, 0, 0);
    // A glyph as tall as the font sits in the middle of its line.
    const double first_baseline =
        layout.top + (layout.line_pitch - font.height * layout.font_size) / 2 + font.ascent * layout.font_size;
    // A document without pages still gives one empty sheet.
    const std::vector<PrintedPage> blank_sheet(1);
    for (const PrintedPage& page : document.pages.empty() ? blank_sheet : document.pages) {
        for (std::size_t row = 0; row < page.lines.size(); ++row)
            draw_line(cr, layout, first_baseline + static_cast<double>(row) * layout.line_pitch, page.lines[row]);
        cairo_show_page(cr);
    }
    cairo_font_options_destroy(options);
    cairo_font_face_destroy(face);
    cairo_destroy(cr);
    // Finishing sends the last bytes through write_out(), so the status and out.error are read
    // after it.
    cairo_surface_finish(surface);
    const cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (!out.error.empty()) return out.error;
    if (status != CAIRO_STATUS_SUCCESS) return cairo_status_to_string(status);
    return "";
#else
    (void)out;
    (void)document;
    return pdf_problem();
#endif
}

}  // namespace

// The descriptor stays open; closing it is up to the caller.
std::string write_pdf(int fd, const PdfDocument& document) {
    Output out;
    out.fd = fd;
    return write_to(out, document);
}

std::string write_pdf(std::ostream& out, const PdfDocument& document) {
    Output o;
    o.stream = &out;
    return write_to(o, document);
}

}  // namespace velmora::platform
