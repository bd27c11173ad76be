#pragma once
// The 64-bit key of a data file: the pack hash in the high half and the file
// hash in the low half. A key of 0 means no file.
#include <cstdint>
#include "foundation/String.h"

typedef uint64_t FileKey;

// 32-bit FNV-1a of the name with A-Z lower-cased; each byte is sign-extended
// before the XOR, so bytes of 0x80 and above count as 0xFFFFFFxx.
uint32_t hashName(const String& name);

// (hashName(pack) << 32) | hashName(file); file is the path in the pack with a leading "/".
FileKey hashPackFile(const String& pack, const String& file);

inline uint32_t packHashOf(FileKey key) { return (uint32_t)(key >> 32); }
inline uint32_t fileHashOf(FileKey key) { return (uint32_t)key; }
