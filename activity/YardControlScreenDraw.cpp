// Drawing of the yard board; every element is drawn anew each frame from the
// yard's current state.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "activity/YardControlScreen.h"
#include "foundation/Color32.h"
#include "render/RenderEngine.h"
#include "traffic/Yard.h"

namespace {

const uint32_t BLACK = 0xFF000000;
const uint32_t LIGHT = 0xFFDDDDDD;
const uint32_t SLOT_GREY = 0xFF999999;
const uint32_t LABEL_GREY = 0xFF666666;
const uint32_t DIMMED_FILL = 0xFFBBBBBB;
const uint32_t DIMMED_TEXT = 0xFF888888;
const uint32_t FRAME = 0xFFD8DDDD;
const uint32_t WHITE = 0xFFFFFFFF;
const uint32_t HINT_FILL = 0xFFFFF2B0;

struct Painter {
    Render::RenderEngine& e;

    void box(float x0, float y0, float x1, float y1, uint32_t fill, uint32_t border = BLACK) const {
        e.drawRect(Vector2D(x0, y0), Vector2D(x1, y1), Color32(fill), Color32(border), nullptr, Vector2D(0, 0),
                   Vector2D(1, 1));
    }
    void text(float x0, float y0, float x1, float y1, const String& s, unsigned height,
              uint32_t colour = BLACK) const {
        e.drawText(Vector2D(x0, y0), Vector2D(x1, y1), s, height, Color32(colour), -1);
    }
    // A triangle with its base on the vertical line at baseX from y0 to y1.
    void arrow(float baseX, float y0, float y1, float tipX, float tipY) const {
        e.drawTriangle(Vector2D(baseX, y0), Vector2D(baseX, y1), Vector2D(tipX, tipY), Color32(LIGHT), Color32(BLACK));
    }
};

String stopText(uint8_t code) {
    if (code == YardControlScreen::STOP_S) return "S";
    if (code == YardControlScreen::STOP_C) return "C";
    if (code == 0) return String();
    return String::format("%d", int(code));
}

// The train-number box of an entry form and the text it shows. The box is at
// least `least` wide and widens to fit the whole number (with `padding`
// pixels beside it and room for the cursor, so that it does not twitch as the
// cursor blinks), up to `most`; a number that does not fit even then shows
// its end, where the typing goes on.
struct NumberBox {
    float width;
    String shown;
};

NumberBox numberBox(Render::RenderEngine& e, const String& number, float least, float most, float padding) {
    const float room = std::max(least, most);
    auto needs = [&](const String& s) { return e.textWidth(s + "|", 14) + padding; };
    NumberBox box{std::min(std::max(least, std::ceil(needs(number))), room), number};
    while (!box.shown.empty() && needs(box.shown) > box.width) box.shown = box.shown.substr(1, box.shown.length - 1);
    return box;
}

// How far an entry form may move back from the board's edge its number box
// grows towards, to give a wide number room: until its other end `tail`
// reaches `stop`, the board's opposite edge. A form whose tail is already
// past `stop` does not move.
float formSlack(float tail, float stop, bool growsRight) {
    return std::max(0.0f, growsRight ? tail - stop : stop - tail);
}

String unitsText(uint8_t units) {
    return units == 1 ? String("1 car") : String::format("%d cars\n", int(units));
}

String plannedText(const TrafficControl::YardTrack* track) { return "Planned " + track->code; }

// A table row's cells: code, train, time, target, cars, AI, status.
std::array<String, 7> departureCells(const TrafficControl::YardDeparture& d) {
    String status;
    if (d.departed)
        status = "Departed";
    else if (d.cancelled)
        status = "Cancelled";
    else if (d.assignedTrack)
        status = plannedText(d.assignedTrack);
    return {d.code, d.train, d.timeText, d.target ? d.target->name : String(), unitsText(d.units),
            d.ai ? String("AI") : String(), status};
}

std::array<String, 7> arrivalCells(const TrafficControl::YardArrival& a) {
    String status;
    if (a.arrived) {
        status = "Arrived";
    } else if (a.cancelled) {
        status = "Cancelled";
    } else if (a.assignedTrack) {
        status = plannedText(a.assignedTrack);
        if (a.serviceStop == YardControlScreen::STOP_C)
            status += " (couple)";
        else if (a.serviceStop >= 1 && a.serviceStop <= 253)
            status += String::format(" (%d)", int(a.serviceStop));
    }
    return {a.code, a.train, a.timeText, a.target ? a.target->name : String(), unitsText(a.units),
            a.ai ? String("AI") : String(), status};
}

// The text up to its first line break.
String firstLine(const String& s) {
    const std::string text = s.c_str();
    return String(text.substr(0, text.find('\n')).c_str());
}

// The text as it fits `room` pixels at the height: whole, or cut short
// with "..." (nothing when not even that fits).
String cutToFit(Render::RenderEngine& e, const String& s, float room, unsigned height) {
    if (e.textWidth(firstLine(s), height) <= room) return s;
    std::string text = firstLine(s).c_str();
    while (!text.empty() && e.textWidth(String((text + "...").c_str()), height) > room) text.pop_back();
    return text.empty() ? String() : String((text + "...").c_str());
}

}  // namespace

