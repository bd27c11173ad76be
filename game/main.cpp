// The program entry: the engine (which is the window) with the game as its
// only child, then the main loop. An integer thrown by the engine's set-up is
// the exit code; the engine and the game are then left as they are.
#include "game/Game.h"
#include "render/DXRenderEngine.h"
#include "render/RenderSettings.h"

int main(int argc, char** argv) {
    RenderSettings settings;
    settings.load();
    try {
        Render::DXRenderEngine* engine = new Render::DXRenderEngine(nullptr, 1, &settings);
        Game* game = new Game();
        engine->addChild(game);
        int code = engine->run();
        delete engine;
        delete game;
        return code;
    } catch (int code) {
        return code;
    }
}
