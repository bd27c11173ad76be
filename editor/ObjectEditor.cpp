/*
 * Loads the object items of every pack's catalogue into memory for the object tools. The
 * constructor opens each pack's file in turn, readCatalog copies the remaining bytes into a
 * cursor, and readRecord parses one record after another from it. Records carry no length, so each
 * must be parsed to its end to find the next, and the first one that fails ends the file. Items
 * belong to the lists in packs; itemsById only points at them.
 */
#include "editor/ObjectEditor.h"

#include <cstdio>
#include <cstring>

#include "foundation/DataFiles.h"
#include "foundation/FileStream.h"
#include "foundation/PackIndex.h"
#include "foundation/Stream.h"
#include "editor/EditorInputControl.h"

namespace {

// The bytes of one catalogue file with a read position; every read checks
// what is left, so a damaged file can neither overrun nor loop on a bogus
// count.
class Cursor {
public:
    std::vector<uint8_t> bytes;
    size_t at = 0;

    bool take(void* out, size_t size) {
        // The position never passes the end, so the subtraction cannot wrap, whereas adding a
        // large size to the position could.
        if (bytes.size() - at < size) return false;
        std::memcpy(out, bytes.data() + at, size);
        at += size;
        return true;
    }
    bool skip(size_t size) {
        if (bytes.size() - at < size) return false;
        at += size;
        return true;
    }
    bool text(String& out) {
        const uint8_t* start = bytes.data() + at;
        // The search stops at the last byte, so text without a terminating zero fails instead of
        // running on. For "abc" and its zero the position moves on by 4.
        const void* end = std::memchr(start, 0, bytes.size() - at);
        if (!end) return false;
        const size_t length = (const uint8_t*)end - start;
        out = String((const char*)start, (uint32_t)length);
        at += length + 1;
        return true;
    }
    bool vector(Vector3D& out) {
        float v[3];
        if (!take(v, sizeof v)) return false;
        out = Vector3D(v[0], v[1], v[2]);
        return true;
    }
};

// A record starts with 18 fixed bytes: 8 for the id, 4 flags, 2 kind and 4 value. They are copied
// as they lie, so the file must use the machine's byte order. On false the item is partly filled
// and the caller has to drop it.
bool readRecord(Cursor& in, ObjectEditor::CatalogItem& item) {
    if (!in.take(&item.id, 8) || !in.take(&item.flags, 4) || !in.take(&item.kind, 2) || !in.take(&item.value, 4))
        return false;
    uint16_t count = 0;
    if (!in.take(&count, 2)) return false;
    for (uint16_t i = 0; i < count; ++i) {
        String name;
        // Each name follows 4 bytes that are passed over; later names are read only to get past
        // them.
        if (!in.skip(4) || !in.text(name)) return false;
        if (i == 0) item.name = name;
    }
    // This block is not kept. A count of 3 moves the position on by 150 bytes, and a count too
    // large for the file fails at once.
    if (!in.take(&count, 2) || !in.skip(size_t(count) * 50)) return false;
    if (!in.take(&count, 2)) return false;
    for (uint16_t i = 0; i < count; ++i) {
        PickBox box;
        if (!in.vector(box.position) || !in.vector(box.angles)) return false;
        item.boxes.push_back(box);
    }
    // Four unread bytes lie between the count and the first variable.
    if (!in.take(&count, 2) || !in.skip(4)) return false;
    for (uint16_t i = 0; i < count; ++i) {
        CatalogVariable variable;
        uint8_t type = 0;
        if (!in.text(variable.name) || !in.take(&variable.hash, 4) || !in.take(&type, 1)) return false;
        bool keep = true;
        switch (type) {
        case VARIABLE_INT: {
            uint32_t v = 0;
            if (!in.take(&v, 4)) return false;
            variable.value.setInt(int32_t(v));
            break;
        }
        case VARIABLE_UINT: {
            uint32_t v = 0;
            if (!in.take(&v, 4)) return false;
            variable.value.setUInt(v);
            break;
        }
        case VARIABLE_FLOAT: {
            float v = 0;
            if (!in.take(&v, 4)) return false;
            variable.value.setFloat(v);
            break;
        }
        case VARIABLE_BOOL: {
            uint32_t v = 0;
            if (!in.take(&v, 4)) return false;
            variable.value.setBool(v != 0);
            break;
        }
        case VARIABLE_STRING: {
            String v;
            if (!in.text(v)) return false;
            variable.value.setString(v);
            break;
        }
        default:
            keep = false;  // no value bytes; dropped
            break;
        }
        // When two variables share a hash, the later one replaces the earlier.
        if (keep) item.variables[variable.hash] = variable;
    }
    return true;
}

}  // namespace

ObjectEditor::ObjectEditor(Editor* editor, Scene::HUDControl* hudRoot) : EditorFeature(editor, hudRoot) {
    std::vector<String> names;
    listPacks(names);
    packs.reserve(names.size());
    for (const String& name : names) {
        // The pack is listed even without a catalogue, so packs has one entry for each name.
        packs.push_back(CatalogPack());
        packs.back().name = name;
        // A pack without a catalogue is normal: it is passed over silently.
        FileStream* stream = dataFileExists(name, "editor.dat") ? openDataFile(name, "editor.dat") : nullptr;
        if (!stream) continue;
        readCatalog(*stream, packs.back(), name + "::editor.dat");
        delete stream;
    }
}

ObjectEditor::~ObjectEditor() {
    // Deleting through the packs reaches every item once, including those whose index entry a
    // later item with the same id took over.
    for (CatalogPack& pack : packs)
        for (CatalogItem* item : pack.items) delete item;
    packs.clear();
    itemsById.clear();
}

void ObjectEditor::readCatalog(Stream& stream, CatalogPack& pack, const String& source) {
    Cursor in;
    try {
        const int left = stream.size() - stream.tell();
        if (left > 0) {
            in.bytes.resize(size_t(left));
            // Shrinks the buffer to what was really read, so the cursor never parses filler bytes
            // after a short read.
            in.bytes.resize(stream.read(in.bytes.data(), 1, unsigned(left)));
        }
    } catch (const StreamError&) {
        std::printf("Damaged editor catalogue %s: cannot be read\n", source.c_str());
        std::fflush(stdout);
        return;
    }
    uint32_t count = 0;
    if (!in.take(&count, 4)) {
        std::printf("Damaged editor catalogue %s: the record count is missing\n", source.c_str());
        std::fflush(stdout);
        return;
    }
    // The count is not trusted: a huge value ends at the first record that runs out of bytes, and
    // no memory is reserved for it.
    for (uint32_t r = 0; r < count; ++r) {
        CatalogItem* item = new CatalogItem;
        if (!readRecord(in, *item)) {
            delete item;
            std::printf("Damaged editor catalogue %s: record %u of %u is cut short\n", source.c_str(), r + 1, count);
            std::fflush(stdout);
            return;
        }
        if (!(item->flags & CatalogObjectItem)) {
            delete item;
            continue;
        }
        pack.items.push_back(item);
        itemsById[item->id] = item;
    }
}

void ObjectEditor::onControl(int id, bool pressed) {
    // Only sets the flag; the tool must outlive this call, as derived handlers go on using it
    // afterwards.
    if (pressed && id == EditorCancel) done = true;
}

ObjectEditor::CatalogItem* ObjectEditor::findItem(FileKey id) const {
    auto found = itemsById.find(id);
    return found == itemsById.end() ? nullptr : found->second;
}
