/*
 * Shows one timetable sheet at a time as a box in the middle of the window and handles the symbols
 * in its title bar. draw() and onMouseDown() both take the box from frameOf(), but each spells out
 * the symbols' offsets itself, so moving a symbol means changing both. The scroll position lives
 * in the sheet, so each keeps its own when another becomes current. Closing goes through the
 * activity.
 */
#include "activity/TimetablesScreen.h"

#include <algorithm>

#include "activity/Activity.h"
#include "activity/TimetableSheet.h"
#include "foundation/Color32.h"
#include "foundation/Vector2D.h"
#include "foundation/XMLNode.h"
#include "render/RenderEngine.h"

namespace {

const uint32_t INK = 0xFFD8DDDD;
const uint32_t BLACK = 0xFF000000;
// The lines of the table and of the notes hold text 14 pixels high whole:
// at a smaller pitch each line ran into the next and the sheet's bottom
// edge cut through the last.
const float Pitch = 16.0f;
// The first station line, below the title bar and the strip of run labels.
const float FirstLine = 20.0f + Pitch;

// The height, at most `height`, at which the text fits `width` pixels: a run
// number of two digits ("105-11") is drawn smaller rather than cut off.
unsigned fittedHeight(Render::RenderEngine& e, const String& text, float width, unsigned height) {
    while (height > 8 && e.textWidth(text, height) > width) --height;
    // The text may still be too wide, because shrinking stops at 8 pixels.
    return height;
}

}  // namespace

TimetablesScreen::TimetablesScreen(Activity* activity, Render::RenderEngine* engine, const XMLNode* timetables,
                                   Control* control)
    : activity(activity), engine(engine) {
    // Without the element there are no sheets and the title stays empty.
    if (!timetables) return;
    title = timetables->getAttribute("title");
    for (const XMLNode* timetable : timetables->getChildren("timetable", "*", true))
        sheets.push_back(new TimetableSheet(timetable, control));
}

TimetablesScreen::~TimetablesScreen() {
    // The sheets were allocated in the constructor and belong to this screen.
    for (TimetableSheet* sheet : sheets) delete sheet;
}

uint32_t TimetablesScreen::capacity() const {
    const int W = engine ? int(engine->settings.width) : 0;
    // Half the window less 60 pixels for the station names, in columns of 40: a width of 1024
    // gives 452 / 40 = 11. The signed type lets a narrow window yield zero or less, which becomes
    // 0, not a huge count.
    const int n = (W / 2 - 60) / 40;
    return n > 0 ? uint32_t(n) : 0u;
}

TimetablesScreen::Frame TimetablesScreen::frameOf(const TimetableSheet& sheet) const {
    const float W = engine ? float(engine->settings.width) : 0.0f;
    const float H = engine ? float(engine->settings.height) : 0.0f;
    Frame f;
    // The notes are left out of the height, so the table does not shift when scrolling changes
    // their number. Five listed stations give 36 + 80 = 116, and in a window 768 high the top is
    // at 326.
    f.h = FirstLine + Pitch * float(sheet.listedCount());
    f.L = W / 4;
    f.R = 3 * W / 4;
    f.T = H / 2 - f.h / 2;
    return f;
}

void TimetablesScreen::hide() {
    if (activity) activity->hideTimetables();
}

