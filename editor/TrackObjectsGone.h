#pragma once
// What a delete takes with the track, as the user knows it: the named
// line-side objects (signals, block joints and axle counters, markers with a
// code, level crossings, objects bound to a block) that stood on the track of
// the objects deleted, so that the editor can say which went.
#include <vector>

#include "foundation/String.h"

class Editor;
namespace Scene {
class BaseObject;
}

// The named objects standing on the own track of the objects about to be
// deleted, and with `themselves` the named ones among those objects, each
// once: 'signal "WGAW", the block joint of boundary WG1 | WGA, start marker
// "WG2"'. Empty when none is named.
String namedObjectsGoing(const std::vector<Scene::BaseObject*>& going, bool themselves);

// Tells the user on the editor's message line (and the terminal) that the
// delete (`by`: "the deleted track", "the removed tile") took the named
// objects with it; nothing when `names` is empty.
void reportObjectsGone(Editor* editor, const char* by, const String& names);
