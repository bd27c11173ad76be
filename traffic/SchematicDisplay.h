#pragma once
// The signalman's panel: a window rectangle showing the schematic of one
// traffic-control system, with hover information, a clock and a one-line
// command field. Drawn with the engine's 2D calls over the 3D view.
#include <cstdint>
#include <set>
#include "foundation/Color32.h"
#include "foundation/ScreenPoint.h"
#include "foundation/String.h"
#include "foundation/Vector2D.h"
#include "traffic/TrackCursor.h"

class Control;
class XMLNode;

namespace Render {
class RenderEngine;
}

namespace TrafficControl {

class Block;
class BlockElement;
class Junction;
class JunctionGroup;
class Signal;

class Display {
public:
    enum Tool : int32_t {
        ToolNone = 0,
        ToolSetRoute = 1,
        ToolCancelRoute = 2,
        ToolTrackCursor = 16,
        ToolJunction = 17,
        ToolSignal = 18,
        ToolCommand = 32,
    };

    TrackCursor cursor;                  // committed cursor of the track-cursor tool
    Junction* selectedJunction = nullptr;
    uint8_t previewPosition = 0;         // position the picked junction is drawn in
    Signal* selectedSignal = nullptr;
    Control* control;
    Render::RenderEngine* engine;
    int32_t tool = ToolNone;
    Vector2D topLeft, bottomRight;       // panel rectangle, window pixels
    Vector2D pan;                        // schematic origin relative to topLeft
    int16_t grid[2] = {0, 0};            // pixels per grid unit along x and y
    uint32_t styleFlags = 0;             // bit 0 buffer stops, bit 1 all signals
    Color32 background, gridColor, blockColor, switchColor, lockedColor, fullColor, startColor, highlightColor;
    float blockWidth = 0.0f, lockedWidth = 0.0f, fullWidth = 0.0f;
    Color32 lineColors[3];
    float lineWidth = 0.0f;
    uint8_t commandActive = 0;
    String command;
    BlockElement* hoveredElement = nullptr;
    Signal* hoveredSignal = nullptr;
    JunctionGroup* highlightGroup = nullptr; // set by the signalling editor
    Vector2D mouse;
    TrackCursor hoverCursor;
    uint8_t cursorReversed = 0;
    uint8_t candidateIndex = 0;          // which of several close cursor positions, 0..9
    Block* pendingBlock = nullptr;       // first block of the route tool
    // Left clicks that picked something with the track-cursor, junction or
    // signal tool (a track position, a junction, a signal), so that an owner
    // can tell a pick from a click that found nothing there.
    uint32_t picks = 0;
    // Left clicks in the panel outside the command box, whatever they found.
    uint32_t clicks = 0;
    // Right clicks without moving that turned round what the next left click
    // picks: the track cursor's orientation, the junction's drawn position.
    uint32_t flips = 0;
    // Program clock for blinking and the caret; tests replace it.
    double (*clockSource)() = nullptr;
    // A drag with the right button stops where the line would leave the
    // panel (the signalman's panel of Explore and activities); off, the
    // schematic pans freely into blank space (the signalling editor).
    uint8_t keepsLineInView = 0;
    // Pixels of the line that such a drag keeps in the panel, along each
    // axis; a line smaller than that stays wholly in view.
    static constexpr float LineInView = 100.0f;

    // style: the "skindefault" element of the style file, or null. Problems
    // in it are printed and leave the fields concerned as they were.
    Display(Control* control, Render::RenderEngine* engine, Vector2D topLeft, Vector2D bottomRight,
            const XMLNode* style);
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;
    ~Display() = default;

    void render(uint32_t speedFactor);
    void update(float dt) {}
    // Lays the panel along the bottom of the window at its current size:
    // `height` pixels tall (the whole window when that is lower) and as wide
    // as the window. The modes call it every frame, so that the panel
    // follows a resized window.
    void alignToWindowBottom(float height);
    String clockText(uint32_t speedFactor) const;
    // Background and grid lines (signalling editor).
    void drawGrid();
    // Blocks with an element whose middle lies in the rectangle.
    std::set<Block*> blocksInRect(ScreenPoint a, ScreenPoint b) const;

    // Input; mouse handlers return whether the position lies in the panel.
    // A move out of the panel ends its hover box and hover cursor.
    void setTool(int tool);
    bool onMouseDown(ScreenPoint position, uint16_t button, bool shift, bool ctrl);
    bool onMouseUp(ScreenPoint position, ScreenPoint drag, uint16_t button, bool shift, bool ctrl);
    bool onMouseMove(ScreenPoint position, ScreenPoint delta, uint16_t buttonMask, bool shift, bool ctrl);
    void onChar(char c);
    // Moves `pan` as little as needed to keep the line in view (see
    // keepsLineInView); a system without blocks keeps it.
    void keepLineInView();

    // Hit tests: blocks in name order, elements in index order, first hit.
    Signal* signalAt(ScreenPoint p) const;
    BlockElement* elementAt(ScreenPoint p) const;
    // side: 1 for the start half, -1 for the end half.
    BlockElement* elementSideAt(ScreenPoint p, int8_t* side) const;
    // The track position within 10 px of p chosen by candidateIndex (which
    // is reset to 0 when it points past the positions found); empty when none.
    TrackCursor placeCursorAt(ScreenPoint p);

    // Screen point of a packed grid point (16-bit products, wrapping).
    Vector2D toScreen(int32_t point) const;
    bool contains(ScreenPoint p) const;

    // Steps of render.
    void drawSystem();
    void drawSignal(Signal* signal);
    void drawTrackCursor(const TrackCursor& c);
    void drawTexts(uint32_t speedFactor);

private:
    void readStyle(const XMLNode* style);
    double now() const;
    bool blinkOn() const;
    void drawElement(Block* block, BlockElement* element);
    void drawBlockLabels(Block* block);
    void drawGroups();
    void line(Vector2D a, Vector2D b, Color32 colour, float width);
    void rect(Vector2D a, Vector2D b, Color32 fill, Color32 border);
    void text(Vector2D a, Vector2D b, const String& text, unsigned height, Color32 colour);
};

} // namespace TrafficControl
