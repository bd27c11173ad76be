#pragma once
// The course of each deleted piece whose place a joint keeps vacant, kept in
// a block after a map's world body, so that a piece laid again along it
// takes the place as it would have before the map was saved. Readers that
// stop after the world body never see the block; a map without vacant
// places is written without it.
#include <cstdint>

class Stream;

namespace Scene {

class World;

// "VACP": the block's tag.
constexpr uint32_t VacantCoursesTag = 0x50434156u;

// Writes the block when any vacant place knows its deleted piece.
void writeVacantCourses(Stream& stream, const World& world);
// Reads the block where the stream holds one (nothing else follows a world
// body); gives each named vacant place its course. An entry for a joint or
// place the map lacks, or that is not vacant, is skipped. False, with a
// line on the standard output naming `source`, when the block is damaged
// (the places read before the damage keep their courses).
bool readVacantCourses(Stream& stream, World& world, const char* source);

}  // namespace Scene
