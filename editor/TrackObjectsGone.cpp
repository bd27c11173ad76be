/*
 * Collects the named objects that stand on track about to be deleted, words them for the user, and
 * composes the one message that reports the loss. The work falls on both sides of the delete:
 * namedObjectsGoing and junctionLinks read live objects and so must run before it, while
 * junctionLinksGone counts the links again afterwards and words the difference. Their results are
 * plain texts and counts without pointers to the objects, so reportObjectsGone can use them once
 * the objects are gone.
 */
#include "editor/TrackObjectsGone.h"

#include <algorithm>
#include <set>
#include <utility>

#include "editor/Editor.h"
#include "editor/SwitchName.h"
#include "scene/TerrainTile.h"
#include "scene/World.h"
#include "track/LaidOver.h"
#include "track/TerrainTrackObject.h"
#include "track/Track.h"
#include "traffic/Block.h"
#include "traffic/Crossing.h"
#include "traffic/Signal.h"
#include "traffic/TrackBindings.h"

namespace {

namespace Kinds = Scene::TrackObjectKinds;

String variableText(const Scene::TerrainTrackObject& object, const char* name) {
    return object.findVariable(String(name)).toString();
}

String quoted(const String& text) { return "\"" + text + "\""; }

// Where a cursor binds an object: "boundary WG1 | WGA", "block WG1"; a link
// kept by name while its system is away by its block ("block WG1"); empty
// when it binds nothing.
String cursorPlace(const Scene::TerrainTrackObject& object) {
    // The boundary is tried before the block, so a joint with both is named by its two sides and
    // not by one block alone. The kept name is the last resort, for a cursor that yields neither.
    const TrafficControl::TrackCursor& cursor = object.controlCursor;
    TrafficControl::Boundary boundary;
    if (TrafficControl::boundaryAt(cursor, &boundary)) return "boundary " + TrafficControl::boundaryName(boundary);
    if (cursor.isValid() && cursor.block) return "block " + cursor.block->name;
    if (object.keptLink.isCursor() && !object.keptLink.name.empty()) return "block " + object.keptLink.name;
    return String();
}

// The block the object is bound to (or kept bound to by name); empty without.
String boundBlock(const Scene::TerrainTrackObject& object) {
    // Follows cursorPlace without its boundary step and without the word "block", which the caller
    // puts in its own phrase.
    if (object.controlCursor.isValid() && object.controlCursor.block) return object.controlCursor.block->name;
    return object.keptLink.isCursor() ? object.keptLink.name : String();
}

// The object as the user knows it; empty for an object without a name.
String nameOf(const Scene::TerrainTrackObject& object) {
    // A bound signal's own name wins, and the variable is read only when no signal is bound. The
    // kept link fills in when either of them gave an empty name.
    String signal = object.signal ? object.signal->name : variableText(object, "signal");
    if (signal.empty() && object.keptLink.isSignal()) signal = object.keptLink.name;
    const String code = variableText(object, "code");
    const String place = cursorPlace(object);
    // An empty result makes namedObjectsGoing pass the object over, so a case without a name
    // returns nothing at all and not a phrase with empty quotes.
    switch (object.kind) {
    case Kinds::Signal: return signal.empty() ? String() : "signal " + quoted(signal);
    case Kinds::PointMarker:
    case Kinds::SignalMarker:
    case Kinds::LinkedSignalForward:
    case Kinds::LinkedSignalBackward: return signal.empty() ? String() : "the marker of signal " + quoted(signal);
    case Kinds::BlockJoint: return place.empty() ? String() : "the block joint of " + place;
    case Kinds::AxleCounter: return place.empty() ? String() : "the axle counter of " + place;
    case Kinds::StartPosition: return code.empty() ? String() : "start marker " + quoted(code);
    case Kinds::AutoTrainMarker: return code.empty() ? String() : "AI marker " + quoted(code);
    // A buffer stop is the one kind that gets a name in every case: without a code its position to
    // one decimal stands in.
    case Kinds::BufferStop: {
        if (!code.empty()) return "the buffer stop of start marker " + quoted(code);
        const Vector3D at = object.getWorldPosition();
        return String::format("the buffer stop at %.1f, %.1f", at.x, at.z);
    }
    case Kinds::PlatformStop: {
        const String platform = variableText(object, "platform");
        return platform.empty() ? String() : "the stop marker of platform " + quoted(platform);
    }
    case Kinds::LevelCrossing: {
        const String crossing = object.crossing ? object.crossing->name : variableText(object, "crossing");
        return crossing.empty() ? String() : "level crossing " + quoted(crossing);
    }
    // Kinds without a case of their own land here and are reported only when a block can be named.
    default: {
        // Departure boards and the like are bound to the block of their cursor.
        const String block = boundBlock(object);
        return block.empty() ? String() : "the object bound to block " + block;
    }
    }
}

}  // namespace

