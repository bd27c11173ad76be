// How the main menu starts the route editor.
#include "editor/Editor.h"
#include "game/Game.h"

namespace {

GameType* newEditor(Game* game, const MapListEntry& map) { return new Editor(game, map.pack, map.file); }

}  // namespace

GameType* (*Game::makeEditor)(Game*, const MapListEntry&) = newEditor;
