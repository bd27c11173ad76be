/*
 * Breaks a message at blanks into lines and draws them as a strip that grows upward from its
 * bottom edge. Wrapping comes first because the number of lines fixes the top, and the rectangle
 * is drawn before the text that lies on it.
 */
#include "game/MessageStrip.h"

#include "foundation/Color32.h"
#include "foundation/Vector2D.h"
#include "render/RenderEngine.h"

std::vector<String> wrapText(Render::RenderEngine& engine, const String& text, float width, unsigned height) {
    std::vector<String> lines;
    String line;
    for (const String& word : text.split(' ')) {
        if (word.empty()) continue;
        const String longer = line.empty() ? word : line + " " + word;
        // A line without words yet takes the word whatever its width, so no empty line is pushed
        // before an overlong word.
        if (!line.empty() && engine.textWidth(longer, height) > width) {
            lines.push_back(line);
            line = word;
        } else {
            line = longer;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

void drawMessageStrip(Render::RenderEngine& engine, const String& text, float bottom) {
    const float w = engine.settings.width;
    const std::vector<String> lines = wrapText(engine, text, w - 8, 14);
    // With bottom at 600, three lines put the top at 540.
    const float top = bottom - 20 * float(lines.size());
    engine.drawRect(Vector2D(0, top), Vector2D(w, bottom), Color32(0xC0600000u), Color32(0u), nullptr, Vector2D(0, 0),
                    Vector2D(1, 1));
    for (size_t i = 0; i < lines.size(); ++i) {
        const float y = top + 20 * float(i);
        engine.drawText(Vector2D(4, y + 3), Vector2D(w, y + 20), lines[i], 14, Color32(0xFFFFFFFFu), -1);
    }
}
