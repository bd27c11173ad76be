// Route setting: the search for a way through the interlocking between two
// line blocks, the direction of the line on both sides, and the set route.
#include <map>
#include <queue>
#include <set>
#include <vector>
#include "traffic/Block.h"
#include "traffic/BlockElement.h"
#include "traffic/Control.h"
#include "traffic/Junction.h"
#include "traffic/PathReservation.h"

using namespace TrafficControl;

namespace {

// One candidate in the search queue. Direction 1 runs towards higher element indices of the block,
// -1 towards lower.
struct SearchState {
    BlockElement* element;
    int8_t direction;
    float cost;
    uint32_t order; // equal costs leave in the order they came
};

// std::priority_queue keeps the greatest item on top, so the comparison is reversed to let the
// lowest cost leave first.
struct LaterFirst {
    bool operator()(const SearchState& a, const SearchState& b) const {
        return a.cost != b.cost ? a.cost > b.cost : a.order > b.order;
    }
};

struct Step {
    BlockElement* element;
    int8_t direction;
    float cost;
};

// In the search maps this is the element before the key and the direction in which it was left; in
// the finished way it is an element with its own direction.
struct WayPoint {
    BlockElement* element;
    int8_t direction;
};

bool heldByRoute(const Block* b) { return b->setRoute || (b->linkedBlock && b->linkedBlock->setRoute); }

// The step through a link, with the costs of entering a block and of
// entering a junction through its branch 1.
bool stepThrough(const BlockLink& link, float blockCost, float junctionCost, Step& out) {
    // Kind 1 enters the block at its front element heading 1, kind 2 at its back element heading
    // -1.
    if ((link.kind == 1 || link.kind == 2) && link.block && !link.block->elements.empty()) {
        out = {link.kind == 1 ? link.block->elements.front() : link.block->elements.back(),
               (int8_t)(link.kind == 1 ? 1 : -1), blockCost};
        return true;
    }
    if (link.kind == 3 && link.junction && link.junction->element) {
        // Arriving through the branch means running against the facing direction: a junction with
        // direction 1 is entered heading -1.
        out = {link.junction->element, (int8_t)-link.junction->direction, junctionCost};
        return true;
    }
    return false;
}

// The element on the far side of a junction's branch 1.
BlockElement* branchTarget(const Junction* j) {
    const BlockLink& l = j->branch1;
    if ((l.kind == 1 || l.kind == 2) && l.block && !l.block->elements.empty())
        return l.kind == 1 ? l.block->elements.front() : l.block->elements.back();
    if (l.kind == 3 && l.junction) return l.junction->element;
    return nullptr;
}

// Where a block end leads on the line: false at anything but a block.
bool nextLineBlock(const Block* b, int8_t direction, Block*& next, int8_t& nextDirection) {
    const BlockLink& l = direction > 0 ? b->endLink : b->startLink;
    if ((l.kind != 1 && l.kind != 2) || !l.block) return false;
    next = l.block;
    nextDirection = l.kind == 1 ? 1 : -1;
    return true;
}

// Gives the line beyond the destination the route's direction; false when
// it is occupied or reserved the other way and cannot be turned.
bool orientLineBeyond(Block* to, int8_t direction) {
    // Collects the line up to the next junction or grouped block, then decides, and only then
    // turns blocks, so a refusal changes no direction. The seen set ends the walk on a circular
    // line.
    std::vector<std::pair<Block*, int8_t>> line;
    std::set<Block*> seen;
    Block* stop = nullptr;
    int8_t stopDirection = 0;
    Block* current = to;
    int8_t d = direction;
    while (seen.insert(current).second) {
        line.push_back({current, d});
        const BlockLink& l = d > 0 ? current->endLink : current->startLink;
        if ((l.kind == 3 || l.kind == 4) && l.junction && l.junction->element) {
            stop = l.junction->element->block;
            stopDirection = (int8_t)-l.junction->direction;
            break;
        }
        Block* next;
        int8_t nextDirection;
        if (!nextLineBlock(current, d, next, nextDirection)) break;
        // Mode 40 blocks are walked through as plain line even when they belong to a group.
        if (next->group && next->mode != 40) {
            stop = next;
            stopDirection = nextDirection;
            break;
        }
        current = next;
        d = nextDirection;
    }

    bool same = true, free = true;
    for (auto& entry : line) {
        if (entry.first->direction != entry.second) same = false;
        // Occupied blocks in mode 11 or 13 do not prevent turning.
        if (entry.first->occupiedWithLinked() && entry.first->mode != 11 && entry.first->mode != 13) free = false;
    }
    size_t run = 0;
    bool runFree = true;
    while (run < line.size() && line[run].first->mode == 12) {
        if (line[run].first->occupiedWithLinked()) runFree = false;
        ++run;
    }
    const bool front = run > 0 && runFree;
    const bool reservedAgainst = stop && heldByRoute(stop) && stop->direction != stopDirection;

    // A line that already has the route's direction is accepted even when it is occupied.
    if (same) return true;
    size_t turned = 0;
    // If the whole line cannot turn, a leading run of free mode 12 blocks still can. With five
    // blocks, the first two in mode 12 and free and the fourth occupied in mode 0, turned becomes
    // 2 and the other three keep their direction.
    if (!reservedAgainst && free) turned = line.size();
    else if (front) turned = run;
    else return false;
    for (size_t i = 0; i < turned; ++i) line[i].first->direction = line[i].second;
    return true;
}

// Gives the line behind the start the route's direction.
void orientLineBehind(Block* from, int8_t leavingDirection) {
    std::set<Block*> seen;
    Block* current = from;
    int8_t walk = (int8_t)-leavingDirection;
    while (seen.insert(current).second) {
        if (current->group && current->mode != 40) break;
        // The walk leads away from the start, so its opposite points back there. With
        // leavingDirection 1, walk is -1 and the start block gets 1; a block then entered at its
        // front is walked with 1 and gets -1.
        current->direction = (int8_t)-walk;
        // The occupied block itself has been given its direction; the blocks behind it keep
        // theirs.
        if (current->occupiedWithLinked()) break;
        Block* next;
        int8_t nextDirection;
        if (!nextLineBlock(current, walk, next, nextDirection)) break;
        current = next;
        walk = nextDirection;
    }
}

} // namespace

