// The XML reader every XML loader uses: parse a document from a stream, then
// look it up and write it back as the editor does.
#include <memory>

#include "foundation/XMLNode.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::prepare();
    std::unique_ptr<DataStream> stream(fuzz::memoryStream(data, size));
    const bool skipBlank = size > 0 && (data[0] & 1);
    try {
        std::unique_ptr<XMLNode> document(XMLNode::fromStream(*stream, skipBlank, 0, ""));
        document->getChildren("*", "*", true);
        document->findDescendantText("name", "*");
        document->writeIndented(nullptr, 2, 0);
        document->writeCompact(nullptr, 1);
        XMLNode copy(*document);
    } catch (const XMLError&) {
    }
    return 0;
}
