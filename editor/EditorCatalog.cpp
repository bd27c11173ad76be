/*
 * Serialises a list of catalogue items to a binary stream and rebuilds it from one. Writing checks
 * the list sizes of every item before the first byte goes out, then emits the fields in a fixed
 * order through the small helpers below. Reading leaves the parsing to a CatalogReader, so a
 * change to a field's order or width has to be made there too.
 */
#include "editor/EditorCatalog.h"

#include <cstdio>

#include "editor/CatalogReader.h"
#include "foundation/Stream.h"

namespace {

// Has to match the bytes writeValue emits for the same type, because the total is stored ahead of
// the variables. A type added to one switch belongs in the other.
uint32_t valueSize(const VariableValue& value) {
    switch (value.type) {
    case VARIABLE_INT:
    case VARIABLE_UINT:
    case VARIABLE_FLOAT:
    case VARIABLE_BOOL:
        return 4;
    case VARIABLE_STRING:
        return value.toString().length + 1;
    default:
        return 0;
    }
}

void writeString(Stream& out, const String& text) { out.write(text.c_str(), 1, text.length + 1); }

void writeVector(Stream& out, const Vector3D& v) {
    const float f[3] = {v.x, v.y, v.z};
    out.write(f, 4, 3);
}

void writeValue(Stream& out, const VariableValue& value) {
    switch (value.type) {
    case VARIABLE_INT:
        out.writeValue<int32_t>(value.toInt());
        break;
    case VARIABLE_UINT:
    case VARIABLE_BOOL:
        out.writeValue<uint32_t>(value.toUInt());
        break;
    case VARIABLE_FLOAT:
        out.writeValue<float>(value.toFloat());
        break;
    case VARIABLE_STRING:
        writeString(out, value.toString());
        break;
    default:
        break;
    }
}

}  // namespace

// An int named "ab" takes 3 + 4 + 1 + 4 = 12 bytes (name with its zero byte, hash, type, value); a
// string "on" under that name takes 3 + 4 + 1 + 3 = 11.
uint32_t EditorCatalog::variableBytes(const CatalogItem& item) {
    uint32_t total = 0;
    for (const CatalogVariable& v : item.variables) total += v.name.length + 1 + 4 + 1 + valueSize(v.value);
    return total;
}

bool EditorCatalog::write(Stream& out) const {
    // A separate pass, so that an oversized item late in the list is found before the record count
    // is written. The message numbers items from 1.
    for (size_t i = 0; i < items.size(); ++i) {
        const CatalogItem& item = items[i];
        if (item.names.size() > 0xFFFF || item.segments.size() > 0xFFFF || item.boxes.size() > 0xFFFF ||
            item.variables.size() > 0xFFFF) {
            std::printf("Editor catalogue not written: item %zu has more than 65535 entries in one list\n", i + 1);
            std::fflush(stdout);
            return false;
        }
    }
    out.writeValue<uint32_t>((uint32_t)items.size());
    for (const CatalogItem& item : items) {
        out.writeValue<uint64_t>(item.id);
        out.writeValue<uint32_t>(item.flags);
        out.writeValue<uint16_t>(item.kind);
        out.writeValue<uint32_t>(item.value);
        out.writeValue<uint16_t>((uint16_t)item.names.size());
        for (const auto& name : item.names) {
            out.writeValue<uint32_t>(name.first);
            writeString(out, name.second);
        }
        out.writeValue<uint16_t>((uint16_t)item.segments.size());
        for (const TrackSegmentDef& s : item.segments) {
            out.writeValue<uint8_t>(s.trackType);
            out.writeValue<uint8_t>(s.attachOnly);
            writeVector(out, s.startPosition);
            writeVector(out, s.startAngles);
            writeVector(out, s.endPosition);
            writeVector(out, s.endAngles);
        }
        out.writeValue<uint16_t>((uint16_t)item.boxes.size());
        for (const PickBox& box : item.boxes) {
            writeVector(out, box.position);
            writeVector(out, box.angles);
        }
        out.writeValue<uint16_t>((uint16_t)item.variables.size());
        out.writeValue<uint32_t>(variableBytes(item));
        for (const CatalogVariable& v : item.variables) {
            writeString(out, v.name);
            out.writeValue<uint32_t>(v.hash);
            out.writeValue<uint8_t>(v.value.type);
            writeValue(out, v.value);
        }
    }
    return true;
}

bool EditorCatalog::read(Stream& in, const String& source) {
    items.clear();
    CatalogReader reader(in, source.empty() ? String("editor.dat") : source);
    uint32_t count = 0;
    if (reader.readCount(count)) {
        CatalogItem item;
        // An item is stored only once readRecord has succeeded. The list grows record by record,
        // so a wrong count in a damaged file reserves no memory in advance.
        for (uint32_t i = 0; i < count && reader.readRecord(item); ++i) items.push_back(std::move(item));
    }
    reader.report();
    return reader.error().empty();
}
