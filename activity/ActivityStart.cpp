// How the main menu reads activity headers and starts the activity mode, and
// what the mode says at its start about a map that lacks line-side objects
// its traffic control needs (posts, block joints and axle counters, and the
// AI markers where its automatic runs take over their trains), where its
// line is cut, which runs cannot be driven over it, and which runs route
// setting may send into a platform whose way ends short of its stop.
#include "activity/Activity.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "foundation/Clock.h"
#include "foundation/InWords.h"
#include "game/Game.h"
#include "scene/World.h"
#include "track/LineCuts.h"
#include "traffic/RunMarkers.h"
#include "traffic/RunWays.h"
#include "traffic/TrackBindings.h"

namespace {

// "WGAW" or "the signals WGAW, X1E": the names after the word for one or many.
String listed(const std::vector<String>& names, const char* one, const char* many) {
    String text = names.size() == 1 ? String(one) : String(many);
    for (size_t i = 0; i < names.size(); ++i) text += (i ? ", " : " ") + names[i];
    return text;
}

// How the start says where a way ends.
const char* endSaid(TrafficControl::WayEnd ending) {
    switch (ending) {
        case TrafficControl::WayEnd::Cut: return "where the line is cut";
        case TrafficControl::WayEnd::BufferStop: return "where the track ends at a buffer stop";
        case TrafficControl::WayEnd::TrackEnd: break;
    }
    return "where the track ends";
}

// Appends the name unless the list holds it.
void addOnce(std::vector<String>& names, const String& name) {
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
}

// "Runs 1012AE and 1052AE cannot be driven from WG1 to MK1 over this map:
// ..." for each way. The ways whose units run on to one end are said
// together ("from WG1 or WG2"): the unit of the run that leaves first runs
// there, those of the others stand behind it. "" when every run can be
// driven.
String undrivableRunsSaid(const std::vector<TrafficControl::UndrivableWay>& ways) {
    using TrafficControl::UndrivableWay;
    std::vector<bool> said(ways.size(), false);
    String text;
    for (size_t i = 0; i < ways.size(); ++i) {
        if (said[i]) continue;
        UndrivableWay way = ways[i];
        std::vector<String> from = {way.from}, to = {way.to};
        for (size_t j = i + 1; j < ways.size() && way.leaves; ++j) {
            const UndrivableWay& other = ways[j];
            if (said[j] || !other.leaves || other.into != way.into || other.ending != way.ending ||
                (other.end - way.end).length() > 0.05f || (!way.into.empty() && other.to != way.to))
                continue;
            said[j] = true;
            addOnce(from, other.from);
            addOnce(to, other.to);
            for (const String& run : other.runs) addOnce(way.runs, run);
            if (other.firstTime < way.firstTime) way.first = other.first, way.firstTime = other.firstTime;
        }
        const bool one = way.runs.size() == 1;
        const String runs = String(one ? "Run " : "Runs ") + inWords(way.runs);
        const String ends = String::format(" ends at %.1f, %.1f, ", way.end.x, way.end.z) + endSaid(way.ending) + "; ";
        String sentence;
        if (!way.into.empty()) {
            // Route setting chooses the platform: any unit may be the first sent there.
            sentence = runs + " may be sent from " + inWords(from, " or ") + " into " + way.into +
                       " by route setting on " + (one ? "its" : "their") + " way to " + way.to + ": " +
                       (one ? "its" : "their") + " way into " + way.into + ends +
                       (one ? "sent there, its unit will run there and stand."
                            : "the first unit sent there will run there and stand.");
        } else {
            sentence = runs + " cannot be driven from " + inWords(from, " or ") + " to " + inWords(to, " or ") +
                       " over this map: " + (one ? "its" : "their") + " way" + ends +
                       (one ? String("its unit") : "the unit of " + way.first);
            if (way.leaves)
                sentence += " will run there and stand";
            else
                sentence += " will stand at " + way.from + ", where its protection reads no signal ahead";
            sentence += one ? "." : ", and the units of the others will stand behind it.";
        }
        text += (text.empty() ? "" : " ") + sentence;
    }
    return text;
}

Game::ActivityHeader readHeaderOfActivity(FileStream* stream) {
    ::ActivityHeader read = Activity::readHeader(stream);
    Game::ActivityHeader header;
    header.mapPack = read.mappack;
    header.mapFile = read.mapfile;
    header.name = read.name;
    header.valid = read.valid != 0;
    return header;
}

GameType* newActivity(Game* game, const ActivityListEntry& activity, uint8_t aiMode) {
    if (activity.key != 0) return new Activity(game, activity.key, activity.mapPack, activity.mapFile, aiMode);
    return new Activity(game, activity.pack, activity.file, activity.mapPack, activity.mapFile, aiMode);
}

}  // namespace

Game::ActivityHeader (*Game::readActivityHeader)(FileStream*) = readHeaderOfActivity;
GameType* (*Game::makeActivity)(Game*, const ActivityListEntry&, uint8_t) = newActivity;

void Activity::showMessage(const String& text) {
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
    message = text;
    messageUntil = getTime() + MessageSeconds;
}

void Activity::reportMissingOnTrack() {
    Scene::World* world = getWorld();
    if (!world) return;
    const TrafficControl::MissingOnTrack missing = controls.empty() || !controls.front()
                                                       ? TrafficControl::MissingOnTrack()
                                                       : TrafficControl::missingOnTrack(*controls.front(), *world);
    // The AI markers where automatic runs take over their train: one the map
    // lacks drops each run due there.
    std::vector<String> markers;
    for (const Control* system : controls) {
        if (!system) continue;
        for (const String& marker : TrafficControl::runMarkers(*system))
            if (!aiMarkers.count(marker) && std::find(markers.begin(), markers.end(), marker) == markers.end())
                markers.push_back(marker);
    }
    std::sort(markers.begin(), markers.end());
    const String cut = Scene::cutsSaidAtStart(*world);
    std::vector<TrafficControl::UndrivableWay> undrivable;
    for (const Control* system : controls)
        if (system)
            for (TrafficControl::UndrivableWay& way : TrafficControl::undrivableWays(*system, *world))
                undrivable.push_back(way);
    const String runs = undrivableRunsSaid(undrivable);
    // Where the line is cut, then the runs that cannot be driven.
    const String line = runs.empty() ? cut : cut.empty() ? runs : cut + " " + runs;
    if (missing.empty() && markers.empty()) {
        if (!line.empty()) showMessage(line);
        return;
    }
    std::vector<String> parts;
    if (!missing.signals.empty())
        parts.push_back("no post for " + listed(missing.signals, "signal", "the signals") +
                        " (the line shows no such signal)");
    if (!missing.boundaries.empty())
        parts.push_back("no block joint or axle counter at " +
                        listed(missing.boundaries, "the boundary", "the boundaries") +
                        " (trains are not counted into the next block there, and the line may stand)");
    if (!markers.empty())
        parts.push_back(listed(markers, "no AI marker", "no AI markers") +
                        " (an automatic run due to take over its train there is dropped, and the train stays where "
                        "it stands)");
    String text = "The map lacks line-side objects its traffic control needs:";
    for (size_t i = 0; i < parts.size(); ++i) text += " " + parts[i] + (i + 1 < parts.size() ? ";" : ".");
    if (!missing.empty())
        text += " Put them back in the route editor with Objects > Add object and bind them with Edit object.";
    if (!markers.empty())
        text += String(" An AI marker is put back with Objects > Add object where a catalogue offers one, its "
                       "code variable set to the marker's name.");
    showMessage(line.empty() ? text : text + " " + line);
}
