#pragma once
// The limits of the joining rule, in one place: where piece ends meet, when
// they run in line, when a piece lies along another, and how far the track
// tool and the line's checks reach for a track end.

namespace Scene {

// Track ends this close meet (metres).
constexpr float MeetDistance = 0.1f;
// Directions within this angle of each other run in line (radians).
constexpr float InLineAngle = 0.015f;
// Courses this close lie along each other (metres): the one tolerance of
// "lies along" and "lies where it lay".
constexpr float AlongTolerance = 0.15f;
// Join mode joins ends that meet at an angle up to this (degrees): the
// widest a switch's leg turns off its line; a switch takes no leg beyond it.
constexpr float JoinLimitDegrees = 20.0f;
// A free track end this near the pointer is where a piece starts or ends;
// track this near ahead of a free end is track the line stops short of
// (metres).
constexpr float EndReach = 2.5f;

}  // namespace Scene
