// Mouse presses and typed characters of the yard board: the close box, the
// mode arrows of the tables and the entry form.
#include "activity/Activity.h"
#include "activity/YardControlScreen.h"
#include "traffic/Yard.h"

namespace {

const int ENTER = 13;
const int TAB = 9;
const int BACKSPACE = 8;

bool insideArrow(float x, float y, float fromX, float toX, float TT) {
    return fromX < x && x < toX && TT + 3.5f < y && y < TT + 16.5f;
}

}  // namespace

bool YardControlScreen::onMouseDown(const ScreenPoint& pointer, uint16_t, bool, bool, uint8_t) {
    if (!contains(pointer)) return false;
    const float x = pointer.x, y = pointer.y;
    const float L = left(), T = top(), R = right();
    // The close box does not end the press: an element in that corner still takes it.
    if (x >= R - 20 && y <= T + 20 && activity) activity->hideYardBoard();

    for (const BoardTrack& board : tracks)
        if (pressTrack(board, x, y)) return true;

    if (yard) {
        struct Table {
            bool shown;
            const Vector2D* area;
            uint8_t* mode;
        } tables[2] = {{!yard->departures.empty(), departuresArea, &yard->departuresMode},
                       {!yard->arrivals.empty(), arrivalsArea, &yard->arrivalsMode}};
        for (const Table& table : tables) {
            if (!table.shown) continue;
            const float TT = T + table.area[0].y, TR = L + table.area[1].x;
            if (insideArrow(x, y, TR - 66, TR - 59, TT)) stepMode(*table.mode, -1);
            if (insideArrow(x, y, TR - 9, TR - 2, TT)) stepMode(*table.mode, 1);
        }
    }
    selectedTrack = nullptr;
    return true;
}

void YardControlScreen::stepMode(uint8_t& mode, int step) {
    int next = int(mode) + step;
    if (next < 0) next = 2;
    if (next > 2) next = 0;
    mode = uint8_t(next);
    // Holds the yard's next automatic planning step back.
    yard->routeTimer = -10.0f;
}

bool YardControlScreen::pressTrack(const BoardTrack& board, float px, float py) {
    TrafficControl::YardTrack* t = board.track;
    if (!t) return false;
    const float Y = top() + board.position.y;
    if (!(Y - 9 < py && py < Y + 9)) return false;
    for (const RowBox& b : rowOf(board)) {
        if (!(b.x0 < px && px < b.x1)) continue;
        switch (b.kind) {
        case RowBox::FrontEnd:
        case RowBox::BackEnd:
            selectedTrack = t;
            entrySlot = b.kind == RowBox::FrontEnd ? FRONT_END : BACK_END;
            side = b.kind == RowBox::FrontEnd ? -1 : 1;
            trainNumber = String();
            focus = 0;
            carCount = 0;
            stopCode = 0;
            return true;
        case RowBox::Slot: {
            // Planned places without a vehicle are no target, nor are slots
            // beyond what the 8-bit entry fields can name.
            if (t->board[b.slot].vehicle == 0 || b.slot >= BACK_END) continue;
            const uint8_t i = uint8_t(b.slot);
            if (selectedTrack != t || endEntry()) {
                selectedTrack = t;
                firstSlot = lastSlot = entrySlot = i;
                side = 1;
                trainNumber = String();
                focus = 0;
            } else if (i < firstSlot) {
                firstSlot = i;
            } else if (i <= lastSlot) {
                side = int8_t(-side);
            } else {
                lastSlot = i;
            }
            return true;
        }
        case RowBox::Label:
            continue;
        }
    }
    return false;
}

void YardControlScreen::typeDigit(uint8_t& value, int c, bool code) {
    const int digit = c >= '0' && c <= '9' ? c - '0' : 0;
    if (value == 0 || (code && (value == STOP_S || value == STOP_C)))
        value = uint8_t(digit);
    else if (value <= 8)
        value = uint8_t(value * 10 + digit);
}

void YardControlScreen::onChar(int c) {
    if (!selectedTrack) return;
    if (c == TAB) {
        focus = focus >= 2 ? 0 : uint8_t(focus + 1);
        if (entrySlot < BACK_END) focus = 0;
        return;
    }
    if (c == ENTER) {
        enter();
        return;
    }
    if (focus == 0) {
        if (c == BACKSPACE) {
            if (!trainNumber.empty()) trainNumber = trainNumber.substr(0, trainNumber.length - 1);
        } else if (c == ' ' || (c >= '0' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            trainNumber += char(c);
        }
        return;
    }
    uint8_t& value = focus == 1 ? carCount : stopCode;
    if (c == BACKSPACE) {
        // One- and two-digit values lose their last digit; the letters go whole.
        value = value <= 10 || value >= STOP_S ? 0 : uint8_t(value / 10);
    } else if (focus == 2 && c == 'c') {
        stopCode = STOP_C;
    } else if (focus == 2 && c == 's') {
        stopCode = STOP_S;
    } else if (c >= '0' && c <= 'Z') {
        typeDigit(value, c, focus == 2);
    }
}

void YardControlScreen::enter() {
    if (!yard || !selectedTrack) return;
    if (!endEntry()) {
        if (focus != 0 || trainNumber.empty()) return;
        if (firstSlot >= selectedTrack->board.size() || lastSlot >= selectedTrack->board.size()) return;
        yard->assignTrack(trainNumber, selectedTrack, side, firstSlot, lastSlot);
        selectedTrack = nullptr;
        return;
    }
    if (trainNumber.empty() || carCount == 0) return;
    yard->placeTrain(trainNumber, selectedTrack, side, carCount, stopCode);
    selectedTrack = nullptr;
}
