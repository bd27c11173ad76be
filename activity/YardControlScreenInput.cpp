// Mouse presses and typed characters of the yard board: the close box, the
// mode and scroll arrows of the tables and the entry form.
#include <algorithm>
#include <utility>
#include <vector>

#include "activity/Activity.h"
#include "activity/YardControlScreen.h"
#include "traffic/Yard.h"

namespace {

// Control characters as onChar receives them; it tests for them before it treats a character as
// text or a digit.
const int ENTER = 13;
const int TAB = 9;
const int BACKSPACE = 8;
const int ESCAPE = 27;
// Mouse-wheel notches arrive as presses of these buttons.
const uint16_t WHEEL_UP = 8;
const uint16_t WHEEL_DOWN = 16;

// The bounds are exclusive. The band is 13 high and starts 3.5 below TT, the top of the table, so
// a table at 100 takes y between 103.5 and 116.5.
bool insideArrow(float x, float y, float fromX, float toX, float TT) {
    return fromX < x && x < toX && TT + 3.5f < y && y < TT + 16.5f;
}

// "cars 3, 4" or "car 3"; empty without cars.
String carList(const std::vector<int16_t>& cars) {
    String text;
    // Car numbers are stored signed but shown as unsigned 16-bit values: a stored -1 reads 65535.
    for (int16_t car : cars)
        text += String::format(text.empty() ? "%u" : ", %u", unsigned(uint16_t(car)));
    // Returns before the prefix is added, so callers can test the result for emptiness.
    if (text.empty()) return text;
    return (cars.size() == 1 ? "car " : "cars ") + text;
}

// " (cars 3, 4)" after a track's code; empty without cars.
String carsText(const std::vector<int16_t>& cars) {
    return cars.empty() ? String() : " (" + carList(cars) + ")";
}

// " (2 cars)" of planned places.
String placesText(uint8_t count) {
    return count == 1 ? String(" (1 car)") : String::format(" (%d cars)", int(count));
}

// A run's code with its train number: "D1 (1012AE)".
template <typename Run>
String runName(const Run& run) {
    // Serves arrivals and departures alike, since it needs only their code and train.
    return run.train.empty() ? run.code : run.code + " (" + run.train + ")";
}

String joined(const std::vector<String>& parts, const char* separator) {
    String text;
    // The separator goes in only once there is text before it, so one part comes out unchanged and
    // no parts give an empty string.
    for (const String& part : parts) text += text.empty() ? part : separator + part;
    return text;
}

// The cars of a track that its live departures are planned on.
std::vector<int16_t> carsPlanned(const TrafficControl::Yard& yard, const TrafficControl::YardTrack& track) {
    // Cars are appended departure by departure without removing duplicates; the callers only test
    // membership with has().
    std::vector<int16_t> cars;
    for (const TrafficControl::YardDeparture* d : yard.departures) {
        // Departed and cancelled runs no longer claim cars, and a departure counts only for the
        // very track object it is assigned to.
        if (d->departed || d->cancelled || d->assignedTrack != &track) continue;
        const std::vector<int16_t> own = yard.plannedCars(*d);
        cars.insert(cars.end(), own.begin(), own.end());
    }
    return cars;
}

bool has(const std::vector<int16_t>& cars, int16_t car) {
    return std::find(cars.begin(), cars.end(), car) != cars.end();
}

// The live arrivals planned onto a track.
std::vector<const TrafficControl::YardArrival*> arrivalsOnto(const TrafficControl::Yard& yard,
                                                             const TrafficControl::YardTrack& track) {
    std::vector<const TrafficControl::YardArrival*> out;
    for (const TrafficControl::YardArrival* a : yard.arrivals)
        if (!a->arrived && !a->cancelled && a->assignedTrack == &track) out.push_back(a);
    return out;
}

// A track other than `but` that an arrival can be planned onto: no arrival
// is planned there, and every car on it has a departure.
bool freeTrackBesides(const TrafficControl::Yard& yard, const TrafficControl::YardTrack& but) {
    // Stops at the first track that qualifies, since the caller only words its advice by whether
    // there is one.
    for (const auto& entry : yard.tracks) {
        const TrafficControl::YardTrack& t = *entry.second;
        if (&t == &but || !arrivalsOnto(yard, t).empty()) continue;
        const std::vector<int16_t> leaving = carsPlanned(yard, t);
        bool free = true;
        // Slots with vehicle 0 do not block, so a track with an empty board is free. One car
        // without a live departure is enough to rule the track out.
        for (const TrafficControl::YardSlot& s : t.board) free = free && (s.vehicle == 0 || has(leaving, s.vehicle));
        if (free) return true;
    }
    return false;
}

// Cars that a plan left without a departure stay on their track, and no
// route turns a track with a vehicle on it: the arrivals planned there
// cannot enter. Empty when no arrival is planned there.
String keptFromArrivals(const TrafficControl::Yard& yard, const TrafficControl::YardTrack& track,
                        const std::vector<int16_t>& plannedBefore) {
    // Must run after the new plan is made, with plannedBefore taken before it. With cars 3 and 4
    // planned before and only 4 now, car 3 is reported if it is still on the board. Cars that had
    // no departure before either are left out, as this plan did not change them.
    const std::vector<int16_t> planned = carsPlanned(yard, track);
    std::vector<int16_t> stay;
    for (const TrafficControl::YardSlot& s : track.board)
        if (s.vehicle != 0 && has(plannedBefore, s.vehicle) && !has(planned, s.vehicle)) stay.push_back(s.vehicle);
    const std::vector<const TrafficControl::YardArrival*> arrivals = arrivalsOnto(yard, track);
    // Both are needed for a conflict: cars that lost their departure and an arrival due on the
    // same track.
    if (stay.empty() || arrivals.empty()) return String();
    std::vector<String> names;
    for (const TrafficControl::YardArrival* a : arrivals) names.push_back(runName(*a));
    // Picks "it" or "them" for the arrivals, while the size of stay picks the wording for the
    // cars; the two counts are independent.
    const bool one = arrivals.size() == 1;
    return carList(stay) + (stay.size() == 1 ? " stays on " : " stay on ") + track.code + ", and " +
           joined(names, ", ") + ", planned there, cannot enter while " +
           (stay.size() == 1 ? "it stands" : "they stand") +
           (freeTrackBesides(yard, track) ? String(one ? ": plan it onto a free track" : ": plan them onto free tracks")
                                          : String(one ? "; no other track is free for it"
                                                       : "; no other track is free for them"));
}

}  // namespace

