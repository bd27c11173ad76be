#pragma once
// An operating mode of a junction group: its fixed routes and the rules by
// which it sets routes for waiting trains once a second.
#include <cstdint>
#include <map>
#include <vector>
#include "foundation/String.h"

class Control;
class XMLNode;

namespace TrafficControl {

class AutoBlockRule;
class JunctionGroup;
class TrainRecord;
struct FixedRoute;

class JunctionGroupMode {
public:
    Control* control;
    JunctionGroup* group;
    String id;
    uint8_t allowCreate = 0;
    std::vector<AutoBlockRule*> rules;     // owned
    std::vector<FixedRoute*> fixedRoutes;  // owned
    // For the ordered rules: when each train was first seen waiting. Keys
    // are never dereferenced.
    std::map<TrainRecord*, uint32_t> waitingSince;

    // Reads a "mode" element; unknown names are skipped.
    JunctionGroupMode(Control* control, JunctionGroup* group, XMLNode* element);
    JunctionGroupMode(const JunctionGroupMode&) = delete;
    JunctionGroupMode& operator=(const JunctionGroupMode&) = delete;
    ~JunctionGroupMode();

    // Sets the fixed routes.
    void activate();
    // The one-second automatic routing.
    void update(float dt);
    bool hasFixedRoute(const String& from, const String& to) const;
};

} // namespace TrafficControl
