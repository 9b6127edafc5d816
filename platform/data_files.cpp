// Case-insensitive, separator-agnostic lookup of data-file names, confined to
// the data folder.
#include "platform/data_files.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cerrno>
#include <vector>

#include "platform/program_path.h"
#include "platform/read_file.h"

namespace platform {
namespace {

// The folder that every resolved name starts from; it is plain "data", relative to the working
// folder, until choose_data_dir or set_data_dir replaces it.
std::string g_data_dir = "data";

bool is_dir(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Empty pieces are kept, so "data//x" gives "data", "", "x", and a trailing separator gives a last
// "". resolve_data_name refuses both.
std::vector<std::string> split_components(const char* name) {
    std::vector<std::string> parts;
    std::string cur;
    for (const char* p = name; *p; ++p) {
        if (*p == '\\' || *p == '/') {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += *p;
        }
    }
    parts.push_back(cur);
    return parts;
}

// Finds the entry of dir whose name equals want ignoring case; an exact match wins.
bool find_entry(const std::string& dir, const std::string& want, std::string& found) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return false;
    bool ok = false;
    // The whole folder is scanned. The first case-insensitive match is kept while the scan goes
    // on, and an exact match replaces it and stops the scan.
    while (dirent* e = ::readdir(d)) {
        if (want == e->d_name) {
            found = e->d_name;
            ok = true;
            break;
        }
        if (!ok && ::strcasecmp(want.c_str(), e->d_name) == 0) {
            found = e->d_name;
            ok = true;
        }
    }
    ::closedir(d);
    return ok;
}

}  // namespace

void set_data_dir(const std::string& dir) { g_data_dir = dir; }
const std::string& data_dir() { return g_data_dir; }

void choose_data_dir(const char* explicit_dir, const char* program_path) {
    if (explicit_dir && *explicit_dir) {
        set_data_dir(explicit_dir);
        return;
    }
    std::string found;
    // find_entry returns the name as the folder lists it, so ./Data or ./DATA is taken too. is_dir
    // turns down a plain file of that name.
    if (find_entry(".", "data", found) && is_dir(found)) {
        set_data_dir(found);
        return;
    }
    set_data_dir(program_data_dir(running_program_path(program_path)));
}

std::string program_data_dir(const std::string& program_path) {
    const std::string::size_type slash = program_path.rfind('/');
    // A path with no '/' (a bare argv[0]) is looked up from the working folder. For example,
    // "/opt/show/bin/show" gives the folder "/opt/show/bin" and beside "/opt/show/bin/data".
    const std::string folder = slash == std::string::npos ? std::string(".") : program_path.substr(0, slash);
    const std::string beside = folder + "/data";
    if (is_dir(beside)) return beside;
#ifdef SHOW_INSTALLED_DATA
    // Installed: the program in <prefix>/bin, the data in <prefix>/share/...
    const std::string installed = folder + "/../" SHOW_INSTALLED_DATA;
    if (is_dir(installed)) return installed;
#endif
    return beside;
}

bool resolve_data_name(const char* name, std::string& out) {
    if (!name || !*name) return false;
    if (name[0] == '/' || name[0] == '\\') return false;
    std::vector<std::string> parts = split_components(name);
    size_t i = 0;
    while (i < parts.size() && parts[i] == ".") ++i;
    if (i >= parts.size() || ::strcasecmp(parts[i].c_str(), "data") != 0) return false;
    ++i;
    if (i >= parts.size()) return false;
    std::string path = g_data_dir;
    for (; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        // Each component is checked before its lookup, so the path is built only from entries
        // listed inside each folder below g_data_dir.
        if (part.empty() || part == "." || part == ".." || part.find(':') != std::string::npos) return false;
        std::string entry;
        if (!find_entry(path, part, entry)) return false;
        // The listed spelling goes into the path, so "data\G3.PNG" becomes g_data_dir + "/g3.png"
        // when only that file exists.
        path += "/" + entry;
        if (i + 1 < parts.size() && !is_dir(path)) return false;
    }
    // Only the last component may be a file. The loop above refuses a file in the middle, and this
    // line refuses a folder at the end.
    if (is_dir(path)) return false;
    out = path;
    return true;
}

FILE* open_data_file(const char* name, const char* mode) {
    std::string path;
    if (!resolve_data_name(name, path)) {
        // A malformed or escaping name reports ENOENT, like a missing file.
        errno = ENOENT;
        return nullptr;
    }
    return std::fopen(path.c_str(), mode);
}

bool read_data_file(const char* name, std::string& bytes) {
    std::string path;
    if (!resolve_data_name(name, path)) {
        errno = ENOENT;
        return false;
    }
    return read_file(path, bytes);
}

}  // namespace platform
