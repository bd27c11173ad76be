#pragma once
// The line on which a mode tells the user why something was not done or what
// went wrong: white text on a dark red strip over the bottom of the window,
// cut at blanks into lines as wide as the window.
#include <vector>

#include "foundation/String.h"

namespace Render {
class RenderEngine;
}

// The text cut at blanks into lines no wider than `width` at the height; a
// word wider than that stands on a line of its own. One line when the
// engine cannot measure text.
std::vector<String> wrapText(Render::RenderEngine& engine, const String& text, float width, unsigned height);

// The strip with the text, its last line ending at `bottom`; a text too long
// for one line goes on over the lines above.
void drawMessageStrip(Render::RenderEngine& engine, const String& text, float bottom);
