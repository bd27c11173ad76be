/*
 * Turns the duties of a train into a list of run entries, enters their calls at the platforms and
 * steps through the runs as the clock advances. The methods share currentIndex and prepared: calls
 * are entered from the current run on, and prepared is cleared when the calls of all entries are
 * withdrawn, so that a later departure can enter them again. An automatic run leaves as an order
 * in the control's outgoing queue. Its service carries the run index in its name, and by that
 * index the orders of passed runs are found and removed.
 */
#include "traffic/Timetable.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <list>
#include "foundation/XMLNode.h"
#include "traffic/AiService.h"
#include "traffic/Block.h"
#include "traffic/Control.h"
#include "traffic/ExpectedArrival.h"
#include "traffic/Message.h"
#include "traffic/Platform.h"
#include "traffic/Route.h"
#include "traffic/ServiceOrder.h"
#include "traffic/TimetableEntry.h"
#include "traffic/TrainRecord.h"

namespace TrafficControl {

namespace {

// The entry constructor tests for this same value and then sets layover to -1.
const uint32_t noNextTime = 0xFFFFFFFFu;

// A decimal field of at most two characters, kept to 8 bits; nothing
// beyond the end of the text reads 0.
uint32_t field(const String& text, unsigned at, unsigned count = 2) {
    if (at >= text.length) return 0;
    return (uint32_t)(std::strtoul(text.substr(at, count).c_str(), nullptr, 10) & 0xFF);
}

// The run index of a timetable run's service named "<code>/<index>", else -1.
long runIndexOf(const AiService* service, const String& code) {
    if (!service || service->kind != AiService::timetableRun) return -1;
    const String& name = service->name;
    // With code "12", the name "12/3" gives 3, "123/4" fails on the character after the code, and
    // "12/3a" fails below on its unread rest. The length test comes first, so at least one
    // character follows the slash.
    if (name.length <= code.length + 1 || name.substr(0, code.length) != code || name.c_str()[code.length] != '/')
        return -1;
    char* end = nullptr;
    const long index = std::strtol(name.c_str() + code.length + 1, &end, 10);
    return *end == '\0' && index >= 0 ? index : -1;
}

// "HH:MM:SS" of exactly eight characters.
bool startTime(const String& text, uint32_t& time) {
    if (text.length != 8) return false;
    // "08:05:30" gives 28800 + 300 + 30 = 29130 seconds; the characters between the fields are
    // skipped unread.
    time = field(text, 0) * 3600 + field(text, 3) * 60 + field(text, 6);
    return true;
}

// The start of the following duty, read without a length check: seconds
// from the last two characters (the whole of a shorter text).
uint32_t followingTime(const String& text) {
    const uint32_t seconds = text.length < 3 ? field(text, 0, text.length) : field(text, text.length - 2);
    return field(text, 0) * 3600 + field(text, 3) * 60 + seconds;
}

// Several calls can touch one platform, so duplicates go first and each list is sorted once. The
// order by address only brings equal pointers together for std::unique.
void sortTouched(std::vector<Platform*>& touched) {
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    for (Platform* p : touched) p->sortExpected();
}

} // namespace

Timetable::Timetable(Control* control_, const String& code_) : control(control_), code(code_) {}

Timetable::Timetable(Control* control_, const XMLNode* element, bool automatic) : control(control_) {
    // Without an element or a control the timetable stays empty and unprepared.
    if (!element || !control) return;
    code = element->getAttribute("code");
    const std::vector<XMLNode*> duties = element->getChildren("duty", "*", true);
    for (size_t i = 0; i < duties.size(); ++i) {
        const XMLNode* duty = duties[i];
        const String& routeCode = duty->getAttribute("route");
        auto found = control->routes.find(routeCode);
        if (found == control->routes.end() || !found->second) {
            std::printf("Unknown route in duty - %s\n", routeCode.c_str());
            continue;
        }
        uint32_t time = 0;
        if (!startTime(duty->getAttribute("time"), time)) continue;
        const uint32_t nextTime = i + 1 < duties.size() ? followingTime(duties[i + 1]->getAttribute("time")) : noNextTime;
        // The index counts entries, not duties, because a skipped duty gets no entry; next() and
        // currentIndex rely on an entry's index being its position in the list.
        TimetableEntry* entry = new TimetableEntry(this, (uint32_t)entries.size(), duty->getAttribute("code"),
                                                   duty->getAttribute("number"), found->second, time, nextTime);
        entries.push_back(entry);
        entry->readDuty(duty, automatic);
    }
    prepare();
}

Timetable::~Timetable() {
    // The calls were entered with pointers to these entries, so they are withdrawn before the
    // entries are deleted.
    withdrawArrivals(nullptr, nullptr);
    for (TimetableEntry* e : entries) {
        // The record may already be bound to another entry, so its link is cleared only while it
        // still points here.
        if (e->train && e->train->entry == e) e->train->entry = nullptr;
        delete e;
    }
}

// With after null, entering starts at the first stop. Otherwise the stops up to and including the
// first one at that station are passed over, each writing its time to plannedTime. For a run at
// 36000 with stops at 0, 120 and 300 seconds, and after naming the second, plannedTime ends as
// 36120 and only the call at 36300 is entered.
void Timetable::enterCalls(TimetableEntry* entry, bool clockCondition, Station* after, uint32_t* plannedTime,
                           std::vector<Platform*>& touched) {
    if (!entry->route) return;
    bool entering = after == nullptr;
    for (RouteStop* stop : entry->route->stops) {
        if (!stop->platform) continue;
        const uint32_t t = entry->time + stop->time;
        if (!entering) {
            if (plannedTime) *plannedTime = t;
            if (stop->platform->station == after) entering = true;
            continue;
        }
        if (stop->kind != RouteStop::Departure && stop->kind != RouteStop::Stop && stop->kind != RouteStop::Pass)
            continue;
        // Under the clock condition a call is left out once its time plus the run's delay has
        // passed: planned for 36120 with a delay of 60, it is still entered at 36180 but not at
        // 36181.
        if (clockCondition && control->clock > entry->delay + t) continue;
        stop->platform->addExpectedArrival(entry, stop, t, stop->kind != RouteStop::Pass);
        touched.push_back(stop->platform);
    }
}

void Timetable::prepare() {
    if (prepared) return;
    prepared = 1;
    std::vector<Platform*> touched;
    for (size_t i = currentIndex; i < entries.size(); ++i) enterCalls(entries[i], true, nullptr, nullptr, touched);
    sortTouched(touched);
}

// Calls already entered are not looked for here, so this belongs after a withdrawal of all calls;
// trainDeparted calls it only while prepared is 0.
uint32_t Timetable::reprepare(Station* station) {
    prepared = 1;
    uint32_t plannedTime = 0;
    std::vector<Platform*> touched;
    for (size_t i = currentIndex; i < entries.size(); ++i) {
        // Only the current run can be partly done, so later runs are entered from their first
        // stop. With a null station the clock filters the calls, as in prepare().
        if (i == currentIndex && station) enterCalls(entries[i], false, station, &plannedTime, touched);
        else enterCalls(entries[i], station == nullptr, nullptr, nullptr, touched);
    }
    sortTouched(touched);
    return plannedTime;
}

void Timetable::withdrawArrivals(TimetableEntry* entry, Platform* keep) {
    if (!entry) {
        prepared = 0;
        for (TimetableEntry* e : entries) withdrawArrivals(e, keep);
        return;
    }
    // The loop runs over a copy and the entry's set is emptied first, so iteration stays valid
    // even if destroy() changes that set.
    const std::set<ExpectedArrival*> calls = entry->arrivals;
    entry->arrivals.clear();
    for (ExpectedArrival* a : calls)
        if (a->platform != keep) a->destroy();
}

void Timetable::update(float) {
    TimetableEntry* e = current();
    if (!e) return;
    const bool hadTrain = e->train != nullptr;
    const uint32_t clock = control->clock;

    // A run that nobody ran and that is over.
    if (!e->train && clock > e->endTime) {
        // The index must grow first, because withdrawPassedOrders takes back only orders whose
        // index is below it. One run at most is skipped per call, so a backlog clears over several
        // updates.
        ++currentIndex;
        withdrawPassedOrders();
        e = current();
        if (!e) return;
    }

    // Hand the run to the train waiting first in a block with a marker.
    if (e->automatic && e->train && clock + 10u > e->time) {
        TrainRecord* record = e->train;
        Block* block = record->block;
        if (block && block->firstTrain() == record && e->route) {
            auto marker = e->route->aiMarkers.find(block);
            if (marker != e->route->aiMarkers.end()) {
                AiService* service = createService();
                control->outgoing.push_back(new MessageAIOrder(marker->second, service));
                // Cleared so that the next update does not queue a second order for the same run.
                e->automatic = 0;
            }
        }
    }

    // A run with a train is followed by the train describer.
    if (hadTrain || e->train) return;
    if (clock > e->time + 120u) e->markLate();
    // This also clears prepared, so when a train does run after all, its first departure enters
    // the remaining calls again through reprepare.
    if (clock > e->time + 300u) withdrawArrivals(nullptr, nullptr);
}

void Timetable::withdrawPassedOrders() {
    if (!control) return;
    std::list<Message*>& queue = control->outgoing;
    for (auto it = queue.begin(); it != queue.end();) {
        auto* order = (*it)->type == Message::aiOrder ? static_cast<MessageAIOrder*>(*it) : nullptr;
        const long index = order ? runIndexOf(order->service, code) : -1;
        if (index >= 0 && uint32_t(index) < currentIndex) {
            if (control->liveServices.count(order->service)) delete order->service;
            delete order;
            it = queue.erase(it);
        } else {
            ++it;
        }
    }
}

AiService* Timetable::createService() {
    TimetableEntry* e = current();
    if (!e) return nullptr;
    // The name, such as "12/3", is what runIndexOf later takes apart to recognise orders of passed
    // runs, so both must keep the same format.
    AiService* service = new AiService(AiService::timetableRun, e->trainCode,
                                       String::format("%s/%d", code.c_str(), (int)currentIndex), control);
    if (e->route) service->scrollSign = e->route->scrollSign;
    if (currentIndex + 1 < entries.size() && entries[currentIndex + 1]->route)
        service->nextScrollSign = entries[currentIndex + 1]->route->scrollSign;

    if (e->route) {
        for (const RouteStop* stop : e->route->stops) {
            ServiceOrder* order = new ServiceOrder();
            order->name = stop->station;
            order->keys = stop->stopNames;
            order->actionFlags = stop->actions;
            order->count = (int8_t)stop->stopFlag;
            order->signText = stop->scrollSign;
            order->time = e->time + stop->time;
            // The route's values are set first and the duty's override replaces only what its
            // flags mark as given. The first override with the stop's station wins.
            for (const TimetableStation& s : e->stations) {
                if (s.code != stop->station) continue;
                // The value is cut to 8 bits and then read as signed, so 255 becomes -1.
                if (s.flags & TimetableStation::hasStopValue) order->count = (int8_t)(uint8_t)s.stopValue;
                if (s.flags & TimetableStation::hasScrollSign) order->signText = s.scrollSign;
                break;
            }
            service->addOrder(order);
            if (stop->via) service->viaNames.insert(stop->station);
        }
    }

    service->joinFlag = e->joinSplit;
    service->joinInfo = e->joinInfo;
    service->joinSignFlag = e->joinSignNumber;
    service->splitFlag = e->split;
    service->splitInfo = e->splitInfo;
    service->splitCab = e->splitCab;
    service->splitMove = e->splitMove;
    for (int i = 0; i < 2; ++i) {
        service->signDestinations[i] = e->signDestinations[i];
        service->signNumbers[i] = e->signNumbers[i];
    }
    return service;
}

} // namespace TrafficControl
