#include "activity/YardControlScreen.h"

#include <algorithm>
#include <cmath>

#include "activity/YardBoardLayout.h"
#include "foundation/Clock.h"
#include "render/RenderEngine.h"
#include "traffic/Yard.h"

YardControlScreen::YardControlScreen(Activity* activity, Render::RenderEngine* engine, const XMLNode* yardElement,
                                     TrafficControl::Yard* yard)
    : activity(activity), yard(yard), engine(engine) {
    if (!yardElement) return;
    const YardBoardLayout layout = YardBoardLayout::read(*yardElement);
    if (layout.hasBackground && engine) background = engine->getTexture(layout.backgroundKey);
    size = layout.size;
    departuresArea[0] = layout.departuresMin;
    departuresArea[1] = layout.departuresMax;
    arrivalsArea[0] = layout.arrivalsMin;
    arrivalsArea[1] = layout.arrivalsMax;
    if (!yard) return;
    for (const YardBoardTrackLayout& t : layout.tracks) {
        TrafficControl::YardTrack* track = yard->findTrack(t.code);
        if (!track) continue;
        BoardTrack board;
        board.position = t.position;
        board.length = t.length;
        board.direction = t.drawDirection();
        board.track = track;
        tracks.push_back(board);
    }
}

float YardControlScreen::left() const {
    return (engine ? float(engine->settings.width) : 0.0f) / 2 - size.x / 2;
}
float YardControlScreen::top() const {
    const float height = engine ? float(engine->settings.height) : 0.0f;
    const float room = height - coveredBottom;
    // Centred in the room above the signalman's panel; a board too tall for
    // that room stands at the window's top, over the panel; one taller than
    // the window is centred on it.
    if (size.y <= room) return room / 2 - size.y / 2;
    if (size.y <= height) return 0.0f;
    return height / 2 - size.y / 2;
}
float YardControlScreen::right() const {
    return (engine ? float(engine->settings.width) : 0.0f) / 2 + size.x / 2;
}
float YardControlScreen::bottom() const { return top() + size.y; }

bool YardControlScreen::contains(const ScreenPoint& p) const {
    return float(p.x) >= left() && float(p.x) <= right() && float(p.y) >= top() && float(p.y) <= bottom();
}

bool YardControlScreen::onMouseMove(const ScreenPoint& pointer, const ScreenPoint&, uint16_t, bool, bool, uint8_t) {
    return contains(pointer);
}

bool YardControlScreen::cursorOn() const {
    const double now = clockSource ? clockSource() : getTime();
    return (static_cast<long long>(now * 2.0) & 1) != 0;
}

std::vector<YardControlScreen::RowBox> YardControlScreen::rowOf(const BoardTrack& board) const {
    std::vector<RowBox> row;
    const TrafficControl::YardTrack* t = board.track;
    if (!t) return row;
    const float d = board.direction < 0 ? -1.0f : 1.0f;
    const float X = left() + board.position.x;
    auto boxAt = [&](RowBox::Kind kind, float x, size_t slot, float width = 30) {
        RowBox b;
        b.kind = kind;
        b.x0 = d > 0 ? x : x - width;
        b.x1 = d > 0 ? x + width : x;
        b.slot = slot;
        row.push_back(b);
    };
    // A train number wider than its label box widens the box, so that it
    // shows whole; the row goes on beyond it.
    auto labelWidth = [&](const String& train) {
        return engine ? std::max(30.0f, std::ceil(engine->textWidth(train, 14)) + 4) : 30.0f;
    };
    float x = X;
    if (t->frontFree != 0) {
        boxAt(RowBox::FrontEnd, x, 0);
        x += 30 * d;
    }
    for (size_t i = 0; i < t->board.size(); ++i) {
        const TrafficControl::YardSlot& s = t->board[i];
        if (s.joined == 0) x += 10 * d;
        const bool named = !s.train.empty();
        const float label = named ? labelWidth(s.train) : 0.0f;
        if (named && s.side == 1) {
            boxAt(RowBox::Label, x, i, label);
            x += label * d;
        }
        boxAt(RowBox::Slot, x, i);
        x += 30 * d;
        if (named && s.side == -1) {
            boxAt(RowBox::Label, x, i, label);
            x += label * d;
        }
    }
    if (t->backFree != 0) {
        const float xe = X + board.length * d;
        RowBox b;
        b.kind = RowBox::BackEnd;
        b.x0 = d > 0 ? xe - 30 : xe;
        b.x1 = d > 0 ? xe : xe + 30;
        b.slot = 0;
        row.push_back(b);
    }
    return row;
}

YardControlScreen::TableView YardControlScreen::tableOf(bool departures) const {
    const Vector2D* area = departures ? departuresArea : arrivalsArea;
    TableView v;
    v.TL = left() + area[0].x;
    v.TT = top() + area[0].y;
    v.TR = left() + area[1].x;
    v.w = area[1].x - area[0].x;
    v.count = yard ? (departures ? yard->departures.size() : yard->arrivals.size()) : 0;
    // Row k spans TT + 2 + offset + 18 k to TT + 20 + offset + 18 k; the
    // arrivals rows stand 4 pixels higher.
    v.rowOffset = departures ? 22.0f : 18.0f;
    const float room = area[1].y - area[0].y - 20.0f - v.rowOffset;
    v.lines = room >= 0 ? size_t(std::floor(room / 18.0f)) + 1 : 0;
    const size_t last = v.count > v.lines ? v.count - v.lines : 0;
    v.first = std::min(tableScroll[departures ? 0 : 1], last);
    return v;
}
