#pragma once
// What lies beyond a block end or a junction branch.
#include <cstdint>
#include <vector>
#include "foundation/String.h"

class Control;
class Stream;

namespace TrafficControl {

class Block;
class Junction;
class BlockLink;

// Base of everything a link can point at. It knows the links that point at
// it, so none of them is left dangling when it goes.
class LinkTarget {
public:
    std::vector<BlockLink*> referrers;

protected:
    LinkTarget() = default;
    ~LinkTarget() { cutReferrers(); }
    // Every link still pointing here becomes kind 0.
    void cutReferrers();
};

class BlockLink {
public:
    // 0 nothing beyond; 1 a block entered at its first element (run +1);
    // 2 a block entered at its last element (run -1); 3 a junction entered at
    // its branch 1; 4 at its branch 2. Kinds above 4 lead nowhere.
    uint8_t kind = 0;
    Block* block = nullptr;       // target of kinds 1 and 2
    Junction* junction = nullptr; // target of kinds 3 and 4
    String targetName;            // resolved by link()

    BlockLink() = default;
    BlockLink(const BlockLink&) = delete;
    BlockLink& operator=(const BlockLink&) = delete;
    ~BlockLink() { unregister(); }

    // Resolves the target name; a name not found makes the link kind 0.
    void link(Control* control);
    // The owner is going: the far side no longer points back (kind 1 cuts the
    // target's start link, kind 2 its end link); a junction reached through
    // its branch (kinds 3, 4) loses that branch and is destroyed. The link
    // then becomes kind 0.
    void destroy();
    // Kind 0 without touching the far side.
    void cut();
    void setBlock(uint8_t kind, Block* target);
    void setJunction(uint8_t kind, Junction* target);
    // The target's current name (kinds 1 to 4), else the stored name.
    String currentTargetName() const;

    void loadData(Stream& stream);
    void save(Stream& stream) const;

private:
    void unregister();
};

} // namespace TrafficControl