// Objects are told apart twice: first by address, so that one object reached by two ways counts
// once, then by wording, so that two objects that read alike share one entry with a count.
NamedObjects namedObjectsGoing(const std::vector<Scene::BaseObject*>& going, bool themselves,
                               const PlaceableObjects& placeable) {
    std::vector<const Scene::TerrainTrackObject*> named;
    std::set<const Scene::BaseObject*> seen;
    auto consider = [&](const Scene::BaseObject* object) {
        const auto* track = dynamic_cast<const Scene::TerrainTrackObject*>(object);
        if (track && seen.insert(track).second) named.push_back(track);
    };
    // The set is filled from all of `going` before the first piece is examined, because
    // pieceLaidOver asks through `goes` whether a piece is going too. Filling it in the loop below
    // would make the result depend on the order of the objects.
    std::set<const Scene::Track*> pieces;
    for (const Scene::BaseObject* object : going)
        if (const auto* carrier = dynamic_cast<const Scene::TerrainObject*>(object))
            pieces.insert(carrier->ownTracks.begin(), carrier->ownTracks.end());
    auto goes = [&](const Scene::Track* t) { return pieces.count(t) != 0; };
    for (const Scene::BaseObject* object : going) {
        if (themselves) consider(object);
        const auto* carrier = dynamic_cast<const Scene::TerrainObject*>(object);
        if (!carrier) continue;
        for (const Scene::Track* piece : carrier->ownTracks) {
            // A piece laid over it from end to end keeps what stands on it.
            if (carrier->world && Scene::pieceLaidOver(*carrier->world, *piece, goes)) continue;
            // An empty handle does no harm: the cast in `consider` turns a null pointer into null,
            // and that is passed over.
            for (const Scene::ObjectHandle& standing : piece->objects) consider(standing.get());
        }
    }
    // Each name once, in the order met, with how many objects bore it and
    // whether they can be placed again.
    struct Counted {
        String name;
        int times;
        bool placeable;
    };
    // A list searched from the front keeps the order in which the names were met; a map would sort
    // them. Three objects worded alike end as one entry with times 3.
    std::vector<Counted> counted;
    for (const Scene::TerrainTrackObject* object : named) {
        const String name = nameOf(*object);
        if (name.empty()) continue;
        auto same = std::find_if(counted.begin(), counted.end(), [&](const Counted& c) { return c.name == name; });
        if (same == counted.end())
            counted.push_back({name, 1, placeable.offers(object->kind, object->meshKey())});
        else
            ++same->times;
    }
    NamedObjects result;
    // An entry met once stands bare, one met twice gets " (twice)" and one met three times gets "
    // (3 times)".
    auto add = [](String& list, const Counted& entry) {
        if (!list.empty()) list += ", ";
        list += entry.name;
        if (entry.times == 2) list += " (twice)";
        if (entry.times > 2) list += String::format(" (%d times)", entry.times);
    };
    // Both counts are of distinct wordings, not of objects. A placeable signal met twice and one
    // block joint that cannot be placed give count 2 and lostCount 1; what is in `lost` is also in
    // `names`.
    for (const Counted& entry : counted) {
        add(result.names, entry);
        ++result.count;
        if (entry.placeable) continue;
        add(result.lost, entry);
        ++result.lostCount;
    }
    return result;
}

// An entry comes into being with the first link found, so a junction that no object follows is
// absent from the map, not present with zero.
JunctionLinks junctionLinks(const Scene::World& world) {
    JunctionLinks links;
    for (const Scene::TerrainTile* tile : world.tiles)
        for (const Scene::TerrainObject* object : tile->objects)
            if (object->hasJunctionLink()) ++links[linkedJunctionName(*object)];
    return links;
}

String junctionLinksGone(const JunctionLinks& before, const Scene::World& world) {
    const JunctionLinks now = junctionLinks(world);
    String names;
    for (const auto& entry : before) {
        auto still = now.find(entry.first);
        // Counts are compared, not mere presence: 2 links before and 1 now is reported, 2 before
        // and 2 or 3 now is not. A junction that has links only now is never looked at, since the
        // loop runs over `before`.
        if (still != now.end() && still->second >= entry.second) continue;
        if (!names.empty()) names += ", ";
        names += "the switch link to junction " + entry.first;
    }
    return names;
}

void reportObjectsGone(Editor* editor, const char* by, const NamedObjects& named, const String& links,
                       const String& line) {
    if (!editor) return;
    // With nothing lost, the news of the line is shown by itself, without the "took with it" lead.
    if (named.names.empty() && links.empty()) {
        if (!line.empty()) editor->showMessage(line);
        return;
    }
    String text = String(by) + " took with it: " + named.names + (named.names.empty() || links.empty() ? "" : ", ") +
                  links + ".";
    // The advice turns on how many names can be placed again. With count 3 and lostCount 2 one is
    // left, so `place` and `one` both hold and the text speaks of "the other".
    const bool place = named.count > named.lostCount;
    const bool one = named.count - named.lostCount == 1;
    // The order of the branches matters. The case with both objects and links comes first because
    // its advice covers both, and the single object beside lost ones comes before the plain single
    // one, where "it" would be unclear.
    if (place && !links.empty())
        text += String(" Place the ") + (named.lostCount ? "other " : "") + (one ? "object" : "objects") +
                " again with Objects > Add object, lay a piece at the switch again, and bind them with Edit "
                "object.";
    else if (place && named.lostCount && one)
        text += " Place the other again with Objects > Add object and bind it with Edit object.";
    else if (place && one)
        text += " Place it again with Objects > Add object and bind it with Edit object.";
    else if (place)
        text += String(" Place ") + (named.lostCount ? "the others" : "them") +
                " again with Objects > Add object and bind them with Edit object.";
    else if (!links.empty())
        text += " Lay a piece at the switch again and bind it to its junction with Edit object.";
    // When every name is lost, the list is not repeated, as it would equal the names already
    // given; otherwise `lost` says which ones are meant.
    if (named.lostCount) {
        const String they = named.lostCount == 1 ? "it cannot" : "they cannot";
        text += named.lostCount == named.count
                    ? " Objects > Add object offers no such object: " + they + " be put back."
                    : " Objects > Add object offers no such object for " + named.lost + ": " + they + " be put back.";
    }
    editor->showMessage(line.empty() ? text : text + " " + line);
}
