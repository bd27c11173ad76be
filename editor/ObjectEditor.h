#pragma once
// Common base of the two object tools (placing and editing): the object part
// of the editor catalogue of every pack, read afresh whenever a tool is made,
// grouped by pack and indexed by item id. It ends the tool on CONTROL_CANCEL;
// everything else is left to the concrete tools.
#include <cstdint>
#include <map>
#include <vector>

#include "editor/CatalogItem.h"
#include "editor/EditorFeature.h"
#include "foundation/FileKey.h"
#include "foundation/PickBox.h"
#include "foundation/String.h"
#include "hud/HUDListener.h"

class Stream;

class ObjectEditor : public EditorFeature, public Scene::HUDListener {
public:
    // One object item of a catalogue file, as the object tools keep it.
    struct CatalogItem {
        String name;        // the record's first name; "" without names
        FileKey id = 0;     // key of the item's mesh file
        uint32_t flags = 0; // CatalogObjectItem, CatalogDummyItem
        uint16_t kind = 0;  // track-object kind of objects placed on a track
        uint32_t value = 0; // the 4 bytes after the kind, kept unread
        std::map<uint32_t, CatalogVariable> variables;  // by stored name hash
        std::vector<PickBox> boxes;                     // in the item's own space
    };
    // The object items of one pack, in file order.
    struct CatalogPack {
        String name;
        std::vector<CatalogItem*> items;  // owned by the tool
    };

    std::vector<CatalogPack> packs;              // one per known pack, listPacks order
    std::map<FileKey, CatalogItem*> itemsById;   // a later pack's item wins

    // Reads "editor.dat" of every pack.
    ObjectEditor(Editor* editor, Scene::HUDControl* hudRoot);
    ~ObjectEditor() override;

    // Adds the object items of one catalogue file to the pack's list (which
    // must be the last of `packs`) and to the index. A file that ends inside
    // a record, or whose counts do not fit its size, keeps the records read
    // completely before and prints "Damaged editor catalogue <source>: ...".
    void readCatalog(Stream& in, CatalogPack& pack, const String& source);

    void onControl(int id, bool pressed) override;

    // The item with that id; null when none.
    CatalogItem* findItem(FileKey id) const;
};
