#pragma once
// The game object: the engine's only window child. It receives the frame and
// input calls of the window; the modes, the world and the menus hang here.
#include "render/RenderWindowChild.h"

class Game : public Render::RenderWindowChild {
public:
    Game();
    ~Game() override;
};
