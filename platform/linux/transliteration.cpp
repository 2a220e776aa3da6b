/*
 * Rewrites UTF-8 text with CP437 characters only: iconv converts it to CP437, with
 * transliteration, and the resulting bytes are mapped back to UTF-8. The thread's locale is
 * switched for the conversion and restored on each way out. The result is nullopt when the
 * conversion cannot be set up or fails, or when the number of question marks changes.
 */
#include "platform/linux/transliteration.h"

#include <iconv.h>
#include <locale.h>

#include <algorithm>

#include "platform/linux/cp437.h"

namespace velmora::platform {

namespace {

// The locale of the thread for the life of the object.
class ThreadLocale {
public:
    explicit ThreadLocale(const char* name) : own_(newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(nullptr))) {
        if (own_) previous_ = uselocale(own_);
    }
    ~ThreadLocale() {
        if (!own_) return;
        // The old locale goes back first, since a locale in use by the thread must not be freed.
        uselocale(previous_);
        freelocale(own_);
    }
    ThreadLocale(const ThreadLocale&) = delete;
    ThreadLocale& operator=(const ThreadLocale&) = delete;
    bool ok() const { return own_ != nullptr; }

private:
    locale_t own_;
    locale_t previous_ = nullptr;
};

}  // namespace

std::optional<std::string> transliterate_to_cp437(std::string_view utf8) {
    // iconv's transliteration tables are the LC_CTYPE locale's.
    ThreadLocale locale("C.UTF-8");
    if (!locale.ok()) return std::nullopt;
    iconv_t cd = iconv_open("CP437//TRANSLIT", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string in(utf8), bytes(utf8.size() * 4 + 16, '\0');
    char* from = in.data();
    std::size_t from_left = in.size();
    char* to = bytes.data();
    std::size_t to_left = bytes.size();
    const std::size_t done = iconv(cd, &from, &from_left, &to, &to_left);
    iconv_close(cd);
    // Malformed input or a full buffer ends here, so no partial text is returned.
    if (done == static_cast<std::size_t>(-1) || from_left != 0) return std::nullopt;
    bytes.resize(bytes.size() - to_left);
    // A character iconv knows no letters for comes out as '?'.
    if (std::count(bytes.begin(), bytes.end(), '?') != std::count(utf8.begin(), utf8.end(), '?')) return std::nullopt;
    std::string out;
    for (const char b : bytes) {
        const auto byte = static_cast<std::uint8_t>(b);
        // Bytes below 0x80 stay as they are; 0x82, for example, becomes the two bytes of é.
        out += byte < 0x80 ? std::string(1, b) : std::string(cp437_to_utf8(byte));
    }
    return out;
}

}  // namespace velmora::platform
