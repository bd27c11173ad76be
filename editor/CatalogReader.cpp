/*
 * Copies the rest of a stream into memory and decodes it front to back: a count, then records of
 * varying length. readCount has to run before readRecord, because both advance the same position
 * and nothing seeks back. The first failure is remembered and makes later calls of either return
 * false at once, so a caller can loop over the records and call report afterwards.
 */
#include "editor/CatalogReader.h"

#include <cstdio>
#include <cstring>

#include "foundation/Stream.h"

namespace {
// Smallest record: id, flags, kind, value, four counts and the variable bytes.
const size_t minimumRecordSize = 8 + 4 + 2 + 4 + 2 + 2 + 2 + 2 + 4;
}  // namespace

// Reinterprets the four stored bytes instead of converting the number: 0x3F800000 gives 1.0, not
// 1065353216. memcpy does this without the aliasing violation of a pointer cast.
float CatalogItem::valueAsFloat() const {
    float f;
    std::memcpy(&f, &value, sizeof f);
    return f;
}

CatalogReader::CatalogReader(Stream& in, const String& source) : source(source) {
    try {
        int left = in.size() - in.tell();
        if (left > 0) {
            bytes.resize((size_t)left);
            unsigned got = in.read(bytes.data(), 1, (unsigned)left);
            // After a short read the buffer shrinks to what arrived, so the bounds checks do not
            // count filler zeros as file data.
            bytes.resize(got);
        }
    } catch (const StreamError&) {
        // A partly read stream is not decoded: the failure set here stops readCount and readRecord
        // before they look at the buffer.
        bytes.clear();
        failure = "cannot be read";
    }
}

// Keeps the first reason, and returns false so that callers can end with "return fail(...)".
bool CatalogReader::fail(const String& why) {
    if (failure.empty()) failure = why;
    return false;
}

// position never passes bytes.size(), so the subtraction cannot wrap. With 10 bytes and position
// 8, a request for 4 sees 2 left and fails, leaving position and destination untouched.
bool CatalogReader::take(void* destination, size_t size) {
    if (bytes.size() - position < size) return false;
    std::memcpy(destination, bytes.data() + position, size);
    position += size;
    return true;
}

// Searches for the terminator within the remaining bytes, then steps over it: "ab" moves position
// by 3, an empty string by 1.
bool CatalogReader::readString(String& out) {
    const uint8_t* start = bytes.data() + position;
    const void* end = std::memchr(start, 0, bytes.size() - position);
    if (!end) return false;
    size_t length = (const uint8_t*)end - start;
    out = String((const char*)start, (uint32_t)length);
    position += length + 1;
    return true;
}

bool CatalogReader::readVector(Vector3D& out) {
    float v[3];
    if (!take(v, sizeof v)) return false;
    out = Vector3D(v[0], v[1], v[2]);
    return true;
}

bool CatalogReader::readCount(uint32_t& count) {
    count = 0;
    if (!failure.empty()) return false;
    if (!take(&count, 4)) return fail("the record count is missing");
    expected = count;
    return true;
}

bool CatalogReader::readRecord(CatalogItem& item) {
    if (!failure.empty()) return false;
    item = CatalogItem();
    String cut = String::format("record %u of %u is cut short", records + 1, expected);
    // 30 bytes, a record whose lists are all empty. This covers the 20 bytes up to and including
    // the name count, so the next five takes need no check of their own. Later fields follow data
    // of varying length and are checked again.
    if (bytes.size() - position < minimumRecordSize) return fail(cut);

    take(&item.id, 8);
    take(&item.flags, 4);
    take(&item.kind, 2);
    take(&item.value, 4);

    uint16_t count = 0;
    take(&count, 2);
    for (uint16_t i = 0; i < count; ++i) {
        uint32_t code = 0;
        String name;
        if (!take(&code, 4) || !readString(name)) return fail(cut);
        // A repeated code replaces the earlier name.
        item.names[code] = name;
    }

    if (!take(&count, 2)) return fail(cut);
    for (uint16_t i = 0; i < count; ++i) {
        TrackSegmentDef segment;
        if (!take(&segment.trackType, 1) || !take(&segment.attachOnly, 1) || !readVector(segment.startPosition) ||
            !readVector(segment.startAngles) || !readVector(segment.endPosition) || !readVector(segment.endAngles))
            return fail(cut);
        item.segments.push_back(segment);
    }

    if (!take(&count, 2)) return fail(cut);
    for (uint16_t i = 0; i < count; ++i) {
        PickBox box;
        if (!readVector(box.position) || !readVector(box.angles)) return fail(cut);
        item.boxes.push_back(box);
    }

    uint32_t variableBytes = 0;
    if (!take(&count, 2) || !take(&variableBytes, 4)) return fail(cut);
    for (uint16_t i = 0; i < count; ++i) {
        CatalogVariable variable;
        uint8_t type = 0;
        if (!readString(variable.name) || !take(&variable.hash, 4) || !take(&type, 1)) return fail(cut);
        bool ok = true;
        switch (type) {
        case VARIABLE_INT: {
            int32_t v = 0;
            ok = take(&v, 4);
            variable.value.setInt(v);
            break;
        }
        case VARIABLE_UINT: {
            uint32_t v = 0;
            ok = take(&v, 4);
            variable.value.setUInt(v);
            break;
        }
        case VARIABLE_FLOAT: {
            float v = 0;
            ok = take(&v, 4);
            variable.value.setFloat(v);
            break;
        }
        case VARIABLE_BOOL: {
            uint32_t v = 0;
            ok = take(&v, 4);
            variable.value.setBool(v != 0);
            break;
        }
        case VARIABLE_STRING: {
            String v;
            ok = readString(v);
            variable.value.setString(v);
            break;
        }
        default:
            break;  // no value bytes; the value stays empty
        }
        // One check serves every type above. On failure item keeps what was decoded so far, so the
        // caller must not use it after false.
        if (!ok) return fail(cut);
        item.variables.push_back(std::move(variable));
    }
    ++records;
    return true;
}

void CatalogReader::report() const {
    if (failure.empty()) return;
    std::printf("Damaged editor catalogue %s: %s\n", source.c_str(), failure.c_str());
    std::fflush(stdout);
}
