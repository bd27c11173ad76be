/*
 * Builds a yard from an activity's element and the yard file it names, and answers look-ups by
 * code or name. Loading runs in the constructor and reads targets and tracks first, because the
 * departures and arrivals of a schedule are tied to them by pointer. The yard owns its targets and
 * tracks until its destructor, while blocks are only referred to and forgetBlocks drops those
 * references. Among entries sharing a code, the find functions take the first, the live ones skip
 * those done or cancelled, and the planned ones prefer the track asked about.
 */
#include "traffic/Yard.h"
#include <cctype>
#include <cstdio>
#include <memory>
#include "foundation/DataFiles.h"
#include "foundation/FileStream.h"
#include "foundation/XMLError.h"
#include "foundation/XMLNode.h"
#include "traffic/Control.h"
#include "traffic/Route.h"

namespace TrafficControl {

namespace {

// Decimal integer: leading blanks and a sign, digits up to the first other
// character, none giving 0; the caller cuts it to its width.
int64_t decimal(const char* text) {
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r') ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    // Unsigned, so that too many digits wrap around instead of overflowing a signed value, which
    // would be undefined.
    uint64_t value = 0;
    while (*text >= '0' && *text <= '9') value = value * 10u + (uint64_t)(*text++ - '0');
    return (int64_t)(negative ? 0u - value : value);
}

int64_t decimal(const String& text) { return decimal(text.c_str()); }

int64_t attribute(const XMLNode* e, const char* name) { return decimal(e->getAttribute(name)); }

// Any other text, the empty one included, means manual.
uint8_t mode(const String& text) {
    if (text == "semi") return 1;
    if (text == "auto") return 2;
    return 0;
}

// Hours, minutes and seconds of an eight-character text.
void timeFields(const String& text, uint32_t fields[3]) {
    // The fields start at characters 0, 3 and 6, as in 08:30:15. The characters between them are
    // not checked.
    for (int i = 0; i < 3; ++i) fields[i] = (uint32_t)decimal(text.substr((unsigned)i * 3u, 2));
}

// The time of a schedule entry: its fields are cut to 8 bits.
uint32_t entryTime(const String& text) {
    uint32_t f[3];
    timeFields(text, f);
    // 08:30:15 gives 28800 + 1800 + 15 = 30615. A field of -1 counts as 255 after the cut.
    return (f[0] & 0xFF) * 3600u + (f[1] & 0xFF) * 60u + (f[2] & 0xFF);
}

// Names the system does not know are left out, so the result may be shorter than the list; the
// order is kept.
std::vector<Block*> blockList(Control* control, const String& names) {
    std::vector<Block*> found;
    for (const String& n : splitYardList(names, ','))
        if (Block* b = control->findBlock(n)) found.push_back(b);
    return found;
}

} // namespace

uint32_t parseYardTime(const String& text) {
    // 0 stands for a text of the wrong length as well as for midnight; load reads it as not given
    // for the automatic times.
    if (text.length != 8) return 0;
    uint32_t f[3];
    timeFields(text, f);
    return f[0] * 3600u + f[1] * 60u + f[2];
}

// Empty pieces between separators are kept, but a separator at the end adds none: "a,,b," gives a,
// an empty piece and b. An empty text gives no pieces, and blanks are not trimmed.
std::vector<String> splitYardList(const String& text, char separator) {
    std::vector<String> pieces;
    uint32_t begin = 0;
    for (uint32_t i = 0; i < text.length; ++i) {
        if (text.data[i] != separator) continue;
        pieces.push_back(String(text.data + begin, i - begin));
        begin = i + 1;
    }
    if (begin < text.length) pieces.push_back(String(text.data + begin, text.length - begin));
    return pieces;
}

Yard::Yard(Control* control_, const XMLNode* element, bool allAutomatic) : control(control_) {
    if (element) load(element, allAutomatic);
}

// Blocks named by tracks and paths are not deleted here, as the yard does not own them.
Yard::~Yard() {
    for (auto& t : tracks) delete t.second;
    for (auto& t : targets) delete t.second;
    for (YardDeparture* d : departures) delete d;
    for (YardArrival* a : arrivals) delete a;
    for (YardSchedule* s : schedules) delete s;
}

void Yard::load(const XMLNode* element, bool allAutomatic) {
    // The modes are read before anything can fail, so they hold even when the yard file is missing
    // or unreadable. Each early return below also leaves out the schedules, which could not find
    // their targets and tracks.
    departuresMode = mode(element->getAttribute("departures"));
    arrivalsMode = mode(element->getAttribute("arrivals"));

    const String& pack = element->getAttribute("pack");
    const String& file = element->getAttribute("file");
    if (file.empty()) return;
    std::unique_ptr<XMLNode> document;
    {
        // The stream lives only in this inner scope and is closed once the document is parsed; the
        // document outlives it.
        std::unique_ptr<FileStream> stream(openDataFile(pack, "Activities/" + file));
        if (!stream) return;
        try {
            document.reset(XMLNode::fromStream(*stream, false, 0, ""));
        } catch (const XMLError& error) {
            std::printf("Yard file %s::%s cannot be read: XML error at line %d\n", pack.c_str(), file.c_str(),
                        (int)error.line);
            std::fflush(stdout);
            return;
        }
    }
    if (!document) return;

    for (const XMLNode* t : document->getChildren("target", "*", true)) {
        YardTarget* target = new YardTarget();
        target->name = t->getAttribute("name");
        // A new name gives a null slot, for which the delete does nothing. A repeated name
        // replaces the earlier target, and as no schedule has been read yet, no entry points to
        // the deleted one.
        YardTarget*& slot = targets[target->name];
        delete slot;
        slot = target;
        for (const String& s : splitYardList(t->getAttribute("stops"), ',')) target->stops.insert(s);
        target->actionFlags = actionFlags(t->getAttribute("actions"));
        for (const XMLNode* d : t->getChildren("depart", "*", true)) {
            YardDepartPath path;
            path.block = control->findBlock(d->getAttribute("block"));
            path.free = blockList(control, d->getAttribute("free"));
            // A path is kept only when its block exists, whereas unknown blocks in its free list
            // are merely dropped.
            if (path.block) target->departs.push_back(path);
        }
        for (const XMLNode* a : t->getChildren("arrive", "*", true)) {
            YardArrivePath path;
            path.block = control->findBlock(a->getAttribute("block"));
            path.start = control->findBlock(a->getAttribute("start"));
            path.marker = a->getAttribute("marker");
            // An arrival path needs both its ends.
            if (path.block && path.start) target->arrives.push_back(path);
        }
    }

    for (const XMLNode* t : document->getChildren("track", "*", true)) {
        YardTrack* track = new YardTrack();
        track->code = t->getAttribute("code");
        track->marker1 = t->getAttribute("marker1");
        track->marker2 = t->getAttribute("marker2");
        track->start1 = control->findBlock(t->getAttribute("start1"));
        track->start2 = control->findBlock(t->getAttribute("start2"));
        const String& position = t->getAttribute("position");
        // For "120,-45" the reading stops at the comma and gives 120; the loop then finds the
        // first comma and reads -45 behind it. Without a comma positionY keeps its default.
        track->positionX = (int16_t)decimal(position);
        for (uint32_t i = 0; i < position.length; ++i)
            if (position.data[i] == ',') {
                track->positionY = (int16_t)decimal(position.c_str() + i + 1);
                break;
            }
        track->length = (uint32_t)attribute(t, "length");
        track->direction = (int32_t)attribute(t, "direction");
        track->spaceMin = (uint32_t)attribute(t, "spacemin");
        track->spaceRound = (uint32_t)attribute(t, "spaceround");
        track->blocks = blockList(control, t->getAttribute("blocks"));
        // As with targets, the last track of a code wins.
        YardTrack*& slot = tracks[track->code];
        delete slot;
        slot = track;
    }

    // Schedules stand in the activity's element, while the targets and tracks above came from the
    // yard file.
    for (const XMLNode* s : element->getChildren("shedule", "*", true)) {
        YardSchedule* schedule = new YardSchedule();
        schedule->name = s->getAttribute("name");
        schedule->time = parseYardTime(s->getAttribute("time"));
        schedule->autoDeparturesTime = parseYardTime(s->getAttribute("autodepartures"));
        // Without an automatic time of its own the schedule's time serves: time 08:00:00 and no
        // autodepartures give 28800 for both.
        if (!schedule->autoDeparturesTime) schedule->autoDeparturesTime = schedule->time;
        schedule->autoArrivalsTime = parseYardTime(s->getAttribute("autoarrivals"));
        if (!schedule->autoArrivalsTime) schedule->autoArrivalsTime = schedule->time;

        for (const XMLNode* d : s->getChildren("depart", "*", true)) {
            YardDeparture departure;
            departure.target = findTarget(d->getAttribute("target"));
            departure.scheduledTrack = findTrack(d->getAttribute("track"));
            departure.timeText = d->getAttribute("time");
            // The length is tested here because a bad time could not be told from midnight later.
            // The entry is still a local value, so skipping it leaves nothing to free.
            if (!departure.target || !departure.scheduledTrack || departure.timeText.length != 8) continue;
            departure.time = entryTime(departure.timeText);
            departure.code = d->getAttribute("code");
            departure.train = d->getAttribute("train");
            departure.direction = (int8_t)attribute(d, "direction");
            // allAutomatic overrides the attribute, which otherwise must be exactly "true".
            departure.ai = allAutomatic || d->getAttribute("ai") == "true";
            departure.units = (uint8_t)attribute(d, "units");
            departure.stop = (uint8_t)attribute(d, "stop");
            departure.signNumber = (uint16_t)attribute(d, "signnumber");
            departure.signDestination = d->getAttribute("signdest");
            schedule->departures.push_back(departure);
        }
        for (const XMLNode* a : s->getChildren("arrive", "*", true)) {
            YardArrival arrival;
            arrival.target = findTarget(a->getAttribute("target"));
            arrival.scheduledTrack = findTrack(a->getAttribute("track"));
            arrival.timeText = a->getAttribute("time");
            if (!arrival.target || !arrival.scheduledTrack || arrival.timeText.length != 8) continue;
            arrival.time = entryTime(arrival.timeText);
            arrival.code = a->getAttribute("code");
            arrival.train = a->getAttribute("train");
            arrival.direction = (int8_t)attribute(a, "direction");
            arrival.ai = allAutomatic || a->getAttribute("ai") == "true";
            arrival.units = (uint8_t)attribute(a, "units");
            const String& stop = a->getAttribute("stop");
            // S and C share the byte with plain numbers, so 254 and 255 written as digits read the
            // same as these letters.
            arrival.stop = stop == "S" ? 254 : stop == "C" ? 255 : (uint8_t)decimal(stop);
            schedule->arrivals.push_back(arrival);
        }
        // The yard's list owns the schedule from here on. It is added even when all its entries
        // were skipped.
        schedules.push_back(schedule);
    }
}

// The tracks and targets themselves stay, so pointers to them held by schedules, departures and
// arrivals remain good; only what refers to blocks is cleared.
void Yard::forgetBlocks() {
    for (auto& t : tracks) {
        t.second->start1 = t.second->start2 = nullptr;
        t.second->blocks.clear();
    }
    for (auto& t : targets) {
        t.second->departs.clear();
        t.second->arrives.clear();
    }
    pendingRenumbers.clear();
}

// Null for an unknown code, which load uses to drop schedule entries. The search adds nothing to
// the map; a null entry there would break forgetBlocks, which follows each pointer.
YardTrack* Yard::findTrack(const String& code) const {
    auto found = tracks.find(code);
    return found == tracks.end() ? nullptr : found->second;
}

YardTarget* Yard::findTarget(const String& name) const {
    auto found = targets.find(name);
    return found == targets.end() ? nullptr : found->second;
}

// Departed and cancelled entries count too, so with a repeated code this may return one that is
// done while a later one is still live.
YardDeparture* Yard::findDeparture(const String& code) const {
    for (YardDeparture* d : departures)
        if (d->code == code) return d;
    return nullptr;
}

YardArrival* Yard::findArrival(const String& code) const {
    for (YardArrival* a : arrivals)
        if (a->code == code) return a;
    return nullptr;
}

YardDeparture* Yard::liveDeparture(const String& code) const {
    for (YardDeparture* d : departures)
        if (d->code == code && !d->departed && !d->cancelled) return d;
    return nullptr;
}

YardArrival* Yard::liveArrival(const String& code) const {
    for (YardArrival* a : arrivals)
        if (a->code == code && !a->arrived && !a->cancelled) return a;
    return nullptr;
}

// A code may occur more than once. With two live departures of one code, the first planned on
// track A and the second on B, asking for B gives the second and asking for a third track gives
// the first. Only when none is live does a finished or cancelled one come back, and null means the
// code is unknown.
YardDeparture* Yard::plannedDeparture(const String& code, const YardTrack& track) const {
    for (YardDeparture* d : departures)
        if (d->code == code && !d->departed && !d->cancelled && d->assignedTrack == &track) return d;
    YardDeparture* live = liveDeparture(code);
    return live ? live : findDeparture(code);
}

// The same order of choice as for departures, with arrived in place of departed.
YardArrival* Yard::plannedArrival(const String& code, const YardTrack& track) const {
    for (YardArrival* a : arrivals)
        if (a->code == code && !a->arrived && !a->cancelled && a->assignedTrack == &track) return a;
    YardArrival* live = liveArrival(code);
    return live ? live : findArrival(code);
}

} // namespace TrafficControl

TrafficControl::Yard* Control::addYard(const XMLNode* element, bool allAutomatic) {
    // The constructor already looks up blocks in this system, so they must exist before the call.
    TrafficControl::Yard* yard = new TrafficControl::Yard(this, element, allAutomatic);
    // The yard is added even when its file could not be read; it then has no tracks, targets or
    // schedules, and the caller still gets a pointer that is not null.
    yards.push_back(yard);
    return yard;
}