void YardControlScreen::drawOverlay() {
    if (!engine) return;
    const float L = left(), T = top(), R = right(), B = bottom();
    engine->drawRect(Vector2D(L, T), Vector2D(R, B), Color32(WHITE), Color32(0), background, Vector2D(0, 0),
                     Vector2D(1, 1));
    engine->drawLine(Vector2D(R - 4, T + 4), Vector2D(R - 16, T + 16), Color32(FRAME), 2.0f);
    engine->drawLine(Vector2D(R - 16, T + 4), Vector2D(R - 4, T + 16), Color32(FRAME), 2.0f);
    // An open form places the message line anew; a closed one leaves it
    // where the form stood.
    if (selectedTrack) hintPlaced = false;
    for (const BoardTrack& board : tracks) drawTrack(board);
    if (yard && !yard->departures.empty()) drawTable(true);
    if (yard && !yard->arrivals.empty()) drawTable(false);
    drawHint();
}

std::vector<String> YardControlScreen::hintLines(float most) const {
    // Whole clauses (the parts between "; ") on a line as far as they fit;
    // a clause wider than a line is broken between words. A line that ends
    // within the text ends with the clause's ";".
    const std::string text = hint.c_str();
    std::vector<String> lines;
    std::string line;
    auto fits = [&](const std::string& s) { return engine->textWidth(String(s.c_str()), 14) <= most; };
    auto add = [&](const std::string& piece, bool newClause) {
        const std::string glue = newClause ? "; " : " ";
        if (line.empty()) {
            line = piece;
        } else if (fits(line + glue + piece)) {
            line += glue + piece;
        } else {
            lines.push_back(String((line + (newClause ? ";" : "")).c_str()));
            line = piece;
        }
    };
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find("; ", at);
        if (end == std::string::npos) end = text.size();
        const std::string clause = text.substr(at, end - at);
        if (fits(clause)) {
            add(clause, true);
        } else {
            for (size_t w = 0, first = 1; w < clause.size(); first = 0) {
                size_t e = clause.find(' ', w);
                if (e == std::string::npos) e = clause.size();
                add(clause.substr(w, e - w), first != 0);
                w = e + 1;
            }
        }
        at = end + 2;
    }
    if (!line.empty()) lines.push_back(String(line.c_str()));
    return lines;
}

void YardControlScreen::drawHint() {
    if (hint.empty() || !hintPlaced) return;
    const Painter p{*engine};
    // Under the form, kept on the board; above the form's row where it would
    // cover a table's title line with its mode switch and scroll arrows. A
    // message wider than the board takes more lines.
    const std::vector<String> lines = hintLines(right() - left() - 12);
    float width = 0;
    for (const String& line : lines) width = std::max(width, std::ceil(engine->textWidth(line, 14)) + 8);
    const float height = 18.0f * float(lines.size());
    const float x0 = std::max(left() + 2, std::min(left() + hintAt.x, right() - 2 - width));
    const float row = top() + hintAt.y;
    auto coversTitle = [&](float y) {
        for (bool departures : {true, false}) {
            if (!yard || (departures ? yard->departures.empty() : yard->arrivals.empty())) continue;
            const TableView v = tableOf(departures);
            if (x0 < v.TR && v.TL < x0 + width && y < v.TT + 20 && v.TT < y + height) return true;
        }
        return false;
    };
    float y = row + 29;
    const float above = row - 11 - height;
    if (coversTitle(y) && !coversTitle(above) && above >= top()) y = above;
    y = std::max(top() + 2, std::min(y, bottom() - 2 - height));
    p.box(x0, y, x0 + width, y + height, HINT_FILL);
    for (size_t k = 0; k < lines.size(); ++k)
        p.text(x0 + 4, y + 2 + 18.0f * float(k), x0 + width - 2, y + 16 + 18.0f * float(k), lines[k], 14);
}

