#pragma once
// The courses of deleted track a map keeps after its world body: in one
// block, the course of each deleted piece whose place a joint keeps vacant,
// so that a piece laid again along it takes the place as it would have
// before the map was saved; in a second, the courses of deleted pieces the
// line ran through where a free end still lies (scene/World.h
// deletedCourses), so that the save and the start of the modes say where
// the line is cut. Readers that stop after the world body never see the
// blocks; a map without either is written without them, and the second
// never comes without the first.
#include <cstdint>

class Stream;

namespace Scene {

class World;

// "VACP": the block of vacant places' courses.
constexpr uint32_t VacantCoursesTag = 0x50434156u;
// "DELC": the block of deleted courses where the line ends free.
constexpr uint32_t DeletedCoursesTag = 0x434C4544u;

// Writes the blocks the world has courses for.
void writeVacantCourses(Stream& stream, const World& world);
// Reads the blocks where the stream holds them (nothing else follows a
// world body); gives each named vacant place its course and the world its
// deleted courses, of which only those a free end lies on stay (the joints
// must be resolved). An entry for a joint or place the map lacks, or that
// is not vacant, and a course that is no number or has no length are
// skipped. False, with a line on the standard output naming `source` and
// the world's keptCoursesDamage and keptCoursesLostAt set, when a block is
// damaged: cut short, or counting more entries than the bytes after its
// count can hold (what was read before the damage is kept).
bool readVacantCourses(Stream& stream, World& world, const char* source);

}  // namespace Scene