// Every press inside the screen is consumed, and false is returned only outside it. The order
// matters: the wheel returns first, then a track row may take the press, and only then are the
// table arrows tried.
bool YardControlScreen::onMouseDown(const ScreenPoint& pointer, uint16_t button, bool, bool, uint8_t) {
    if (!contains(pointer)) return false;
    const float x = pointer.x, y = pointer.y;
    // The wheel scrolls the table under the pointer and does nothing else.
    if (button == WHEEL_UP || button == WHEEL_DOWN) {
        // Without a yard there is nothing to scroll, but the press is still consumed. This branch
        // returns before the hint and the selection are touched, so an open form survives
        // scrolling.
        if (yard)
            for (bool departures : {true, false}) {
                // The two corners are stored relative to the screen's top left, hence L and T are
                // added before comparing with the pointer.
                const Vector2D* area = departures ? departuresArea : arrivalsArea;
                const float L = left(), T = top();
                if (L + area[0].x <= x && x <= L + area[1].x && T + area[0].y <= y && y <= T + area[1].y)
                    scrollTable(departures, button == WHEEL_UP ? -1 : 1);
            }
        return true;
    }
    hint = String();
    const float T = top(), R = right();
    // The close box does not end the press: an element in that corner still takes it.
    if (x >= R - 20 && y <= T + 20 && activity) activity->hideYardBoard();

    // The first row that takes the press ends it, which keeps the selection it has just made from
    // being cleared at the bottom.
    for (const BoardTrack& board : tracks)
        if (pressTrack(board, x, y)) return true;

    if (yard) {
        // The four arrows are measured back from the right edge TR and their x ranges do not
        // overlap, so one press works at most one arrow of a table. With TR at 500, the mode
        // arrows lie at 434 to 441 and 491 to 498.
        for (bool departures : {true, false}) {
            const TableView v = tableOf(departures);
            if (v.count == 0) continue;
            // A reference into the yard, so stepMode changes the yard's own setting.
            uint8_t& mode = departures ? yard->departuresMode : yard->arrivalsMode;
            if (insideArrow(x, y, v.TR - 66, v.TR - 59, v.TT)) stepMode(mode, -1);
            if (insideArrow(x, y, v.TR - 9, v.TR - 2, v.TT)) stepMode(mode, 1);
            if (v.scrolls() && insideArrow(x, y, v.TR - 186, v.TR - 176, v.TT)) scrollTable(departures, -1);
            if (v.scrolls() && insideArrow(x, y, v.TR - 90, v.TR - 80, v.TT)) scrollTable(departures, 1);
        }
    }
    // Reached by any press that no track took, including one on an arrow: it closes the entry
    // form.
    selectedTrack = nullptr;
    return true;
}