void YardControlScreen::drawTrack(const BoardTrack& board) {
    const TrafficControl::YardTrack* t = board.track;
    if (!t) return;
    const Painter p{*engine};
    const float Y = top() + board.position.y;
    const bool selected = selectedTrack == t;
    for (const RowBox& b : rowOf(board)) {
        switch (b.kind) {
        case RowBox::FrontEnd:
        case RowBox::BackEnd: {
            const bool front = b.kind == RowBox::FrontEnd;
            const int32_t free = int32_t(front ? t->frontFree : t->backFree);
            const bool editing = selected && entrySlot == (front ? FRONT_END : BACK_END);
            const bool dimmed = editing || free < 0;
            p.box(b.x0, Y - 9, b.x1, Y + 9, dimmed ? DIMMED_FILL : LIGHT);
            p.text(b.x0 + 2, Y - 7, b.x1 - 2, Y + 7, String::format("%dm", int(free)), 14,
                   dimmed ? DIMMED_TEXT : BLACK);
            if (editing) drawEndForm(b.x0, b.x1, Y, front);
            break;
        }
        case RowBox::Label:
            p.box(b.x0, Y - 9, b.x1, Y + 9, LABEL_GREY);
            p.text(b.x0 + 2, Y - 7, b.x1 - 2, Y + 7, t->board[b.slot].train, 14);
            break;
        case RowBox::Run:
            p.box(b.x0, Y - 9, b.x1, Y + 9, SLOT_GREY);
            p.text(b.x0 + 2, Y - 7, b.x1 - 2, Y + 7, String::format("%d cars", int(b.count)), 14);
            break;
        case RowBox::Rest: {
            p.box(b.x0, Y - 9, b.x1, Y + 9, SLOT_GREY);
            p.text(b.x0 + 2, Y - 7, b.x1 - 2, Y + 7, String::format("+%d more", int(b.count)), 14);
            // An entry on a car the row has no room for shows its form here.
            if (selected && entrySlot < BACK_END && b.slot <= entrySlot && entrySlot < b.slot + b.count)
                drawSlotForm(b.x0, b.x1, Y);
            break;
        }
        case RowBox::Slot: {
            const TrafficControl::YardSlot& s = t->board[b.slot];
            const bool marked = selected && entrySlot < BACK_END && firstSlot <= b.slot && b.slot <= lastSlot;
            p.box(b.x0, Y - 9, b.x1, Y + 9, marked ? LIGHT : SLOT_GREY);
            if (s.vehicle != 0)
                p.text(b.x0 + 2, Y - 7, b.x1 - 2, Y + 7, String::format("%u", unsigned(uint16_t(s.vehicle))), 14);
            if (selected && entrySlot < BACK_END && b.slot == entrySlot) drawSlotForm(b.x0, b.x1, Y);
            break;
        }
        }
    }
}

void YardControlScreen::drawSlotForm(float x0, float slotRight, float Y) {
    const Painter p{*engine};
    // Under the slot, widened to the right as far as the board leaves room
    // for the side arrow, then back to the left over the cars before it.
    const float limit = right() - 12;
    const float slack = formSlack(x0, left() + 12, true);
    const NumberBox number = numberBox(*engine, trainNumber, slotRight - x0, limit - x0 + slack, 4);
    const float b0 = x0 - std::max(0.0f, std::min(slack, x0 + number.width - limit));
    const float b1 = b0 + number.width;
    p.box(b0, Y + 9, b1, Y + 27, LIGHT);
    p.text(b0 + 2, Y + 11, b1 - 2, Y + 25, focus == 0 && cursorOn() ? number.shown + "|" : number.shown, 14);
    if (side == -1)
        p.arrow(b0 - 1, Y + 9, Y + 27, b0 - 10, Y + 18);
    else
        p.arrow(b1 + 1, Y + 9, Y + 27, b1 + 10, Y + 18);
    if (!hintPlaced) hintAt = Vector2D(b0 - left(), Y - top());
    hintPlaced = true;
}