void TimetablesScreen::draw() {
    TimetableSheet* sheet = currentSheet();
    if (!sheet || !engine) return;
    Render::RenderEngine& e = *engine;
    const Frame f = frameOf(*sheet);
    const float L = f.L, R = f.R, T = f.T, h = f.h;
    const Color32 ink(INK), none(0);
    const Vector2D uv0(0, 0), uv1(1, 1);
    auto rect = [&](float x0, float y0, float x1, float y1, uint32_t fill, uint32_t border) {
        e.drawRect(Vector2D(x0, y0), Vector2D(x1, y1), Color32(fill), Color32(border), nullptr, uv0, uv1);
    };
    auto text = [&](float x0, float y0, float x1, float y1, const String& s, unsigned height, int8_t align = -1) {
        e.drawText(Vector2D(x0, y0), Vector2D(x1, y1), s, height, ink, align);
    };

    // The columns shown; none once the first column lies past the last service.
    const size_t total = sheet->services.size();
    // firstService may equal the number of services; the bound keeps the unsigned subtraction on
    // the next line from wrapping.
    const size_t first = std::min<size_t>(sheet->firstService, total);
    const size_t shown = std::min<size_t>(capacity(), total - first);
    size_t noted = 0;
    for (size_t k = 0; k < shown; ++k)
        if (!sheet->services[first + k].note.empty()) ++noted;
    // The two extra lines are the row of markers under the columns and the "Notes" heading: two
    // notes take 4 * 16 = 64 pixels.
    const float notesHeight = noted ? Pitch * float(2 + noted) : 0.0f;
    const float bottom = T + h + notesHeight;
    // Must match the 60 and 40 used in capacity(), or the last column would leave the box.
    auto column = [&](size_t k) { return L + 60 + 40 * float(k); };

    rect(L, T, R, bottom, 0xDD40484F, BLACK);
    rect(L, T, R, T + 20, 0x22FFFFFF, BLACK);
    text(L + 100, T + 2, R, T + 18, sheet->title, 16);

    // Left and right triangles scroll the runs, the up and down ones below change the sheet. Their
    // corners match the click areas in onMouseDown().
    e.drawTriangle(Vector2D(L + 2, T + 10), Vector2D(L + 9, T + 3.5f), Vector2D(L + 9, T + 16.5f), ink, none);
    e.drawTriangle(Vector2D(L + 18, T + 10), Vector2D(L + 11, T + 16.5f), Vector2D(L + 11, T + 3.5f), ink, none);
    e.drawTriangle(Vector2D(L + 73.5f, T + 9), Vector2D(L + 80, T + 2), Vector2D(L + 86.5f, T + 9), ink, none);
    e.drawTriangle(Vector2D(L + 73.5f, T + 11), Vector2D(L + 86.5f, T + 11), Vector2D(L + 80, T + 18), ink, none);

    e.drawLine(Vector2D(R - 4, T + 4), Vector2D(R - 16, T + 16), ink, 2.0f);
    e.drawLine(Vector2D(R - 16, T + 4), Vector2D(R - 4, T + 16), ink, 2.0f);

    rect(L + 60, T + 20, R, T + FirstLine, 0x18FFFFFF, 0);

    // Notes are numbered among the shown columns only, so a run's number can change with
    // scrolling.
    int m = 0;
    for (size_t k = 0; k < shown; ++k) {
        const ServiceColumn& s = sheet->services[first + k];
        const float x = column(k);
        text(x + 3, T + 20, x + 37, T + FirstLine, s.label, fittedHeight(e, s.label, 34, 14));
        if (s.note.empty()) continue;
        ++m;
        if (m == 1) {
            rect(L, T + h + Pitch, R, T + h + 2 * Pitch, 0x08FFFFFF, 0);
            text(L + 65, T + h + Pitch, R, T + h + 2 * Pitch, "Notes", 14);
        }
        text(x + 3, T + h, x + 37, T + h + Pitch, String::format("%d)", m), 14, 0);
        // The first note lands two lines below the table, just under the heading.
        const float y = T + h + Pitch * float(1 + m);
        text(L + 65, y, R - 5, y + Pitch, String::format("%d) ", m) + s.note, 14);
    }

    rect(L, T + 20, L + 60, bottom, 0x22FFFFFF, BLACK);

    float y = FirstLine;
    size_t listed = 0;
    for (size_t i = 0; i < sheet->stations.size(); ++i) {
        const StationLine& line = sheet->stations[i];
        if (!line.listed()) continue;
        // Counting only listed lines keeps the shading alternating where hidden stations are
        // skipped.
        ++listed;
        if (listed % 2 == 0) rect(L, T + y, R, T + y + Pitch, 0x08FFFFFF, 0);
        if (line.topLevel) {
            text(L + 15, T + y, L + 60, T + y + Pitch, line.code, 14);
            e.drawTriangle(Vector2D(L + 3, T + y + 5), Vector2D(L + 14, T + y + 5), Vector2D(L + 8.5f, T + y + 11),
                           ink, none);
        } else {
            text(L + 25, T + y, L + 60, T + y + Pitch, line.code, 14);
            rect(L + 19, T + y + 7, L + 21, T + y + 9, INK, 0);
        }
        for (size_t k = 0; k < shown; ++k) {
            const ServiceColumn& s = sheet->services[first + k];
            const float x = column(k);
            // The cell is picked by i, the index over all stations; using the listed count would
            // shift the times after a hidden line.
            if (i < s.cells.size()) text(x + 3, T + y, x + 37, T + y + Pitch, s.cells[i], 14);
        }
        y += Pitch;
    }
}

bool TimetablesScreen::onMouseDown(const ScreenPoint& pos, uint16_t button, bool, bool, uint8_t) {
    TimetableSheet* sheet = currentSheet();
    if (!sheet) return false;
    const Frame f = frameOf(*sheet);
    const float x = pos.x, y = pos.y;
    // The edges count as inside, but the notes below the table do not, so a press there is left to
    // others.
    if (x < f.L || x > f.R || y < f.T || y > f.T + f.h) return false;
    // Other buttons do nothing here, yet the press is still taken so that it does not reach what
    // lies behind.
    if (button != 1) return true;
    const float L = f.L, R = f.R, T = f.T;
    if (L + 2 <= x && x <= L + 9 && T + 3.5f <= y && y <= T + 16.5f) {
        // Scrolls back four runs and stops at 0, where the unsigned value would otherwise wrap: 6
        // becomes 2, and 3 becomes 0.
        sheet->firstService = sheet->firstService <= 3 ? 0 : sheet->firstService - 4;
    }
    if (L + 11 <= x && x <= L + 18 && T + 3.5f <= y && y <= T + 16.5f) {
        // Bounded at the number of services: past it the sheet shows no column.
        sheet->firstService = uint32_t(std::min<size_t>(size_t(sheet->firstService) + 4, sheet->services.size()));
    }
    if (L + 73.5f <= x && x <= L + 86.5f && T + 2 <= y && y <= T + 9) {
        // The sheets do not wrap round: this stops at the first and the arrow below at the last.
        if (current > 0) --current;
    }
    if (L + 73.5f <= x && x <= L + 86.5f && T + 11 <= y && y <= T + 18) {
        if (current + 1 < sheets.size()) ++current;
    }
    // The whole 20 pixel corner closes the sheet, which is easier to hit than the 12 pixel cross
    // drawn in it.
    if (x >= R - 20 && y <= T + 20) hide();
    return true;
}
