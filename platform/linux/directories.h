#pragma once
#include <string>
#include <vector>

namespace velmora::platform {

// Paths and directories as the data tool needs them beside the file layer.
// Where a string is given back for an error, "" means it went well.

// path made absolute and normal, ending in '/'.
std::string absolute_directory(const std::string& path);
bool is_directory(const std::string& path);
bool path_exists(const std::string& path);
// Whether both name the same file or directory (false when either is missing).
bool same_file(const std::string& a, const std::string& b);
// Every missing directory of path made.
std::string make_directories(const std::string& path);

enum class Made : unsigned char { Made, AlreadyThere, Failed };
// path made for its owner only (rwx------); why names a failure.
Made make_private_directory(const std::string& path, std::string& why);
// A new private directory in $TMPDIR (else /tmp) named prefix + six
// characters: its path ending in '/', or "" and why (the parent and the
// system's words).
std::string make_temporary_directory(const std::string& prefix, std::string& why);
// path and all below it removed; a link is removed, never followed.
bool remove_tree(const std::string& path);
// The names of dir's subdirectories (a link to one is not one).
std::vector<std::string> subdirectories(const std::string& dir);
// from renamed to to, replacing a file there.
std::string rename_path(const std::string& from, const std::string& to);
void remove_path(const std::string& path);

// This process's id, for names no other process makes.
long process_id();
// Whether standard output is a terminal.
bool standard_output_is_terminal();

}  // namespace velmora::platform