void YardControlScreen::drawEndForm(float x0, float x1, float Y, bool front) {
    const Painter p{*engine};
    const bool blink = cursorOn();
    auto withCursor = [&](const String& s, uint8_t field) { return focus == field && blink ? s + "|" : s; };

    // The number box widens away from the car count and stop code: to the
    // right under a front box, to the left under a back box. At the board's
    // edge the whole form moves back, as far as the board holds its other
    // end, the arrow beyond the stop code.
    const float limit = front ? right() - 2 : left() + 2;
    const float slack = front ? formSlack(x0 - 50, left() + 2, true) : formSlack(x1 + 50, right() - 2, false);
    const NumberBox number =
        numberBox(*engine, trainNumber, x1 - x0, (front ? limit - x0 : x1 - limit) + slack, front ? 6 : 4);
    const float over = front ? x0 + number.width - limit : limit - (x1 - number.width);
    const float shift = (front ? -1.0f : 1.0f) * std::max(0.0f, std::min(slack, over));
    x0 += shift;
    x1 += shift;
    const float n0 = front ? x0 : x1 - number.width, n1 = front ? x0 + number.width : x1;
    p.box(n0, Y + 9, n1, Y + 27, LIGHT);
    p.text(n0 + (front ? 4 : 2), Y + 11, n1 - 2, Y + 25, withCursor(number.shown, 0), 14);

    // Car count, then stop code, outward from the train-number box.
    const float countLeft = front ? x0 - 20 : x1;
    const float stopLeft = front ? x0 - 40 : x1 + 20;
    p.box(countLeft, Y + 9, countLeft + 20, Y + 27, LIGHT);
    p.text(countLeft + 4, Y + 11, countLeft + 18, Y + 25,
           withCursor(carCount ? String::format("%d", int(carCount)) : String(), 1), 14);
    p.box(stopLeft, Y + 9, stopLeft + 20, Y + 27, LIGHT);
    p.text(stopLeft + 4, Y + 11, stopLeft + 18, Y + 25, withCursor(stopText(stopCode), 2), 14);

    if (front)
        p.arrow(x0 - 41, Y + 9, Y + 27, x0 - 50, Y + 18);
    else
        p.arrow(x1 + 41, Y + 9, Y + 27, x1 + 50, Y + 18);
    if (!hintPlaced) hintAt = Vector2D((front ? x0 - 40 : n0) - left(), Y - top());
    hintPlaced = true;
}

