/*
 * Thin layer over std::filesystem and a few POSIX calls that turns outcomes into plain return
 * values. The calls given an error_code report failure as false, a Made value or the system's
 * message instead of throwing. Directory paths built here end in '/', so callers can append a name
 * directly, and without_slash takes that slash off again before a tree is removed. No state is
 * kept between calls.
 */
#include "platform/linux/directories.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace velmora::platform {

namespace fs = std::filesystem;

namespace {
// "a/b/" names the directory "a/b": without the slash a link is not followed.
fs::path without_slash(const std::string& path) {
    // The length test keeps the root "/" whole.
    if (path.size() > 1 && path.back() == '/') return fs::path(path.substr(0, path.size() - 1));
    return fs::path(path);
}
}  // namespace

std::string absolute_directory(const std::string& path) {
    // Normalizing works on the text alone, without resolving links: in /tmp, "a/../b" becomes
    // "/tmp/b/".
    std::string out = fs::absolute(path).lexically_normal().string();
    if (out.empty() || out.back() != '/') out += '/';
    return out;
}

bool is_directory(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

bool path_exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

bool same_file(const std::string& a, const std::string& b) {
    std::error_code ec;
    return fs::equivalent(a, b, ec);
}

std::string make_directories(const std::string& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    return ec ? ec.message() : "";
}

Made make_private_directory(const std::string& path, std::string& why) {
    std::error_code ec;
    if (fs::create_directory(path, ec)) {
        fs::permissions(path, fs::perms::owner_all, ec);
        return Made::Made;
    }
    // False without an error means the directory already existed; its permissions are left as they
    // were.
    if (!ec) return Made::AlreadyThere;
    why = ec.message();
    return Made::Failed;
}

std::string make_temporary_directory(const std::string& prefix, std::string& why) {
    const char* tmp = std::getenv("TMPDIR");
    const std::string parent = tmp && *tmp ? tmp : "/tmp";
    std::string pattern = parent + "/" + prefix + "XXXXXX";
    // mkdtemp replaces the six X characters inside pattern's own buffer, so pattern holds the real
    // name afterwards.
    if (!::mkdtemp(pattern.data())) {
        why = parent + ": " + std::error_code(errno, std::generic_category()).message();
        return "";
    }
    return pattern + "/";
}

bool remove_tree(const std::string& path) {
    std::error_code ec;
    fs::remove_all(without_slash(path), ec);
    return !ec;
}

std::vector<std::string> subdirectories(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    // If dir cannot be opened the iterator starts at its end, and the list stays empty.
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.symlink_status().type() == fs::file_type::directory) names.push_back(e.path().filename().string());
    return names;
}

std::string rename_path(const std::string& from, const std::string& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    return ec ? ec.message() : "";
}

void remove_path(const std::string& path) {
    std::error_code ec;
    fs::remove(path, ec);
}

long process_id() { return static_cast<long>(::getpid()); }

bool standard_output_is_terminal() { return ::isatty(STDOUT_FILENO) == 1; }

}  // namespace velmora::platform
