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

namespace {

bool named(const TrafficControl::YardSlot& s, int8_t side) { return !s.train.empty() && s.side == side; }

// The end of the run of planned places without vehicles that begins at slot
// i: one arriving train's places, whose name stands first on side 1 and last
// on side -1, or places left over from a train partly arrived.
size_t runEnd(const std::vector<TrafficControl::YardSlot>& board, size_t i) {
    size_t j = i + 1;
    if (board[i].vehicle != 0 || named(board[i], -1)) return j;
    while (j < board.size() && board[j].vehicle == 0 && !named(board[j], 1)) {
        if (named(board[j++], -1)) break;
    }
    return j;
}

}  // namespace

std::vector<YardControlScreen::RowBox> YardControlScreen::rowOf(const BoardTrack& board) const {
    std::vector<RowBox> row;
    const TrafficControl::YardTrack* t = board.track;
    if (!t) return row;
    const std::vector<TrafficControl::YardSlot>& slots = t->board;
    const float d = board.direction < 0 ? -1.0f : 1.0f;
    const float X = left() + board.position.x;
    // The drawn track ends at its length or at the board's edge; the slots
    // end before the back end box.
    const float end = d > 0 ? std::min(X + board.length, right()) : std::max(X - board.length, left());
    const float limit = t->backFree != 0 ? end - 30 * d : end;
    auto beyond = [&](float x, float stop) { return d > 0 ? x > stop : x < stop; };
    auto boxAt = [&](RowBox::Kind kind, float x, size_t slot, float width = 30, size_t count = 1) {
        RowBox b;
        b.kind = kind;
        b.x0 = d > 0 ? x : x - width;
        b.x1 = d > 0 ? x + width : x;
        b.slot = slot;
        b.count = count;
        row.push_back(b);
    };
    // A text wider than its box widens the box, so that it shows whole.
    auto widthOf = [&](const String& text) {
        return engine ? std::max(30.0f, std::ceil(engine->textWidth(text, 14)) + 4) : 30.0f;
    };

    // A piece is a slot or a run with its labels; the row is laid out
    // slot by slot, then with runs, and is cut before the first piece that
    // still does not fit.
    struct Piece {
        size_t box, slot;
        float far;  // the far edge of its last box
    };
    std::vector<Piece> pieces;
    float x = X;
    for (bool runs : {false, true}) {
        row.clear();
        pieces.clear();
        x = X;
        if (t->frontFree != 0) {
            boxAt(RowBox::FrontEnd, x, 0);
            x += 30 * d;
        }
        for (size_t i = 0; i < slots.size();) {
            const size_t j = runs ? runEnd(slots, i) : i + 1;
            pieces.push_back(Piece{row.size(), i, 0.0f});
            if (slots[i].joined == 0) x += 10 * d;
            auto labels = [&](int8_t side) {
                for (size_t k = i; k < j; ++k)
                    if (named(slots[k], side)) {
                        const float w = widthOf(slots[k].train);
                        boxAt(RowBox::Label, x, k, w);
                        x += w * d;
                    }
            };
            labels(1);
            if (j - i > 1) {
                const float w = widthOf(String::format("%d cars", int(j - i)));
                boxAt(RowBox::Run, x, i, w, j - i);
                x += w * d;
            } else {
                boxAt(RowBox::Slot, x, i);
                x += 30 * d;
            }
            labels(-1);
            pieces.back().far = x;
            i = j;
        }
        if (!beyond(x, limit)) break;
    }
    if (beyond(x, limit) && !pieces.empty()) {
        const float rest = widthOf(String::format("+%d more", int(slots.size())));
        size_t cut = 0;
        while (cut < pieces.size() && !beyond(pieces[cut].far, limit - (10 + rest) * d)) ++cut;
        row.resize(pieces[cut].box);
        x = cut > 0 ? pieces[cut - 1].far : (t->frontFree != 0 ? X + 30 * d : X);
        boxAt(RowBox::Rest, x + 10 * d, pieces[cut].slot, rest, slots.size() - pieces[cut].slot);
    }
    if (t->backFree != 0) {
        RowBox b;
        b.kind = RowBox::BackEnd;
        b.x0 = d > 0 ? end - 30 : end;
        b.x1 = d > 0 ? end : end + 30;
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
