// The editor's catalogue of a pack ("editor.dat"): read, then written back.
#include <memory>

#include "editor/EditorCatalog.h"
#include "foundation/DataFiles.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::putDataFile("editor.dat", data, size);
    std::unique_ptr<FileStream> stream(openDataFile(fuzz::kPack, "editor.dat"));
    if (!stream) return 0;
    EditorCatalog catalog;
    catalog.read(*stream, "Fuzz/editor.dat");
    DataStream out(true);
    out.mode = 3;
    catalog.write(out);
    return 0;
}
