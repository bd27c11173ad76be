#pragma once
// The whole of one "editor.dat" in memory, with the writer and reader that
// fix its byte layout (little-endian; strings end in a zero byte):
//   uint32 record count, then per record: uint64 id, uint32 flags,
//   uint16 kind, 4 value bytes, uint16 name count + (uint32 code, string)...,
//   uint16 segment count + 50-byte segments, uint16 box count + 24-byte
//   boxes, uint16 variable count, uint32 variable bytes, then per variable
//   name string, uint32 hash, uint8 type and the value (int, uint, float and
//   bool as 4 bytes, string as a string, other types nothing).
#include <vector>

#include "editor/CatalogItem.h"

class Stream;

class EditorCatalog {
public:
    std::vector<CatalogItem> items;  // file order

    EditorCatalog() = default;

    // The whole catalogue. False, with a message and nothing written, when a
    // record holds more names, segments, boxes or variables than the file's
    // 16-bit counts can carry.
    bool write(Stream& out) const;
    // Replaces the catalogue with the file's records. A cut-short or corrupt
    // file prints a message, keeps the records read completely before the
    // damage and gives false.
    bool read(Stream& in, const String& source = "");

    // Bytes the variables of an item take in the file (its variable bytes field).
    static uint32_t variableBytes(const CatalogItem& item);
};
