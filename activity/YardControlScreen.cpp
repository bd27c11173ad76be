#include "activity/YardControlScreen.h"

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
    return (engine ? float(engine->settings.height) : 0.0f) / 2 - size.y / 2;
}
float YardControlScreen::right() const {
    return (engine ? float(engine->settings.width) : 0.0f) / 2 + size.x / 2;
}
float YardControlScreen::bottom() const {
    return (engine ? float(engine->settings.height) : 0.0f) / 2 + size.y / 2;
}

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
    auto boxAt = [&](RowBox::Kind kind, float x, size_t slot) {
        RowBox b;
        b.kind = kind;
        b.x0 = d > 0 ? x : x - 30;
        b.x1 = d > 0 ? x + 30 : x;
        b.slot = slot;
        row.push_back(b);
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
        if (named && s.side == 1) {
            boxAt(RowBox::Label, x, i);
            x += 30 * d;
        }
        boxAt(RowBox::Slot, x, i);
        x += 30 * d;
        if (named && s.side == -1) {
            boxAt(RowBox::Label, x, i);
            x += 30 * d;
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
