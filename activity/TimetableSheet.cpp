/*
 * Turns a timetable element and the traffic control's runs into a grid of texts, all within the
 * constructor. Route codes and station lines are collected first, because they decide which runs
 * get a column and which cells it has. Cell i of a column belongs to stations[i], hidden lines
 * included, and that pairing must survive any change. The columns are finally sorted by their time
 * at the sort station.
 */
#include "activity/TimetableSheet.h"

#include <algorithm>
#include <set>

#include "foundation/XMLNode.h"
#include "traffic/Control.h"
#include "traffic/Platform.h"
#include "traffic/Route.h"
#include "traffic/Station.h"
#include "traffic/Timetable.h"
#include "traffic/TimetableEntry.h"

namespace {

// The first stop of the route, in route order, at a platform of the station.
const TrafficControl::RouteStop* stopAt(const TrafficControl::Route& route, const String& station) {
    // Stops lacking a platform or station are skipped. A route that calls twice at a station shows
    // only its first call.
    for (const TrafficControl::RouteStop* stop : route.stops)
        if (stop && stop->platform && stop->platform->station && stop->platform->station->name == station)
            return stop;
    return nullptr;
}

String noteOf(const TrafficControl::TimetableEntry& entry) {
    const String splitText = entry.splitCodes[0] + " and " + entry.splitCodes[1];
    if (entry.joinSplit && entry.split)
        return "Couple with train " + entry.partnerCode + ", decouple to " + splitText;
    if (entry.joinSplit) return "Couple with train " + entry.partnerCode;
    if (entry.split) return "Decouple to " + splitText;
    return String();
}

}  // namespace

String TimetableSheet::timeText(uint32_t seconds) {
    // Seconds are dropped and hours wrap at 256, not at 24: 90000 gives "25:00".
    return String::format("%.2d:%.2d", int((seconds / 3600u) % 256u), int((seconds % 3600u) / 60u));
}

TimetableSheet::TimetableSheet(const XMLNode* timetable, Control* control) {
    if (!timetable) return;
    title = timetable->getAttribute("title");
    const String sort = timetable->getAttribute("sort");
    std::set<String> routeCodes;
    for (const XMLNode* route : timetable->getChildren("route", "*", true)) routeCodes.insert(route->text);

    for (const XMLNode* station : timetable->getChildren("station", "*", true)) {
        StationLine line;
        line.code = station->getAttribute("code");
        const String& group = station->getAttribute("group");
        if (group.empty()) {
            line.visible = station->getAttribute("visible") == "false" ? 0 : 1;
            line.topLevel = 1;
        } else {
            auto head = std::find_if(stations.begin(), stations.end(),
                                     [&](const StationLine& s) { return s.code == group; });
            // A member is dropped when its head has not been read yet, so heads must come earlier
            // in the document.
            if (head == stations.end()) continue;
            // A head marked invisible is itself still listed, being top level; the mark only hides
            // its members.
            line.visible = head->visible;
            line.topLevel = 0;
        }
        stations.push_back(line);
    }

    // Without a control the sheet keeps its stations but has no runs.
    if (!control) return;
    for (const auto& named : control->timetables) {
        if (!named.second) continue;
        for (const TrafficControl::TimetableEntry* entry : named.second->entries) {
            if (!entry || !entry->route || !routeCodes.count(entry->route->code)) continue;
            ServiceColumn service;
            service.label = entry->dutyCode;
            for (const StationLine& line : stations) {
                const TrafficControl::RouteStop* stop = stopAt(*entry->route, line.code);
                if (!stop) {
                    // The empty cell keeps the later cells on their own station lines.
                    service.cells.push_back(String());
                    continue;
                }
                // The stop's time is an offset from the run's: 28800 + 600 = 29400, shown as
                // "08:10".
                const uint32_t t = entry->time + stop->time;
                service.cells.push_back(stop->kind == TrafficControl::RouteStop::Pass ? String("    |") : timeText(t));
                // A passing time counts for sorting too. Runs without the sort station keep
                // NO_TIME and go last.
                if (line.code == sort) service.sortTime = t;
            }
            service.note = noteOf(*entry);
            services.push_back(std::move(service));
        }
    }
    // Stable, so runs with equal times stay in the order they were read.
    std::stable_sort(services.begin(), services.end(),
                     [](const ServiceColumn& a, const ServiceColumn& b) { return a.sortTime < b.sortTime; });
}

size_t TimetableSheet::listedCount() const {
    return size_t(std::count_if(stations.begin(), stations.end(), [](const StationLine& s) { return s.listed(); }));
}