void YardControlScreen::drawTable(bool departures) {
    const Painter p{*engine};
    const TableView v = tableOf(departures);
    const float TL = v.TL, TT = v.TT, TR = v.TR, w = v.w;
    const uint8_t mode = departures ? yard->departuresMode : yard->arrivalsMode;

    engine->drawTriangle(Vector2D(TR - 66, TT + 10), Vector2D(TR - 59, TT + 3.5f), Vector2D(TR - 59, TT + 16.5f),
                         Color32(BLACK), Color32(FRAME));
    if (mode <= 2) {
        // A name wider than its place (Manual, in most fonts) moves left
        // towards the left arrow, and is drawn smaller when it does not fit
        // between the arrows even so: the right arrow covers none of it.
        const String name = mode == 0 ? "Manual" : mode == 1 ? "Semi" : "Auto";
        float x0 = mode == 0 ? TR - 56 : TR - 50, x1 = mode == 0 ? TR - 12 : TR - 15;
        unsigned height = 16;
        float width = engine->textWidth(name, height);
        while (width > 48 && height > 10) width = engine->textWidth(name, --height);
        if (width > x1 - x0) {
            x1 = TR - 10;
            x0 = std::max(TR - 58, x1 - width);
        }
        p.text(x0, TT + 2, x1, TT + 18, name, height);
    }
    engine->drawTriangle(Vector2D(TR - 2, TT + 10), Vector2D(TR - 9, TT + 3.5f), Vector2D(TR - 9, TT + 16.5f),
                         Color32(BLACK), Color32(FRAME));
    p.text(TL, TT + 2, TR, TT + 18, departures ? "Departures" : "Arrivals", 16);

    // More entries than rows: "first-last of count" between an up and a down
    // arrow, left of the mode selector; an arrow that cannot scroll further
    // is dimmed.
    if (v.scrolls()) {
        const bool up = v.first > 0, down = v.first + v.lines < v.count;
        engine->drawTriangle(Vector2D(TR - 186, TT + 15), Vector2D(TR - 176, TT + 15), Vector2D(TR - 181, TT + 5),
                             Color32(up ? BLACK : DIMMED_TEXT), Color32(FRAME));
        p.text(TR - 172, TT + 2, TR - 94, TT + 18,
               String::format("%d-%d of %d", int(v.first + 1), int(v.first + v.shown()), int(v.count)), 16);
        engine->drawTriangle(Vector2D(TR - 90, TT + 5), Vector2D(TR - 80, TT + 5), Vector2D(TR - 85, TT + 15),
                             Color32(down ? BLACK : DIMMED_TEXT), Color32(FRAME));
    }

    // The columns: the code and the train number widen to show the widest
    // of the list whole, pushing the others right, and the status column,
    // the last, takes what is left. Where that leaves the status too little
    // room, the middle columns give what they have beyond their widest
    // text, then the code and train-number columns down to their own width;
    // a text still wider than its column is cut short with "...".
    static const float edges[8] = {0.0f, 0.08f, 0.22f, 0.38f, 0.48f, 0.6f, 0.66f, 1.0f};
    std::vector<std::array<String, 7>> rows;
    for (size_t k = 0; k < v.shown(); ++k) rows.push_back(departures ? departureCells(*yard->departures[v.first + k])
                                                                     : arrivalCells(*yard->arrivals[v.first + k]));
    float want[7] = {}, width[7];
    auto widen = [&](int c, const String& s) { want[c] = std::max(want[c], std::ceil(engine->textWidth(s, 16)) + 6); };
    // The first two columns keep one width however the table scrolls.
    if (departures)
        for (const TrafficControl::YardDeparture* d : yard->departures) widen(0, d->code), widen(1, d->train);
    else
        for (const TrafficControl::YardArrival* a : yard->arrivals) widen(0, a->code), widen(1, a->train);
    for (const std::array<String, 7>& cells : rows)
        for (int c = 2; c < 7; ++c) widen(c, firstLine(cells[size_t(c)]));
    float used = 0;
    for (int c = 0; c < 6; ++c) {
        width[c] = (edges[c + 1] - edges[c]) * w;
        if (c < 2) width[c] = std::max(width[c], want[c]);
        used += width[c];
    }
    float lacking = want[6] - (w - used);
    auto give = [&](int from, int to, float (*least)(int, const float*, float)) {
        float spare = 0;
        for (int c = from; c < to; ++c) spare += std::max(0.0f, width[c] - least(c, want, w));
        const float given = std::min(std::max(lacking, 0.0f), spare);
        for (int c = from; c < to && given > 0; ++c)
            width[c] -= given * std::max(0.0f, width[c] - least(c, want, w)) / spare;
        lacking -= given;
    };
    give(2, 6, [](int c, const float* wanted, float) { return wanted[c]; });
    give(0, 2, [](int c, const float*, float whole) { return (edges[c + 1] - edges[c]) * whole; });
    float x = TL;
    float at[8];
    for (int c = 0; c < 6; ++c) {
        at[c] = x;
        x += width[c];
    }
    at[6] = std::min(x, TL + w);
    at[7] = TL + w;
    for (int c = 0; c < 7; ++c) at[c] = std::min(at[c], TL + w);
    auto columns = [&](float o, const std::array<String, 7>& cells) {
        for (int c = 0; c < 7; ++c)
            p.text(at[c], TT + 2 + o, at[c + 1], TT + 20 + o,
                   cutToFit(*engine, cells[size_t(c)], at[c + 1] - at[c] - 2, 16), 16);
    };
    for (size_t k = 0; k < rows.size(); ++k) columns(v.rowOffset + 18 * float(k), rows[k]);
}

