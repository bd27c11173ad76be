/*
 * Finds the free ends of track that a train can reach but that neither a buffer stop nor a line
 * cut accounts for, and checks a recorded list of such places against the world as it now is.
 */
#include "track/LostCourseEnds.h"

#include <algorithm>

#include "foundation/InWords.h"
#include "track/JoiningLimits.h"
#include "track/LineCuts.h"
#include "track/Track.h"

namespace Scene {

namespace {

bool within(const std::vector<Vector3D>& places, const Vector3D& at) {
    return std::any_of(places.begin(), places.end(),
                       [&](const Vector3D& p) { return (p - at).length() <= MeetDistance; });
}

}  // namespace

std::vector<Vector3D> endsNamedByNoCut(const World& world) {
    // Cuts of every kind count here, so a vacant turnout place within MeetDistance hides an end
    // too.
    std::vector<Vector3D> cuts;
    for (const LineCut& cut : lineCuts(world)) cuts.push_back(cut.at);
    std::vector<Vector3D> ends;
    for (const auto& end : reachedFreeEnds(world)) {
        const Vector3D at = end.second ? end.first->end.position : end.first->start.position;
        // Two unjoined ends lying together give one place, the first met.
        if (!bufferStopAt(*end.first, end.second) && !within(cuts, at) && !within(ends, at)) ends.push_back(at);
    }
    std::sort(ends.begin(), ends.end(),
              [](const Vector3D& a, const Vector3D& b) { return a.x != b.x ? a.x < b.x : a.z < b.z; });
    return ends;
}

std::vector<Vector3D> stillNamedByNoCut(const World& world, const std::vector<Vector3D>& recorded) {
    const std::vector<Vector3D> now = endsNamedByNoCut(world);
    std::vector<Vector3D> still;
    // The recorded position is kept, in its recorded order, not the end's present one.
    for (const Vector3D& at : recorded)
        if (within(now, at)) still.push_back(at);
    return still;
}

String placesInWords(const std::vector<Vector3D>& places) {
    std::vector<String> words;
    // Height is left out: x 402.04, z 600 reads "at 402.0, 600.0".
    for (const Vector3D& at : places) words.push_back(String::format("at %.1f, %.1f", at.x, at.z));
    return inWords(words);
}

}  // namespace Scene
