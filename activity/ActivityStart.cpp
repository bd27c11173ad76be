// How the main menu reads activity headers and starts the activity mode, and
// what the mode says at its start about a map that lacks line-side objects
// its traffic control needs (posts, block joints and axle counters, and the
// AI markers where its automatic runs take over their trains).
#include "activity/Activity.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "foundation/Clock.h"
#include "game/Game.h"
#include "scene/World.h"
#include "track/LineCuts.h"
#include "traffic/RunMarkers.h"
#include "traffic/TrackBindings.h"

namespace {

// "WGAW" or "the signals WGAW, X1E": the names after the word for one or many.
String listed(const std::vector<String>& names, const char* one, const char* many) {
    String text = names.size() == 1 ? String(one) : String(many);
    for (size_t i = 0; i < names.size(); ++i) text += (i ? ", " : " ") + names[i];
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
    if (missing.empty() && markers.empty()) {
        if (!cut.empty()) showMessage(cut);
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
    showMessage(cut.empty() ? text : text + " " + cut);
}
