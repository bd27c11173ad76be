#include "track/VacantCourses.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "foundation/Stream.h"
#include "scene/World.h"
#include "track/LineCuts.h"
#include "track/LostCourseEnds.h"
#include "track/Track.h"
#include "track/TrackJoint.h"
#include "track/TrackRecord.h"

namespace Scene {

namespace {

const uint32_t BlockVersion = 1;
// The fewest bytes an entry takes: a course is its type, two frames of a
// flags byte at least and the vertical radius; a vacant place's entry adds
// the joint and the place.
const uint32_t CourseBytes = 1 + 1 + 1 + 4;
const uint32_t PlaceBytes = 4 + 1 + CourseBytes;

// A block that counts more entries than the bytes after its count can hold.
struct CountBeyondStream {
    uint32_t count;
    int left;
};

bool finite(const Vector3D& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(const TrackFrame& f) { return finite(f.position) && finite(f.angles); }

void writeCourse(Stream& stream, const Track& course) {
    stream.writeValue<uint8_t>(course.type);
    TrackRecord::writeFrame(stream, course.start);
    TrackRecord::writeFrame(stream, course.end);
    stream.writeValue<float>(course.verticalCurveRadius);
}

// One course; null for one no laid piece could have (not numbers, no
// length, longer than the longest piece).
std::shared_ptr<Track> readCourse(Stream& stream) {
    const uint8_t type = TrackRecord::readExact<uint8_t>(stream);
    TrackFrame start, end;
    TrackRecord::readFrame(stream, &start);
    TrackRecord::readFrame(stream, &end);
    const float radius = TrackRecord::readExact<float>(stream);
    if (!finite(start) || !finite(end) || !std::isfinite(radius)) return nullptr;
    auto course = std::make_shared<Track>(nullptr, type, &start, &end, 0);
    if (radius != 0.0f) {
        // The heights follow the vertical curve.
        course->verticalCurveRadius = radius;
        course->rebuild();
    }
    if (!std::isfinite(course->length) || course->length <= 0.0f || course->length > Track::kMaxAutoLength)
        return nullptr;
    return course;
}

// A block's count of entries of at least `bytes` each; damage where the
// stream cannot hold that many.
uint32_t readCount(Stream& stream, uint32_t bytes) {
    const uint32_t count = TrackRecord::readExact<uint32_t>(stream);
    const int left = std::max(0, stream.size() - stream.tell());
    if (uint64_t(count) * bytes > uint64_t(left)) throw CountBeyondStream{count, left};
    return count;
}

}  // namespace

void writeVacantCourses(Stream& stream, const World& world) {
    struct Entry {
        uint32_t joint;
        uint8_t place;
        const Track* course;
    };
    std::vector<Entry> entries;
    for (const auto& entry : world.joints)
        if (const TrackJoint* joint = entry.second)
            for (size_t k = 0; k < joint->branches.size() && k < 256; ++k)
                if (joint->branches[k].vacant() && joint->branches[k].was)
                    entries.push_back({joint->id, uint8_t(k), joint->branches[k].was.get()});
    std::vector<const Track*> deleted;
    for (const auto& course : world.deletedCourses)
        if (course) deleted.push_back(course.get());
    if (entries.empty() && deleted.empty()) return;
    // The first block always comes, so that a reader that knows only it
    // stops after it.
    stream.writeValue<uint32_t>(VacantCoursesTag);
    stream.writeValue<uint32_t>(BlockVersion);
    stream.writeValue<uint32_t>(uint32_t(entries.size()));
    for (const Entry& e : entries) {
        stream.writeValue<uint32_t>(e.joint);
        stream.writeValue<uint8_t>(e.place);
        writeCourse(stream, *e.course);
    }
    if (deleted.empty()) return;
    stream.writeValue<uint32_t>(DeletedCoursesTag);
    stream.writeValue<uint32_t>(BlockVersion);
    stream.writeValue<uint32_t>(uint32_t(deleted.size()));
    for (const Track* course : deleted) writeCourse(stream, *course);
}

bool readVacantCourses(Stream& stream, World& world, const char* source) {
    String damage;
    try {
        // Nothing after the body: no block (a file stream reads nothing at
        // its end, a memory stream fails).
        uint32_t tag = 0;
        if (stream.eof() || stream.read(&tag, 4, 1) != 1) return true;
        if (tag != VacantCoursesTag) throw StreamError{258};
        if (TrackRecord::readExact<uint32_t>(stream) != BlockVersion) throw StreamError{259};
        const uint32_t count = readCount(stream, PlaceBytes);
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t jointId = TrackRecord::readExact<uint32_t>(stream);
            const uint8_t place = TrackRecord::readExact<uint8_t>(stream);
            std::shared_ptr<Track> course = readCourse(stream);
            TrackJoint* joint = world.findJoint(jointId);
            if (!course || !joint || place >= joint->branches.size() || !joint->branches[place].vacant()) continue;
            joint->branches[place].was = course;
        }
        if (stream.eof() || stream.read(&tag, 4, 1) != 1) return true;
        if (tag != DeletedCoursesTag) throw StreamError{258};
        if (TrackRecord::readExact<uint32_t>(stream) != BlockVersion) throw StreamError{259};
        const uint32_t deleted = readCount(stream, CourseBytes);
        for (uint32_t i = 0; i < deleted; ++i)
            if (std::shared_ptr<Track> course = readCourse(stream)) world.deletedCourses.push_back(course);
    } catch (const StreamError& error) {
        damage = String::format("stream error %d", int(error.code));
    } catch (const CountBeyondStream& beyond) {
        damage = String::format("a block counts %u courses, more than the %d bytes after its count can hold",
                                unsigned(beyond.count), beyond.left);
    }
    // Only the courses a free end lies on are kept (as after an edit).
    forgetMendedCourses(world);
    if (damage.empty()) return true;
    std::printf("Map %s: the courses of deleted track kept after its body are damaged (%s); "
                "a piece laid at such a place takes it only where it runs on in line\n",
                source, damage.c_str());
    std::fflush(stdout);
    world.keptCoursesDamage = String(source);
    world.keptCoursesLostAt = endsNamedByNoCut(world);
    return false;
}

}  // namespace Scene
