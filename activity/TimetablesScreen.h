#pragma once
// The public timetable sheets of one traffic-control system, shown one at a
// time in the middle of the window with buttons to scroll the columns, to
// change the sheet and to close the screen.
#include <cstdint>
#include <vector>

#include "foundation/ScreenPoint.h"
#include "foundation/String.h"

class Activity;
class Control;
class TimetableSheet;
class XMLNode;

namespace Render {
class RenderEngine;
}

class TimetablesScreen {
public:
    Activity* activity;             // the owning mode; told to hide the screen
    Render::RenderEngine* engine;   // not owned
    String title;                   // the tool-dock label
    std::vector<TimetableSheet*> sheets;  // owned, in document order
    uint32_t current = 0;           // the sheet shown

    TimetablesScreen(Activity* activity, Render::RenderEngine* engine, const XMLNode* timetables, Control* control);
    ~TimetablesScreen();
    TimetablesScreen(const TimetablesScreen&) = delete;
    TimetablesScreen& operator=(const TimetablesScreen&) = delete;

    void update(float dt) {}
    void draw();
    // Takes every press on the table (not on the notes below it).
    bool onMouseDown(const ScreenPoint& pos, uint16_t button, bool shift, bool ctrl, uint8_t extra);
    bool onMouseMove(const ScreenPoint& pos, const ScreenPoint& delta, uint16_t buttons, bool shift, bool ctrl,
                     uint8_t extra) {
        return false;
    }

    TimetableSheet* currentSheet() const { return current < sheets.size() ? sheets[current] : nullptr; }
    // Service columns that fit the window's width.
    uint32_t capacity() const;

private:
    struct Frame {
        float L, R, T, h;
    };
    Frame frameOf(const TimetableSheet& sheet) const;
    void hide();
};
