#pragma once
// The player's duty card: a 256 x 512 panel that slides in from the right
// edge of the window while the pointer is near that edge. It lists the duties
// of the activity's "playerduty" element and highlights one of them on a click.
#include <cstdint>
#include <vector>

#include "foundation/ScreenPoint.h"
#include "foundation/String.h"

class XMLNode;

namespace Render {
class RenderEngine;
class Texture;
}  // namespace Render

// One duty of the card, read from a "duty" element.
struct DutyEntry {
    String startpos, starttime, endpos, endtime;
    String lines[5];       // "line1" .. "line5"
    String splitLeft[2];   // "split1l", "split2l"
    String splitRight[2];  // "split1r", "split2r"
    // Pixels the duty takes on the card: 36 for the header, 16 for every text
    // line that is drawn (a non-empty line, a split pair with a non-empty left
    // half). The drawing, the fit test, the highlight and the hit test all use it.
    uint32_t height = 36;

    DutyEntry() = default;
    explicit DutyEntry(const XMLNode* duty);
};

class PlayerDutyScreen {
public:
    static constexpr uint32_t NONE = 0xFFFF;  // no duty highlighted
    static constexpr float WIDTH = 256.0f;
    static constexpr float HEIGHT = 512.0f;
    static constexpr float LIST_TOP = 42.0f;
    static constexpr float LIST_BOTTOM = 511.0f;  // a duty reaching below is not listed

    Render::RenderEngine* engine;  // not owned
    Render::Texture* background;   // owned by the engine's texture cache
    uint8_t open = 0;              // the pointer is over the hot area
    uint32_t selected = NONE;
    float slide = 0.0f;            // 0 hidden .. 1 fully in
    String title;
    String period;                 // "starttime - endtime"
    std::vector<DutyEntry> duties; // in document order

    PlayerDutyScreen(Render::RenderEngine* engine, const XMLNode* playerduty);

    void update(float dt);
    void draw();
    // Sets open from the pointer position and returns it.
    bool onMouseMove(const ScreenPoint& pos, const ScreenPoint& delta, uint16_t buttons, bool shift, bool ctrl,
                     uint8_t extra);
    // Toggles the highlight of the duty under the pointer; never takes the press.
    bool onMouseDown(const ScreenPoint& pos, uint16_t button, bool shift, bool ctrl, uint8_t extra);

    // The panel's left edge for the current slide.
    float left() const;
    // Whether the point lies in the area that opens the panel: the panel's
    // width while it is more than 5% in, else the rightmost 10 pixels; y up to 512.
    bool inHotArea(const ScreenPoint& pos) const;
    // Index of the duty whose row holds y (both row edges included); NONE when none.
    uint32_t dutyAt(int y) const;

private:
    float screenWidth() const;
};
