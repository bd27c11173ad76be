/*
 * Ties block ends and junction branches to what lies beyond them and keeps both sides of each tie
 * in step. A link holds a kind, a name and a pointer, and the target lists the links aimed at it,
 * so either side can go first without leaving the other a dangling pointer. Loading fills in just
 * the kind and the name; link() looks the name up once the targets are in the Control's maps.
 */
#include "traffic/BlockLink.h"
#include <algorithm>
#include "traffic/Block.h"
#include "traffic/Control.h"
#include "traffic/Junction.h"
#include "traffic/RecordIO.h"

namespace TrafficControl {

void LinkTarget::cutReferrers() {
    std::vector<BlockLink*> links;
    links.swap(referrers);
    for (BlockLink* l : links) {
        l->block = nullptr;
        l->junction = nullptr;
        l->kind = 0;
    }
}

void BlockLink::unregister() {
    LinkTarget* target = block ? (LinkTarget*)block : (LinkTarget*)junction;
    if (target) {
        auto& list = target->referrers;
        auto found = std::find(list.begin(), list.end(), this);
        if (found != list.end()) list.erase(found);
    }
    block = nullptr;
    junction = nullptr;
}

void BlockLink::cut() {
    unregister();
    kind = 0;
}

void BlockLink::setBlock(uint8_t kind_, Block* target) {
    // The old target drops this link before the new one lists it, so setting the same target twice
    // leaves one entry.
    unregister();
    kind = kind_;
    block = target;
    if (target) {
        target->referrers.push_back(this);
        targetName = target->name;
    }
}

void BlockLink::setJunction(uint8_t kind_, Junction* target) {
    unregister();
    kind = kind_;
    junction = target;
    if (target) {
        target->referrers.push_back(this);
        targetName = target->name;
    }
}

void BlockLink::link(Control* control) {
    if (kind == 1 || kind == 2) {
        Block* target = control->findBlock(targetName);
        if (target) setBlock(kind, target);
        else cut();
    } else if (kind == 3 || kind == 4) {
        Junction* target = control->findJunction(targetName);
        if (target) setJunction(kind, target);
        else cut();
    }
}

void BlockLink::destroy() {
    if (kind == 1 && block) block->startLink.cut();
    else if (kind == 2 && block) block->endLink.cut();
    else if ((kind == 3 || kind == 4) && junction) {
        // Kept in a local because cut() clears the pointer; both halves of the tie are gone before
        // the junction is destroyed.
        Junction* target = junction;
        (kind == 3 ? target->branch1 : target->branch2).cut();
        cut();
        target->destroy();
    }
    cut();
}

String BlockLink::currentTargetName() const {
    // A target renamed since loading is saved under its new name.
    if ((kind == 1 || kind == 2) && block) return block->name;
    if ((kind == 3 || kind == 4) && junction) return junction->name;
    return targetName;
}

void BlockLink::loadData(Stream& stream) {
    cut();
    kind = readNumber<uint8_t>(stream);
    targetName = (kind >= 1 && kind <= 4) ? readName(stream) : String();
}

void BlockLink::save(Stream& stream) const {
    writeNumber<uint8_t>(stream, kind);
    if (kind >= 1 && kind <= 4) writeName(stream, currentTargetName());
}

} // namespace TrafficControl