// Returns 0 when set, 1 for an unknown or grouped end block, 2 when the line beyond cannot be
// turned and 3 when there is no way. A cheapest-first search over block elements finds the way,
// which is then traced back, locked and given its junction positions.
uint16_t Control::setRoute(const String& fromName, const String& toName) {
    Block* from = findBlock(fromName);
    Block* to = findBlock(toName);
    if (!from || !to || from->group || to->group) return 1;
    if (from->elements.empty()) return 3;

    BlockElement* start = from->elements.front();
    std::priority_queue<SearchState, std::vector<SearchState>, LaterFirst> queue;
    std::map<BlockElement*, WayPoint> tentative, final;
    std::map<BlockElement*, float> best;
    std::set<BlockElement*> taken;
    uint32_t order = 0;
    queue.push({start, 1, 0.0f, order++});
    queue.push({start, -1, 0.0f, order++});
    best[start] = 0.0f;

    SearchState found{};
    bool reached = false;
    while (!queue.empty()) {
        const SearchState s = queue.top();
        queue.pop();
        BlockElement* e = s.element;
        Block* b = e->block;
        // Tested on leaving the queue rather than on entering it, so a dearer way found earlier
        // does not win over a cheaper one still queued.
        if (b == to) {
            found = s;
            reached = true;
            break;
        }
        // Apart from the start, only unoccupied blocks of a group are crossed.
        if (b != from && (!b->group || b->occupiedWithLinked())) continue;
        if (heldByRoute(b)) continue;
        if (e->junction && e->lockState != 0) continue;
        if (Junction* j = e->junction) {
            Junction* partner = j->branch1.kind == 3 ? j->branch1.junction : nullptr;
            if (partner && partner->position == 1) {
                if (partner->element && partner->element->lockState != 0) continue;
                partner->position = 0;
            }
        }
        if (e != start) final[e] = tentative[e];
        taken.insert(e);

        const int i = (int)e->index;
        const int n = (int)b->elements.size();
        std::vector<Step> steps;
        if (i > 0 && s.direction == -1) steps.push_back({b->elements[(size_t)i - 1], -1, s.cost + 1});
        if (i < n - 1 && s.direction == 1) steps.push_back({b->elements[(size_t)i + 1], 1, s.cost + 1});
        Step step;
        if (i == 0 && s.direction == -1 && stepThrough(b->startLink, s.cost + 1, s.cost + 2, step)) steps.push_back(step);
        if (i == n - 1 && s.direction == 1 && stepThrough(b->endLink, s.cost + 1, s.cost + 2, step)) steps.push_back(step);
        // Branch 1 is open only in the facing direction and costs one more than the straight link:
        // 2 into a block instead of 1, 3 into a junction instead of 2.
        if (e->junction && e->junction->direction == s.direction &&
            stepThrough(e->junction->branch1, s.cost + 2, s.cost + 3, step))
            steps.push_back(step);

        for (const Step& m : steps) {
            auto known = best.find(m.element);
            if (known != best.end() && (!(m.cost < known->second) || taken.count(m.element))) continue;
            best[m.element] = m.cost;
            tentative[m.element] = {e, s.direction};
            queue.push({m.element, m.direction, m.cost, order++});
        }
    }
    if (!reached) return 3;

    // The way, from the destination back to the start.
    std::vector<WayPoint> way{{found.element, found.direction}};
    if (found.element != start) {
        // The destination ends the search before it is entered in final, so its predecessor is
        // read from tentative.
        WayPoint p = tentative[found.element];
        way.push_back(p);
        while (p.element != start && way.size() <= final.size() + 2) {
            auto next = final.find(p.element);
            if (next == final.end()) break;
            p = next->second;
            way.push_back(p);
        }
    }
    bool throughInterlocking = false;
    for (const WayPoint& p : way)
        if (p.element->block->group) throughInterlocking = true;
    // Also refuses equal start and destination, since that way holds just the ungrouped start.
    if (!throughInterlocking) return 3;

    // Comes before the reservation is created and elements are locked, so code 2 leaves neither
    // behind.
    if (!orientLineBeyond(to, found.direction)) return 2;

    PathReservation* route = new PathReservation();
    route->from = fromName;
    route->to = toName;
    setRoutes.push_back(route);
    for (size_t k = 0; k < way.size(); ++k) {
        BlockElement* p = way[k].element;
        p->block->direction = way[k].direction;
        if (p->block->group) {
            p->lockState = 1;
            route->addBlock(p->block);
        }
        if (Junction* j = p->junction) {
            const uint8_t kind = j->branch1.kind;
            if (kind == 1 || kind == 2 || kind == 3) {
                BlockElement* t = branchTarget(j);
                // The way runs from destination to start, so both neighbours are checked to cover
                // facing and trailing moves. With the way destination, target, junction, start,
                // the junction has k = 2, way[1] matches its branch target and the position
                // becomes 1; without a match it becomes 0.
                const bool onWay = t && ((k + 1 < way.size() && way[k + 1].element == t) ||
                                         (k > 0 && way[k - 1].element == t));
                j->position = onWay ? 1 : 0;
            }
        }
    }
    // The last way point is the start with the direction in which the way leaves it.
    orientLineBehind(from, way.back().direction);
    return 0;
}
