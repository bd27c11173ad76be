/*
 * Keeps a table from each remembered key to the names it was made from, and turns keys into text
 * for messages. Names enter through rememberFileName; fileKeyName first looks for a loose file in
 * the pack index and falls back to the two hashes, adding the archive and the remembered name when
 * known. One mutex guards the table but not the pack index.
 */
#include "foundation/FileKeyName.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <unordered_map>

#include "foundation/Folders.h"
#include "foundation/PackIndex.h"

namespace {

// "Pack::rest" for a path below one of the pack folders, else "".
std::string packRelative(const std::string& path) {
    // Below a folder /g/Data/, the path /g/Data/Cars/a/b.txt gives "Cars::a/b.txt"; a file
    // directly in the folder has no pack and is passed over.
    for (const String& folder : {programFolder() + "Data/", userDocumentsFolder()}) {
        std::string base(folder.c_str());
        while (base.size() > 1 && base.back() == '/') base.pop_back();
        if (path.size() <= base.size() + 1 || path.compare(0, base.size(), base) != 0) continue;
        size_t start = path.find_first_not_of('/', base.size());
        size_t slash = start == std::string::npos ? start : path.find('/', start);
        // A rest that starts right at the base's end is a longer folder name, as /g/Database is
        // for /g/Data.
        if (start == base.size() || slash == std::string::npos) continue;
        return path.substr(start, slash - start) + "::" + path.substr(slash + 1);
    }
    return std::string();
}

// Data files name far fewer files; the bound holds for runs on endless made-up names.
const size_t maxRememberedNames = 1 << 18;
std::mutex namesLock;

std::unordered_map<FileKey, std::string>& rememberedNames() {
    // Built on first use, so keys hashed while other globals are being initialised find a working
    // map.
    static std::unordered_map<FileKey, std::string> names;
    return names;
}

}  // namespace

void rememberFileName(FileKey key, const String& pack, const String& file) {
    std::lock_guard<std::mutex> hold(namesLock);
    auto& names = rememberedNames();
    // The first name of a key stays; a full table takes no new ones.
    if (names.count(key) || names.size() >= maxRememberedNames) return;
    const char* path = file.data[0] == '/' ? file.data + 1 : file.data;
    names.emplace(key, std::string(pack.c_str()) + "::" + path);
}

String rememberedFileName(FileKey key) {
    std::lock_guard<std::mutex> hold(namesLock);
    auto& names = rememberedNames();
    auto found = names.find(key);
    return found == names.end() ? String() : String(found->second.c_str());
}

String fileKeyName(FileKey key) {
    if (packIndexBuilt) {
        auto pack = packs.find(packHashOf(key));
        if (pack != packs.end()) {
            auto file = pack->second.files.find(fileHashOf(key));
            if (file != pack->second.files.end()) {
                std::string name = packRelative(std::string(file->second.c_str()));
                if (!name.empty()) return String(name.c_str());
            }
        }
    }
    char both[24];
    std::snprintf(both, sizeof both, "%.8x %.8x", packHashOf(key), fileHashOf(key));
    auto member = packIndexBuilt ? packageEntries.find(key) : packageEntries.end();
    String name(both);
    if (member != packageEntries.end()) name += " in " + member->second.packageName + ".000";
    // This call takes namesLock itself, so it must not be held here.
    const String remembered = rememberedFileName(key);
    if (!remembered.empty()) name += " (" + remembered + ")";
    return name;
}