// Needs a yard, which onMouseDown has checked before calling.
void YardControlScreen::stepMode(uint8_t& mode, int step) {
    // Computed as int so that stepping below 0 can be seen; in a uint8_t it would turn into 255.
    // The modes run in a ring from 0 to 2: 0 back gives 2, and 2 forward gives 0.
    int next = int(mode) + step;
    if (next < 0) next = 2;
    if (next > 2) next = 0;
    mode = uint8_t(next);
    // Holds the yard's next automatic planning step back.
    yard->routeTimer = -10.0f;
}

void YardControlScreen::scrollTable(bool departures, int step) {
    const TableView v = tableOf(departures);
    // The highest first row that still fills the table: 12 rows in 8 lines give 4. The test comes
    // first because the unsigned difference would wrap when the rows are fewer than the lines.
    const size_t last = v.count > v.lines ? v.count - v.lines : 0;
    size_t& first = tableScroll[departures ? 0 : 1];
    // Steps from the first row of the current view, then keeps the result within 0 and last. At
    // either end the step changes nothing.
    first = v.first;
    if (step < 0 && first > 0) --first;
    if (step > 0 && first < last) ++first;
}

// Returns true only when the press hit an end or an occupied slot and so changed the selection;
// false lets onMouseDown go on to the next row and the arrows.
bool YardControlScreen::pressTrack(const BoardTrack& board, float px, float py) {
    TrafficControl::YardTrack* t = board.track;
    if (!t) return false;
    const float Y = top() + board.position.y;
    // A row takes presses within 9 above or below its centre line, edges excluded.
    if (!(Y - 9 < py && py < Y + 9)) return false;
    for (const RowBox& b : rowOf(board)) {
        if (!(b.x0 < px && px < b.x1)) continue;
        switch (b.kind) {
        case RowBox::FrontEnd:
        case RowBox::BackEnd:
            // An end starts an entry for an arriving train, with all its fields cleared. The slot
            // range is left alone: enter() does not read it for an end, and the next slot press
            // starts it anew.
            selectedTrack = t;
            hintPlaced = false;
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
            // The check above keeps the slot below BACK_END, so the cast loses nothing and cannot
            // be mistaken for an end marker.
            const uint8_t i = uint8_t(b.slot);
            // The first slot on another track, or after an end entry, starts a range of one. Later
            // presses grow it or flip the side: 3 gives 3 to 3, then 5 gives 3 to 5, then 1 gives
            // 1 to 5, and then 4, inside the range, flips the side. The typed train number is kept
            // meanwhile.
            if (selectedTrack != t || endEntry()) {
                selectedTrack = t;
                hintPlaced = false;
                firstSlot = lastSlot = entrySlot = i;
                side = 1;
                trainNumber = String();
                focus = 0;
            } else if (i < firstSlot) {
                // entrySlot stays at the slot pressed first, so the hint keeps its place while the
                // range grows.
                firstSlot = i;
            } else if (i <= lastSlot) {
                side = int8_t(-side);
            } else {
                lastSlot = i;
            }
            return true;
        }
        case RowBox::Label:
        case RowBox::Run:
        case RowBox::Rest:
            continue;
        }
    }
    return false;
}

