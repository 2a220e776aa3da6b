/*
 * Turns a help file name into the ordered list of paths to try, without touching the files. The
 * name is completed with its extension and cut to its bare form, which is then joined to one
 * directory after another. An empty string stands for "no such place" between the helpers, and
 * add() drops it.
 */
#include "engine/screen/help_file_search.h"

#include <algorithm>

namespace velmora::screen {

namespace {

std::string bare_name(const std::string& path) {
    // Both separators count, so a name written with backslashes is also cut to its last part.
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void add(std::vector<std::string>& paths, std::string path) {
    if (path.empty() || std::find(paths.begin(), paths.end(), path) != paths.end()) return;
    paths.push_back(std::move(path));
}

std::string in_directory(std::string directory, const std::string& name) {
    if (directory.empty()) return {};
    if (directory.back() != '/') directory += '/';
    return directory + name;
}

// "<parent of directory>/share/velmora/": where an installed tree keeps the
// help file beside its bin directory, wherever the tree was moved.
std::string installed_beside(const std::string& directory) {
    std::string dir = directory;
    while (!dir.empty() && dir.back() == '/') dir.pop_back();
    const auto slash = dir.rfind('/');
    // "/opt/v/bin/" gives "/opt/v/share/velmora/"; a directory without a slash has no known parent
    // and gives nothing.
    if (slash == std::string::npos) return {};
    return dir.substr(0, slash) + "/share/velmora/";
}

}  // namespace

std::string help_file_name(const std::string& name) {
    const std::string bare = bare_name(name);
    // The dot is sought in the bare name, so "app.d/MAIN" still becomes "app.d/MAIN.HLP".
    if (bare.empty() || bare.find('.') != std::string::npos) return name;
    return name + ".HLP";
}

std::vector<std::string> help_file_candidates(const std::string& name, platform::Environment& environment) {
    std::vector<std::string> paths;
    const std::string full = help_file_name(name);
    const std::string bare = bare_name(full);
    if (bare.empty()) return paths;
    add(paths, full);
    add(paths, bare);
    add(paths, in_directory(environment.program_directory(), bare));
    add(paths, in_directory(installed_beside(environment.program_directory()), bare));
    add(paths, in_directory(environment.data_directory(), bare));
    if (const auto path = environment.get("PATH")) {
        std::size_t start = 0;
        for (;;) {
            const auto end = path->find(':', start);
            // For the last entry end is npos, and substr stops at the string's end. Empty entries,
            // as in "/a::/b", add nothing.
            add(paths, in_directory(path->substr(start, end - start), bare));
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }
    return paths;
}

}  // namespace velmora::screen
