/*
 * Builds the program's folder paths and looks up items on disk, leaving the system's part to sys.
 * listDirectory and fileExists first normalise the path, then split it into a folder and a last
 * component, because sys::listDirectory takes the two apart. The create flags affect only the
 * disk; the returned path is the same either way.
 */
#include "foundation/Folders.h"

#include <string>

#include "foundation/ProductName.h"
#include "platform/sys/Folders.h"
#include "platform/sys/Path.h"

String programFolder() { return String((sys::currentDirectory() + "/").c_str()); }

String userDocumentsFolder() {
    return String((sys::documentsDirectory() + "/").c_str()) + productName + "/";
}

String userDocumentsFolder(bool create) {
    if (create) sys::makeDirectories(sys::documentsDirectory());
    return userDocumentsFolder();
}

String userAppDataFolder(bool create) {
    std::string folder = sys::localDataDirectory() + "/" + productName.c_str();
    // ~/.local/share may be missing on a fresh account, so its parents are made too.
    if (create && !sys::isDirectory(sys::resolvePath(folder.c_str()))) sys::makeDirectories(folder);
    return String((folder + "/").c_str());
}

String writePath(const String& path) { return String(sys::resolveWritePath(path.c_str()).c_str()); }

namespace {

// Splits a path or pattern into its folder and its last component.
void splitLast(const std::string& path, std::string& folder, std::string& last) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        folder = ".";
        last = path;
    } else {
        // For "/a" the text before the slash is empty, so the root is named outright; "a/b" gives
        // "a" and "b".
        folder = slash == 0 ? "/" : path.substr(0, slash);
        last = path.substr(slash + 1);
    }
}

} // namespace

std::list<DirectoryEntry> listDirectory(const String& folder, const String& pattern) {
    // The pattern may hold folders too: they move into dir, and only its last component is matched
    // as a wildcard.
    std::string full = sys::normalisePath((folder + "/" + pattern).c_str());
    std::string dir, wildcard;
    splitLast(full, dir, wildcard);
    std::list<DirectoryEntry> entries;
    for (const sys::DirectoryItem& item : sys::listDirectory(dir, wildcard)) {
        // Only a folder is left out; a plain file of this name is listed.
        if (item.isDirectory && item.name == ".svn") continue;
        entries.push_back({String(item.name.c_str()), item.isDirectory});
    }
    return entries;
}

bool fileExists(const String& pathOrPattern) {
    std::string path = sys::normalisePath(pathOrPattern.c_str());
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // Trailing slashes are gone by now, so "Data/" asks about Data itself and not about an empty
    // last component.
    if (path.empty()) return false;
    if (path.find_first_of("*?") == std::string::npos) return sys::pathExists(sys::resolvePath(path.c_str()));
    std::string dir, wildcard;
    splitLast(path, dir, wildcard);
    return !sys::listDirectory(dir, wildcard).empty();
}
