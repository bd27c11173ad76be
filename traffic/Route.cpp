/*
 * Builds a train's route from its XML element: general times, end blocks, the stops in document
 * order and the markers by block. Names are resolved through the control; unknown end blocks and
 * stops of an unknown kind are left out. Platform looks up aiMarkers by block to learn where a
 * train's run is handed over.
 */
#include "traffic/Route.h"
#include <cstdlib>
#include <cstring>
#include "foundation/XMLNode.h"
#include "traffic/Control.h"
#include "traffic/ServiceOrder.h"

namespace TrafficControl {

namespace {

// A missing or non-numeric attribute gives 0, as strtoul finds no digits.
uint32_t number(const XMLNode* e, const char* name) {
    return (uint32_t)std::strtoul(e->getAttribute(name).c_str(), nullptr, 10);
}

} // namespace

// Collects the bits of the comma-separated words and ignores unknown ones. The word halt sets two
// bits, so halt,reverse gives Pass, Stop and Reverse together.
uint16_t actionFlags(const String& words) {
    static const struct {
        const char* word;
        uint16_t bits;
    } table[] = {{"pass", StopAction::Pass},
                 {"stop", StopAction::Stop},
                 {"halt", StopAction::Pass | StopAction::Stop},
                 {"finish", StopAction::Finish},
                 {"reverse", StopAction::Reverse},
                 {"reversecall", StopAction::ReverseCall},
                 {"wait", StopAction::Wait},
                 {"pantoup", StopAction::PantographUp},
                 {"pantodown", StopAction::PantographDown}};
    uint16_t flags = 0;
    for (const String& w : words.split(','))
        for (const auto& t : table)
            if (w == t.word) flags |= t.bits;
    return flags;
}

Route::Route(Control* control_, XMLNode* element) : control(control_) {
    code = element->getAttribute("code");
    totalTime = number(element, "totaltime");
    reverseTime = number(element, "reversetime");
    scrollSign = element->getAttribute("scrollsign");
    for (const String& name : element->getAttribute("end").split(','))
        if (Block* b = control->findBlock(name)) ends.push_back(b);

    if (XMLNode* times = element->getChild("times", "*", true)) {
        for (XMLNode* child : times->children) {
            // Children that are not elements, such as text between the tags, are passed over.
            if (child->type != XMLNODE_ELEMENT) continue;
            uint8_t kind = 0;
            if (child->qualifiedName == "depart") kind = RouteStop::Departure;
            else if (child->qualifiedName == "stop") kind = RouteStop::Stop;
            else if (child->qualifiedName == "pass") kind = RouteStop::Pass;
            else if (child->qualifiedName == "arrive") kind = RouteStop::Arrival;
            if (!kind) continue;
            RouteStop* s = new RouteStop();
            s->kind = kind;
            s->station = child->getAttribute("station");
            for (const String& n : child->getAttribute("stops").split(',')) s->stopNames.push_back(n);
            s->actions = actionFlags(child->getAttribute("actions"));
            // Any non-empty stop attribute sets the flag, even one reading false, whereas via
            // needs the exact word true.
            s->stopFlag = child->getAttribute("stop").empty() ? 0 : 1;
            s->via = child->getAttribute("via") == "true" ? 1 : 0;
            s->scrollSign = child->getAttribute("scrollsign");
            s->platform = control->findPlatform(child->getAttribute("platform"));
            s->time = number(child, "time");
            s->destinationId = number(child, "destinationcode");
            stops.push_back(s);
        }
    }
    if (XMLNode* markers = element->getChild("aimarkers", "*", true)) {
        for (XMLNode* child : markers->children) {
            if (child->type != XMLNODE_ELEMENT) continue;
            // A second marker for the same block replaces the first.
            aiMarkers[control->findBlock(child->getAttribute("block"))] = child->getAttribute("marker");
        }
    }
}

Route::~Route() {
    // Only the stops are owned; the blocks and platforms were merely looked up in the control.
    for (RouteStop* s : stops) delete s;
}

} // namespace TrafficControl
