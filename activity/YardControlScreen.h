#pragma once
// The yard master's board of one traffic-control yard: the yard's tracks
// with the vehicles standing on them and the free length at their ends, the
// departures and arrivals tables with their modes, and an entry form with
// which the player plans a departure onto vehicles of a track or announces an
// arriving train at a free track end. The yard does the planning; the board
// only collects the input. Centred on the window, or on the room above the
// signalman's panel when it fits there; every layout position is an offset
// from the board's top-left corner.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/ScreenPoint.h"
#include "foundation/String.h"
#include "foundation/Vector2D.h"

class Activity;
class XMLNode;

namespace Render {
class RenderEngine;
class Texture;
}  // namespace Render

namespace TrafficControl {
class Yard;
struct YardDeparture;
struct YardTrack;
}  // namespace TrafficControl

// One track of the drawing.
struct BoardTrack {
    Vector2D position;   // start, whole pixels from the board's top-left corner
    float length = 0.0f; // drawn length in pixels
    int8_t direction = 1; // 1 drawn towards the right, -1 towards the left
    TrafficControl::YardTrack* track = nullptr;  // not owned
};

class YardControlScreen {
public:
    // entrySlot values naming the track ends.
    static constexpr uint8_t BACK_END = 254;
    static constexpr uint8_t FRONT_END = 255;
    // stopCode values of the letters.
    static constexpr uint8_t STOP_S = 254;
    static constexpr uint8_t STOP_C = 255;

    Activity* activity;                 // told to hide the board
    TrafficControl::Yard* yard;         // not owned
    Render::RenderEngine* engine;       // not owned
    Render::Texture* background = nullptr;  // the engine's texture cache owns it
    Vector2D size;
    String label;                       // the tool-dock label; empty
    std::vector<BoardTrack> tracks;
    TrafficControl::YardTrack* selectedTrack = nullptr;  // the track of the entry; null when none
    Vector2D departuresArea[2];         // min, max
    Vector2D arrivalsArea[2];
    uint8_t firstSlot = 0;
    uint8_t entrySlot = 0;              // slot of a slot entry; BACK_END / FRONT_END for an end entry
    int8_t side = 1;
    uint8_t lastSlot = 0;
    uint8_t focus = 0;                  // 0 train number, 1 car count, 2 stop code
    String trainNumber;
    uint8_t carCount = 0;               // 0..89; 0 none
    uint8_t stopCode = 0;               // 0 none, 1..89, STOP_S, STOP_C
    // The board's message line: what the last Enter or key lacked, or the
    // move of a departure planned elsewhere. Shown by the entry form (under
    // it, or above its track's row where a table's title line lies under
    // it), and where the form stood once Enter closed it, until the next key
    // or click; empty when nothing.
    String hint;
    // The first entry shown by the departures and the arrivals table.
    size_t tableScroll[2] = {0, 0};
    // Pixels at the window's bottom that the signalman's panel covers; the
    // mode sets it. The board stands above them when it fits there.
    float coveredBottom = 0.0f;

    // Program clock for the blinking cursor; tests replace it.
    double (*clockSource)() = nullptr;

    // Reads the layout from the yard file named by the "yard" element; a yard
    // file that is not well-formed raises the XML reader's XMLError.
    YardControlScreen(Activity* activity, Render::RenderEngine* engine, const XMLNode* yardElement,
                      TrafficControl::Yard* yard);
    YardControlScreen(const YardControlScreen&) = delete;
    YardControlScreen& operator=(const YardControlScreen&) = delete;

    void update(float dt) {}
    void drawOverlay();
    // Any button alike; true for every press inside the board.
    bool onMouseDown(const ScreenPoint& pointer, uint16_t button, bool shift, bool ctrl, uint8_t extra);
    // True while the pointer is over the board.
    bool onMouseMove(const ScreenPoint& pointer, const ScreenPoint& movement, uint16_t buttons, bool shift, bool ctrl,
                     uint8_t extra);
    // Typed text for the entry form (Enter 13, Tab 9, Backspace 8, Escape 27).
    void onChar(int character);

    // The board rectangle on the current window.
    float left() const;
    float top() const;
    float right() const;
    float bottom() const;
    bool contains(const ScreenPoint& pointer) const;
    bool hasEntry() const { return selectedTrack != nullptr; }
    bool endEntry() const { return entrySlot >= BACK_END; }
    // Whether the blinking cursor shows now.
    bool cursorOn() const;

    // One box of a track's row, in screen pixels, in the order of the row.
    // Run: the planned places of an arriving train that no vehicle filled
    // yet, as one box with their count; Rest: the places that the drawn track
    // has no room for, as one box with their count.
    struct RowBox {
        enum Kind { FrontEnd, Label, Slot, Run, Rest, BackEnd } kind;
        float x0, x1;      // left and right edge
        size_t slot;       // Label, Slot: the slot's index; Run, Rest: the first slot's
        size_t count = 1;  // Run, Rest: the slots the box stands for
    };
    // The boxes of a track's row, walked from its start: the front end box,
    // the slots with their gaps and train-number labels, and the back end
    // box at the far end of the drawn track (held on the board). A row too
    // long for the drawn track draws its runs of planned places as Run boxes,
    // and when it is still too long, ends in a Rest box before the back end
    // box. Y of the row is top() + position.y.
    std::vector<RowBox> rowOf(const BoardTrack& board) const;

    // A table as drawn: its corners, and which entries its rows show. Rows
    // are only drawn where they lie wholly inside the table's area; when
    // the list is longer, the title line shows which rows are in view with
    // arrows that scroll.
    struct TableView {
        float TL, TT, TR, w;
        size_t count;   // entries in the list
        size_t lines;   // rows that fit
        size_t first;   // the first entry shown
        float rowOffset;  // offset of row 0 below TT
        bool scrolls() const { return count > lines && lines > 0; }
        size_t shown() const { return count - first < lines ? count - first : lines; }
    };
    TableView tableOf(bool departures) const;

private:
    // Where the message line goes, from the board's top-left corner: x its
    // left edge, y the middle of the row of the first entry form drawn (a
    // track drawn twice shows the form twice). Kept when the form closes.
    Vector2D hintAt;
    bool hintPlaced = false;
    void drawTrack(const BoardTrack& board);
    void drawSlotForm(float x0, float slotRight, float Y);
    void drawEndForm(float x0, float x1, float Y, bool front);
    void drawTable(bool departures);
    void drawHint();
    // The message line broken into lines of at most `most` pixels.
    std::vector<String> hintLines(float most) const;
    // Places the message line by the entry's car, where its form stands.
    void placeHintAtEntry();
    // A press on a track element; false when the pointer misses them all.
    bool pressTrack(const BoardTrack& board, float px, float py);
    void stepMode(uint8_t& mode, int step);
    void scrollTable(bool departures, int step);
    // False when the field is full: the digit is refused.
    bool typeDigit(uint8_t& value, int digit, bool code);
    void enter();
    // Plans the departure onto the marked cars and says on the message line
    // what that does.
    void planDeparture(const TrafficControl::YardDeparture& departure, const std::vector<int16_t>& cars);
};
