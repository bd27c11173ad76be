#pragma once
// What a delete takes with the track, as the user knows it: the named
// line-side objects (signals, block joints and axle counters, markers with a
// code, level crossings, objects bound to a block) that stood on the track of
// the objects deleted, so that the editor can say which went.
#include <map>
#include <vector>

#include "editor/EditorCatalogDefaults.h"
#include "foundation/String.h"

class Editor;
namespace Scene {
class BaseObject;
class World;
}

// The named objects standing on the own track of the objects about to be
// deleted, and with `themselves` the named ones among those objects, each
// once: 'signal "WGAW", the block joint of boundary WG1 | WGA, start marker
// "WG2"' (a buffer stop without a code by where it stands: "the buffer stop
// at 398.0, 401.0"); those that Objects > Add object cannot place again (by
// the catalogues' `placeable`) also in `lost`. Both empty when none is named.
struct NamedObjects {
    String names, lost;
    int count = 0, lostCount = 0;  // names in each
};
NamedObjects namedObjectsGoing(const std::vector<Scene::BaseObject*>& going, bool themselves,
                               const PlaceableObjects& placeable);

// The switch links of the world's objects on its tiles (bound, or kept by
// name while the control file is away): how many objects follow each
// junction, by its name.
using JunctionLinks = std::map<String, int>;
JunctionLinks junctionLinks(const Scene::World& world);

// The links of `before` that fewer objects of the world hold now (a switch's
// link went with the last piece at it): 'the switch link to junction X4A'.
// Empty when none went.
String junctionLinksGone(const JunctionLinks& before, const Scene::World& world);

// Tells the user on the editor's message line (and the terminal) that the
// delete (`by`: "the deleted track", "the removed tile") took the named
// objects and the junction links with it, how to put them back and which
// cannot be; then what it did to the line (`line`, editor/LineChanges.h).
// Nothing when all are empty.
void reportObjectsGone(Editor* editor, const char* by, const NamedObjects& named, const String& links = String(),
                       const String& line = String());