// Returns false and leaves the value alone when no further digit fits. A digit replaces 0, and in
// the stop code a letter too. A second digit is taken only after 1 to 8, so the largest value is 8
// * 10 + 9 = 89.
bool YardControlScreen::typeDigit(uint8_t& value, int c, bool code) {
    const int digit = c - '0';
    if (value == 0 || (code && (value == STOP_S || value == STOP_C)))
        value = uint8_t(digit);
    else if (value <= 8)
        value = uint8_t(value * 10 + digit);
    else
        return false;
    return true;
}

// Any character clears the last message, even with no form open. Escape, Tab and Enter act
// whatever the field; the rest edits the field in focus.
void YardControlScreen::onChar(int c) {
    hint = String();
    if (!selectedTrack) return;
    if (c == ESCAPE) {
        // Closes the form; the yard is left as it was.
        selectedTrack = nullptr;
        return;
    }
    if (c == TAB) {
        // Tab runs through train number, car count and stop code, then back. A selection of cars
        // has only the train number, so there the focus returns to 0.
        focus = focus >= 2 ? 0 : uint8_t(focus + 1);
        if (entrySlot < BACK_END) focus = 0;
        return;
    }
    if (c == ENTER) {
        enter();
        return;
    }
    // The train number is text and keeps the case typed; characters outside the ranges below are
    // dropped without a message.
    if (focus == 0) {
        if (c == BACKSPACE) {
            if (!trainNumber.empty()) trainNumber = trainNumber.substr(0, trainNumber.length - 1);
        } else if (c == ' ' || (c >= '0' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            trainNumber += char(c);
        }
        return;
    }
    // A reference to the field in focus, so Backspace and the digits below share one path for both
    // numbers.
    uint8_t& value = focus == 1 ? carCount : stopCode;
    if (c == BACKSPACE) {
        // One- and two-digit values lose their last digit; the letters go whole.
        value = value <= 10 || value >= STOP_S ? 0 : uint8_t(value / 10);
    } else if (focus == 2 && (c == 'c' || c == 'C')) {
        // A letter replaces whatever the stop code held, digits included.
        stopCode = STOP_C;
    } else if (focus == 2 && (c == 's' || c == 'S')) {
        stopCode = STOP_S;
    } else if (c >= '0' && c <= '9') {
        if (!typeDigit(value, c, focus == 2))
            hint = focus == 1 ? "The car count takes 2 digits, up to 89" : "The stop code takes 2 digits, up to 89";
    } else if (c > ' ' && c < 127) {
        // Control characters and the space fall through without a message.
        hint = focus == 1 ? "The car count takes digits" : "The stop code takes digits, s or c";
    }
}

// Finds the box of the entry on the selected track's row and puts the message there. If no box
// matches, hintAt and hintPlaced stay as they were.
void YardControlScreen::placeHintAtEntry() {
    for (const BoardTrack& board : tracks) {
        if (board.track != selectedTrack) continue;
        for (const RowBox& b : rowOf(board)) {
            // For an end entry the box must be an end, and the same end as entrySlot. Otherwise
            // the box must cover entrySlot: one starting at slot 4 with a count of 3 covers 4 to
            // 6.
            const bool at = endEntry() ? (b.kind == RowBox::FrontEnd) == (entrySlot == FRONT_END) &&
                                             (b.kind == RowBox::FrontEnd || b.kind == RowBox::BackEnd)
                                       : (b.kind == RowBox::Slot || b.kind == RowBox::Rest) && b.slot <= entrySlot &&
                                             entrySlot < b.slot + b.count;
            if (!at) continue;
            // Stored relative to the screen's top left, like the row's own position.
            hintAt = Vector2D(b.x0 - left(), board.position.y);
            hintPlaced = true;
            return;
        }
    }
}

// Completes either form: selected cars are planned on a departure, an end entry plans an arriving
// train. Each refusal sets a hint and returns with selectedTrack still set, so the form stays open
// for correction.
void YardControlScreen::enter() {
    if (!yard || !selectedTrack) return;
    if (!endEntry()) {
        if (focus != 0) return;
        if (trainNumber.empty()) {
            hint = "Type the train number, then Enter";
            return;
        }
        // Any departure with this number will do here, even a departed or cancelled one;
        // planDeparture then words it as a new run.
        const TrafficControl::YardDeparture* any = yard->findDeparture(trainNumber);
        if (!any) {
            hint = "No departure is numbered " + trainNumber + " (see the Departures table)";
            return;
        }
        // The slots were recorded at the clicks and the board may have become shorter since, so
        // they are checked before they are used as indexes.
        if (firstSlot >= selectedTrack->board.size() || lastSlot >= selectedTrack->board.size()) {
            hint = "The vehicles on the track changed: click them again";
            return;
        }
        // The end argument is one past the last slot: slots 3 to 5 are passed as 3 and 6.
        const std::vector<int16_t> cars = selectedTrack->carsIn(firstSlot, lastSlot + 1);
        const TrafficControl::YardDeparture* live = yard->liveDeparture(trainNumber);
        // Cars of a departure whose route out the yard has set stay with it.
        for (const TrafficControl::YardDeparture* o : yard->departures) {
            // The departure being planned is skipped, as it may change its own cars. One car
            // shared with another departure whose route is set refuses the whole plan.
            if (o == live || !o->route || o->departed || o->cancelled || o->assignedTrack != selectedTrack) continue;
            const std::vector<int16_t> leaving = yard->plannedCars(*o);
            for (int16_t car : cars)
                if (has(leaving, car)) {
                    hint = runName(*o) + " is on its way out with " + carList(leaving) + ": plan " + trainNumber +
                           " on other cars";
                    return;
                }
        }
        // Must come before the selection is cleared, since planDeparture reads selectedTrack and
        // the slot range.
        planDeparture(live ? *live : *any, cars);
        selectedTrack = nullptr;
        return;
    }
    // The stop code is not asked for; left at 0 it goes to placeTrain as it is.
    if (trainNumber.empty() || carCount == 0) {
        if (trainNumber.empty() && carCount == 0)
            hint = "Type the train number and, after Tab, the car count";
        else if (trainNumber.empty())
            hint = "Type the train number (Tab to its field)";
        else
            hint = "Type the car count (Tab to its field)";
        return;
    }
    // An arrival planned elsewhere moves here; its places there stay,
    // without its name. One that has come or was cancelled is made anew.
    std::vector<String> said;
    // The old track and number of places are read and put into words before placeTrain is called,
    // because that call changes the plan they describe.
    const TrafficControl::YardArrival* live = yard->liveArrival(trainNumber);
    const TrafficControl::YardArrival* any = yard->findArrival(trainNumber);
    const String to = selectedTrack->code + placesText(carCount);
    if (live && live->assignedTrack) {
        said.push_back(runName(*live) + " moved from " + live->assignedTrack->code + placesText(live->units) + " to " +
                       to);
        if (live->units > 0)
            said.push_back(live->assignedTrack->code + " keeps " +
                           (live->units == 1 ? String("its planned place")
                                             : String::format("its %d planned places", int(live->units))) +
                           ", without a name");
    } else if (!live && any) {
        said.push_back(runName(*any) + (any->cancelled ? " was cancelled" : " has arrived already") + ": a new " +
                       trainNumber + ", without time or target, is planned on " + to);
        said.push_back("the yard does not route it in");
    }
    // Stays empty for a train the yard has no arrival for, or one without a track so far; then no
    // place is sought for the message either.
    hint = joined(said, "; ");
    if (!hint.empty() && !hintPlaced) placeHintAtEntry();
    yard->placeTrain(trainNumber, selectedTrack, side, carCount, stopCode);
    selectedTrack = nullptr;
}

// Works in three steps: note the state before, call assignTrack, then compare and ask the yard
// what blocks the cars. Names, tracks and cars are copied first because d may be the live
// departure that assignTrack changes.
void YardControlScreen::planDeparture(const TrafficControl::YardDeparture& d, const std::vector<int16_t>& cars) {
    // What the plan does is said on the message line, which stays after the
    // form closes: a move from other cars, cars taken from other
    // departures, and what keeps the cars from leaving.
    if (!hintPlaced) placeHintAtEntry();
    std::vector<String> said;
    // A departed or cancelled run is not moved but planned anew, so it has no earlier track or
    // cars to report.
    const bool made = d.departed || d.cancelled;
    const String name = runName(d);
    const String to = selectedTrack->code + carsText(cars);
    const TrafficControl::YardTrack* from = made ? nullptr : d.assignedTrack;
    const std::vector<int16_t> before = made ? std::vector<int16_t>() : yard->plannedCars(d);
    if (made) {
        said.push_back(name + (d.cancelled ? " was cancelled" : " has left already") + ": a new " + d.code +
                       ", without time or target, is planned on " + to);
        said.push_back("the yard does not send it");
    } else if (from && (from != selectedTrack || before != cars)) {
        said.push_back(name + " moved from " + from->code + carsText(before) + " to " + to);
    }
    // Remembers whether the plan itself has been put into words, 0 meaning it has not. In that
    // case the opening sentence is added at the end, if anything else was said.
    const size_t planned = said.size();
    // The tracks whose cars the plan may leave without a departure.
    std::vector<std::pair<const TrafficControl::YardTrack*, std::vector<int16_t>>> plannedBefore;
    // The old track is listed only when it differs from the selected one, so no track is reported
    // twice.
    if (from && from != selectedTrack) plannedBefore.emplace_back(from, carsPlanned(*yard, *from));
    plannedBefore.emplace_back(selectedTrack, carsPlanned(*yard, *selectedTrack));

    std::vector<TrafficControl::YardCarsTaken> taken;
    // Everything noted above had to be collected before this call; everything below reads the yard
    // as it leaves it.
    yard->assignTrack(trainNumber, selectedTrack, side, firstSlot, lastSlot, &taken);
    std::vector<const TrafficControl::YardDeparture*> touched;
    // Looked up again by number, because the plan may have made a new departure in place of d.
    if (const TrafficControl::YardDeparture* now = yard->liveDeparture(trainNumber)) touched.push_back(now);
    for (const TrafficControl::YardCarsTaken& t : taken) {
        // For example, if car 4 is taken from a departure of 3, 4 and 5 and it keeps 3, the
        // message says it gives up car 4 and holds car 3 only, then that car 5 is planned for no
        // departure now.
        String text = runName(*t.departure) + " gives up " + carList(t.taken);
        if (t.kept.empty())
            text += " and is planned no more";
        else
            text += " and holds " + carList(t.kept) + " only";
        said.push_back(text);
        if (!t.dropped.empty())
            said.push_back(carList(t.dropped) + (t.dropped.size() == 1 ? " is" : " are") +
                           " planned for no departure now");
        // A departure left without cars has nothing to send out, so it is not checked below.
        if (!t.kept.empty()) touched.push_back(t.departure);
    }
    // What keeps the cars of the plan, and those left to the others, from
    // leaving as planned.
    for (const TrafficControl::YardDeparture* p : touched) {
        // Only the first obstacle that applies is told for each departure: coupling to another
        // run, then unplanned cars in front, then other departures in front.
        const TrafficControl::YardWayOut way = yard->wayOut(*p);
        if (!way.coupled.empty() && way.with) {
            said.push_back(p->code + " cannot leave on its own: coupled behind " + carList(way.coupled) +
                           ", it leaves with " + way.with->code);
        } else if (!way.unplanned.empty()) {
            said.push_back(p->code + " cannot leave: " + carList(way.unplanned) +
                           (way.unplanned.size() == 1 ? " stands" : " stand") + " before it, planned for no departure");
        } else if (!way.before.empty()) {
            std::vector<String> ahead;
            // beforeCars runs parallel to before: entry k holds the cars of departure k.
            for (size_t k = 0; k < way.before.size(); ++k)
                ahead.push_back(way.before[k]->code + " (" + carList(way.beforeCars[k]) + ")");
            said.push_back(p->code + " can leave only after " + joined(ahead, ", "));
        }
    }
    // Compares each track's planned cars from before the call with those of now; the loop variable
    // hides the list of the same name above.
    for (const auto& before : plannedBefore) {
        const String kept = keptFromArrivals(*yard, *before.first, before.second);
        if (!kept.empty()) said.push_back(kept);
    }
    // A plain plan is said only when more follows.
    if (said.size() > planned && planned == 0) said.insert(said.begin(), name + " planned on " + to);
    // Empty when the plan changed nothing worth telling, for instance a first plan with a clear
    // way out.
    hint = joined(said, "; ");
}
