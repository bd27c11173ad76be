/*
 * Gathers the marker names used by automatic timetable runs and yard movements into one set, so a
 * name shared by several runs appears once. The timetables are walked first, then each yard, whose
 * movements go through two helpers that add to the same set.
 */
#include "traffic/RunMarkers.h"

#include "traffic/Control.h"
#include "traffic/Route.h"
#include "traffic/Timetable.h"
#include "traffic/TimetableEntry.h"
#include "traffic/Yard.h"

namespace TrafficControl {

namespace {

void departureMarker(const YardDeparture& departure, std::set<String>& markers) {
    // The scheduled track counts only while no track is assigned.
    const YardTrack* track = departure.assignedTrack ? departure.assignedTrack : departure.scheduledTrack;
    if (!departure.ai || !track) return;
    const String& marker = departure.direction == 1 ? track->marker1 : track->marker2;
    if (!marker.empty()) markers.insert(marker);
}

void arrivalMarkers(const YardArrival& arrival, std::set<String>& markers) {
    if (!arrival.ai || !arrival.target) return;
    // Every path of the target counts, whichever one the train will come in by.
    for (const YardArrivePath& path : arrival.target->arrives)
        if (!path.marker.empty()) markers.insert(path.marker);
}

}  // namespace

std::set<String> runMarkers(const Control& system) {
    std::set<String> markers;
    for (const auto& entry : system.timetables)
        for (const TimetableEntry* run : entry.second->entries) {
            // The route is dereferenced below, so a run without one must be skipped here.
            if (!run->automatic || !run->route) continue;
            for (const auto& marker : run->route->aiMarkers)
                if (!marker.second.empty()) markers.insert(marker.second);
        }
    for (const Yard* yard : system.yards) {
        for (const YardSchedule* schedule : yard->schedules) {
            for (const YardDeparture& departure : schedule->departures) departureMarker(departure, markers);
            for (const YardArrival& arrival : schedule->arrivals) arrivalMarkers(arrival, markers);
        }
        // Movements the yard holds outside its schedules; a marker already found there is not
        // added twice.
        for (const YardDeparture* departure : yard->departures) departureMarker(*departure, markers);
        for (const YardArrival* arrival : yard->arrivals) arrivalMarkers(*arrival, markers);
    }
    return markers;
}

}  // namespace TrafficControl
