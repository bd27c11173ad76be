// How the main menu reads activity headers and starts the activity mode.
#include "activity/Activity.h"
#include "game/Game.h"

namespace {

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
