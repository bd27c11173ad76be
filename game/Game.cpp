#include "game/Game.h"

Game::Game() {}

Game::~Game() {}
