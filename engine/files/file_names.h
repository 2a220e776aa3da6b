#pragma once
#include <string>

namespace velmora::files {

// A declared file name resolved to the path the engine opens.
struct ResolvedName {
    int error = 0;     // 0, "INVALID FILENAME" or "INVALID FILE EXTENSION"
    std::string path;  // full path: the current directory as the OS spells it + the upper-cased name
};

// True when the text is a DOS path: optional drive and colon, parts split by
// '\' or '/', each part a valid 8.3 name ("." and ".." only as directories).
bool is_valid_dos_path(const std::string& name);

// The data file name: trailing blanks off, ".DAT" when there is no
// extension, checked, upper-cased and joined to the current directory.
// current_directory ends with '/'.
ResolvedName resolve_data_file_name(const std::string& declared, const std::string& current_directory);

// The path with its extension replaced by the letter and key number n in
// two base-36 digits: key_file_path("A/X.DAT", 'K', 10) is "A/X.K0A".
std::string numbered_extension_path(const std::string& path, char letter, unsigned n);
inline std::string key_file_path(const std::string& data_path, unsigned key_number) {
    return numbered_extension_path(data_path, 'K', key_number);
}
// The path with its extension replaced ("LOG", "BLD").
std::string with_extension(const std::string& path, const std::string& extension);

}  // namespace velmora::files
