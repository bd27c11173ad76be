/*
 * Turns a pack name and a file name into one 64-bit key and records the names behind it, so that
 * messages can show them later.
 */
#include "foundation/FileKey.h"

#include "foundation/FileKeyName.h"

uint32_t hashName(const String& name) {
    uint32_t h = 0x811C9DC5u;
    for (uint32_t i = 0; i < name.length; ++i) {
        char c = name.data[i];
        if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
        h ^= (uint32_t)(int32_t)(signed char)c;
        h *= 0x01000193u;
    }
    return h;
}

FileKey hashPackFile(const String& pack, const String& file) {
    const FileKey key = ((FileKey)hashName(pack) << 32) | hashName(file);
    rememberFileName(key, pack, file);
    return key;
}
