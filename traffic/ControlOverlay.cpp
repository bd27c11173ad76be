// Applying an XML overlay to a system: block modes, group modes, routes and
// destination codes.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include "foundation/Stream.h"
#include "foundation/XMLNode.h"
#include "traffic/Block.h"
#include "traffic/Control.h"
#include "traffic/JunctionGroup.h"
#include "traffic/Route.h"

using namespace TrafficControl;

// The XML is parsed in full before the first change, so a read or parse error is printed and
// leaves the system untouched. The passes run by element kind, whatever the order in the document,
// and entries naming an unknown block or group are skipped.
void Control::loadXmlData(Stream* stream) {
    if (!stream) return;
    std::unique_ptr<XMLNode> document;
    try {
        document.reset(XMLNode::fromStream(*stream, true, 0, String()));
    } catch (const XMLError& error) {
        std::printf("[Control::loadXmlData] XML error %d at line %d\n", error.code, error.line);
        return;
    } catch (const StreamError& error) {
        std::printf("[Control::loadXmlData] cannot read the overlay (stream error %d)\n", error.code);
        return;
    }

    for (XMLNode* e : document->getChildren("block", "*", true)) {
        Block* block = findBlock(e->getAttribute("id"));
        if (!block) continue;
        const String& direction = e->getAttribute("direction");
        // The direction attribute sets the block's mode, not its travel direction. Text that is no
        // number gives 0, and the cast keeps the low 8 bits, so 257 becomes 1.
        if (!direction.empty()) block->mode = (uint8_t)std::strtoul(direction.c_str(), nullptr, 10);
    }
    for (XMLNode* e : document->getChildren("group", "*", true)) {
        JunctionGroup* group = findJunctionGroup(e->getAttribute("id"));
        if (!group) continue;
        for (XMLNode* mode : e->getChildren("mode", "*", true)) group->addMode(mode);
    }
    for (XMLNode* e : document->getChildren("route", "*", true)) {
        Route* route = new Route(this, e);
        allRoutes.push_back(route);
        // When two routes share a code, the later one takes the map entry while both stay in
        // allRoutes.
        routes[route->code] = route;
    }
    for (XMLNode* e : document->getChildren("destinationcode", "*", true))
        destinationCodes[e->getAttribute("code")] = (uint32_t)std::strtoul(e->getAttribute("id").c_str(), nullptr, 10);
}
