/*
 * Turns a mode element into fixed routes and automatic rules, and sets routes by them. Fixed
 * routes are requested together in activate, and hasFixedRoute lets the group tell them from
 * temporary ones. Each update walks the rules: an unordered rule requests its route on the spot,
 * while ordered rules only gather waiting trains and their possible exits. Afterwards the train
 * waiting longest across the ordered rules is served, with waitingSince carrying the waiting times
 * from one step to the next.
 */
#include "traffic/JunctionGroupMode.h"
#include <algorithm>
#include <cstdlib>
#include <set>
#include "foundation/XMLNode.h"
#include "traffic/AutoBlockRule.h"
#include "traffic/Block.h"
#include "traffic/Control.h"
#include "traffic/ExpectedArrival.h"
#include "traffic/JunctionGroup.h"
#include "traffic/Platform.h"
#include "traffic/Signal.h"
#include "traffic/TimetableEntry.h"
#include "traffic/TrainRecord.h"

namespace TrafficControl {

namespace {

// Builds a rule from the route's starting block, the blocks where trains wait, the exits and the
// destination codes. Without a known starting block there is no rule, and the constructor drops
// the null result.
AutoBlockRule* readRule(Control* control, XMLNode* element) {
    Block* from = control->findBlock(element->getAttribute("start"));
    if (!from) return nullptr;
    AutoBlockRule* rule = new AutoBlockRule();
    rule->fromBlock = from;
    for (XMLNode* e : element->getChildren("start", "*", true)) {
        Block* b = control->findBlock(e->text);
        if (!b) continue;
        AutoBlockStart* s = new AutoBlockStart();
        s->block = b;
        // A missing or non-numeric direction reads as 0, which update takes as either direction of
        // travel.
        s->direction = (int8_t)std::strtol(e->getAttribute("direction").c_str(), nullptr, 10);
        s->departurePlatform = control->findPlatform(e->getAttribute("depart"));
        s->departureSignal = control->findSignal(e->getAttribute("departsignal"));
        const String& margin = e->getAttribute("timetable");
        if (!margin.empty()) s->timetableMargin = (uint16_t)std::strtoul(margin.c_str(), nullptr, 10);
        rule->starts.push_back(s);
    }
    for (XMLNode* e : element->getChildren("end", "*", true)) {
        Block* b = control->findBlock(e->getAttribute("end"));
        if (!b) continue;
        AutoBlockEnd* end = new AutoBlockEnd();
        end->block = b;
        for (const String& name : e->getAttribute("free").split(','))
            if (Block* f = control->findBlock(name)) end->freeBlocks.push_back(f);
        rule->ends.push_back(end);
    }
    for (XMLNode* e : element->getChildren("destination", "*", true)) rule->destinations.push_back(e->text);
    for (const String& code : element->getAttribute("destinations").split(',')) rule->destinations.push_back(code);
    rule->ordered = element->getAttribute("ordered") == "true" ? 1 : 0;
    return rule;
}

} // namespace

JunctionGroupMode::JunctionGroupMode(Control* control_, JunctionGroup* group_, XMLNode* element)
    : control(control_), group(group_) {
    id = element->getAttribute("id");
    allowCreate = element->getAttribute("allowcreate") == "true" ? 1 : 0;
    for (XMLNode* e : element->getChildren("autoblock", "*", true))
        if (AutoBlockRule* rule = readRule(control, e)) rules.push_back(rule);
    for (XMLNode* e : element->getChildren("fixedblock", "*", true)) {
        Block* start = control->findBlock(e->getAttribute("start"));
        Block* end = control->findBlock(e->getAttribute("end"));
        // Both blocks must exist, because activate and hasFixedRoute follow the two pointers
        // unchecked.
        if (start && end) fixedRoutes.push_back(new FixedRoute{start, end});
    }
}

JunctionGroupMode::~JunctionGroupMode() {
    for (AutoBlockRule* r : rules) delete r;
    for (FixedRoute* f : fixedRoutes) delete f;
}

void JunctionGroupMode::activate() {
    for (FixedRoute* f : fixedRoutes) control->setRoute(f->start->name, f->end->name);
}

bool JunctionGroupMode::hasFixedRoute(const String& from, const String& to) const {
    for (const FixedRoute* f : fixedRoutes)
        if ((f->start->name == from && f->end->name == to) || (f->start->name == to && f->end->name == from))
            return true;
    return false;
}

void JunctionGroupMode::update(float) {
    const uint32_t clock = control->clock;
    std::set<TrainRecord*> waiting;
    std::map<TrainRecord*, std::vector<std::pair<String, String>>> candidates;

    for (AutoBlockRule* rule : rules) {
        for (AutoBlockStart* start : rule->starts) {
            Block* b = start->block;
            // An empty start block passes the search on to the next one. In an occupied block, a
            // failed check breaks off the whole rule for this step, so later start blocks are not
            // considered.
            if (b->axleCount == 0) continue;
            if (start->direction != 0 && start->direction != b->direction) break;
            TrainRecord* t = b->firstTrain();
            if (!t) break;
            if (t->earliestDeparture > clock) break;
            if (!rule->admits(t->destinationCode)) break;
            // A margin of 65535 switches the timetable check off. Otherwise, for a call at 36000
            // and a margin of 120, the train is refused at clock 35879 and let through at 35880. A
            // train without a call at that platform is not held back.
            if (start->departurePlatform && start->timetableMargin != 65535) {
                const ExpectedArrival* call = nullptr;
                for (const ExpectedArrival* a : start->departurePlatform->expected)
                    if (a->entry == t->entry) {
                        call = a;
                        break;
                    }
                if (call && clock + start->timetableMargin < call->time) break;
            }
            if (start->departureSignal && !start->departureSignal->departureRequest) break;

            // A train due to join or split in this group looks for its partner; ordered rules
            // leave such trains alone.
            String target;
            if (t->entry && t->entry->joinSplit && t->entry->junctionGroup == group->name)
                target = t->entry->partnerCode;
            if (rule->ordered) {
                if (!target.empty()) continue;
                waiting.insert(t);
            }

            bool routed = false;
            for (AutoBlockEnd* end : rule->ends) {
                bool eligible;
                // Without a partner, all the listed blocks must be free of axles, so an empty list
                // makes the exit eligible. With one, some listed block must have the partner as
                // its first train, so an empty list rules the exit out.
                if (target.empty()) {
                    eligible = std::none_of(end->freeBlocks.begin(), end->freeBlocks.end(),
                                            [](const Block* f) { return f->axleCount != 0; });
                } else {
                    eligible = std::any_of(end->freeBlocks.begin(), end->freeBlocks.end(), [&](const Block* f) {
                        const TrainRecord* first = f->firstTrain();
                        return first && first->matchesCode(target);
                    });
                }
                if (!eligible) continue;
                if (rule->ordered) {
                    candidates[t].push_back({rule->fromBlock->name, end->block->name});
                } else if (control->setRoute(rule->fromBlock->name, end->block->name) == 0) {
                    routed = true;
                    break;
                }
            }
            if (routed) break;
        }
    }

    // Trains no longer waiting lose their place, and emplace leaves the time of those already
    // known unchanged. Of two trains first seen at 100 and 130, the one from 100 is therefore
    // chosen.
    for (auto it = waitingSince.begin(); it != waitingSince.end();)
        it = waiting.count(it->first) ? std::next(it) : waitingSince.erase(it);
    for (TrainRecord* t : waiting) waitingSince.emplace(t, clock);
    if (waitingSince.empty()) return;
    auto chosen = waitingSince.begin();
    for (auto it = waitingSince.begin(); it != waitingSince.end(); ++it)
        if (it->second < chosen->second) chosen = it;
    // If the longest-waiting train has no eligible exit, nothing is set and the others wait behind
    // it.
    auto found = candidates.find(chosen->first);
    if (found == candidates.end()) return;
    for (const auto& c : found->second)
        if (control->setRoute(c.first, c.second) == 0) break;
}

} // namespace TrafficControl
