#pragma once
// Reads "editor.dat" record by record. The file comes from anywhere, so the
// whole stream is taken into memory first and every field is checked against
// the bytes that are left: a cut-short or corrupt file stops the reading with
// a message instead of reading past its end or allocating from a bogus count.
#include <cstdint>
#include <vector>

#include "editor/CatalogItem.h"
#include "foundation/String.h"

class Stream;

class CatalogReader {
public:
    // Takes every byte from the stream's position to its end. source names
    // the file in messages.
    CatalogReader(Stream& in, const String& source);

    // The record count at the start of the file; false when it is missing.
    bool readCount(uint32_t& count);
    // The next whole record (item is replaced); false when the file ends
    // inside it or holds no more bytes.
    bool readRecord(CatalogItem& item);

    // Why reading stopped ("" while it has not failed).
    const String& error() const { return failure; }
    // Prints "Damaged editor catalogue <source>: <error>".
    void report() const;
    // Records completely read so far.
    uint32_t recordsRead() const { return records; }

private:
    std::vector<uint8_t> bytes;
    size_t position = 0;
    String source;
    String failure;
    uint32_t records = 0;
    uint32_t expected = 0;

    bool take(void* destination, size_t size);
    bool readString(String& out);
    bool readVector(Vector3D& out);
    bool fail(const String& why);
};
