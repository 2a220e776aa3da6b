/*
 * Turns a declared file name into the path to open, and derives the paths of companion files from
 * it by swapping the extension. Resolution runs in a fixed order: trim, default extension, 8.3
 * check, upper case, drive and separator conversion, current directory, and last the test for
 * extensions that a data file may not use. The outcome is a code with the path, 0 meaning usable.
 */
#include "engine/files/file_names.h"

#include <array>
#include <cctype>
#include <cstring>

namespace velmora::files {

namespace {

constexpr std::size_t kMaxName = 255;

bool valid_name_char(unsigned char c) {
    if (c >= 128) return true;
    if (std::isalnum(c)) return true;
    // strchr also finds the terminating zero of its list, so a zero byte has to be excluded
    // explicitly.
    return std::strchr("!#$%&'()-@^_`{}~", c) != nullptr && c != 0;
}

// One 8.3 name: 1-8 characters, optionally '.' and 0-3 more.
bool valid_part(const std::string& part, bool last) {
    if (part == "." || part == "..") return !last;
    // Splits at the first dot; a second one lands in ext and is refused as a character, so A.B.C
    // fails although B.C is only three long.
    const auto dot = part.find('.');
    const std::string base = part.substr(0, dot);
    const std::string ext = dot == std::string::npos ? "" : part.substr(dot + 1);
    // An empty base also rejects doubled separators and a path that ends in one.
    if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
    for (unsigned char c : base)
        if (!valid_name_char(c)) return false;
    for (unsigned char c : ext)
        if (!valid_name_char(c)) return false;
    return true;
}

// Changes ASCII letters only; bytes from 128 up stay as they are.
std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

std::size_t last_separator(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? 0 : slash + 1;
}

// The extension of the last part, without the dot; npos when there is none.
std::size_t extension_dot(const std::string& path) {
    // The search starts in the last part, so the dot in A.B/C is not taken for an extension.
    const std::size_t start = last_separator(path);
    const auto dot = path.find('.', start);
    if (dot == std::string::npos) return dot;
    const std::string last = path.substr(start);
    if (last == "." || last == "..") return std::string::npos;
    return dot;
}

// Compares with capitals, so ext must already be in upper case.
bool engine_extension(const std::string& ext) {
    static const std::array<const char*, 4> kRefused{"MEM", "M00", "LOG", "T00"};
    for (const char* r : kRefused)
        if (ext == r) return true;
    return ext.size() == 3 && (ext[0] == 'K' || ext[0] == 'I') && ext[1] >= '0' && ext[1] <= '9' && ext[2] >= '1' &&
           ext[2] <= '9';
}

}  // namespace

bool is_valid_dos_path(const std::string& name) {
    std::string rest = name;
    // The drive is optional and a root separator may follow it; what remains must not be empty.
    if (rest.size() >= 2 && std::isalpha(static_cast<unsigned char>(rest[0])) && rest[1] == ':') rest = rest.substr(2);
    if (rest.empty()) return false;
    if (rest.front() == '/' || rest.front() == '\\') rest = rest.substr(1);
    if (rest.empty()) return false;
    std::size_t start = 0;
    while (true) {
        const auto sep = rest.find_first_of("/\\", start);
        const bool last = sep == std::string::npos;
        const std::string part = rest.substr(start, last ? std::string::npos : sep - start);
        if (!valid_part(part, last)) return false;
        if (last) return true;
        start = sep + 1;
    }
}

ResolvedName resolve_data_file_name(const std::string& declared, const std::string& current_directory) {
    std::string name = declared.substr(0, std::min(declared.size(), kMaxName));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    const auto first = name.find_first_not_of(' ');
    name = first == std::string::npos ? std::string() : name.substr(first);
    // A name ending in a separator gets no extension, and the check below then refuses it with 45.
    if (extension_dot(name) == std::string::npos && !name.empty() && name.back() != '/' && name.back() != '\\')
        name += ".DAT";
    if (!is_valid_dos_path(name)) return {45, ""};

    name = upper(name);
    // Linux has no drives: a drive letter names the one file tree.
    if (name.size() >= 2 && name[1] == ':') name = name.substr(2);
    for (char& c : name)
        if (c == '\\') c = '/';
    // Joined without a separator, so current_directory must bring its own trailing one. The check
    // above guarantees that name is not empty here, even after the drive is removed.
    std::string path = name.front() == '/' ? name : current_directory + name;

    const auto dot = extension_dot(path);
    const std::string ext = dot == std::string::npos ? "" : path.substr(dot + 1);
    if (engine_extension(ext)) return {66, path};
    return {0, path};
}

std::string with_extension(const std::string& path, const std::string& extension) {
    const auto dot = extension_dot(path);
    return (dot == std::string::npos ? path : path.substr(0, dot)) + "." + extension;
}

std::string numbered_extension_path(const std::string& path, char letter, unsigned n) {
    static const char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string ext(1, letter);
    ext += kDigits[(n / 36) % 36];
    // Two base-36 digits, high one first: letter K with n = 1 gives K01, with n = 37 K11. Values
    // repeat from 1296 on.
    ext += kDigits[n % 36];
    return with_extension(path, ext);
}

}  // namespace velmora::files
