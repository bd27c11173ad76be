#pragma once
// How a train slows down towards a target: at `decel` down to `switchSpeed`,
// then at `lowDecel` to a standstill (or, with switchSpeed 0, at `decel` down
// to `endSpeed`), ending `offset` metres before the target.

struct BrakingCurve {
    float endSpeed = 0.0f;     // m/s; used only when switchSpeed is 0
    float decel = 0.0f;        // m/s^2, positive
    float offset = 0.0f;       // metres short of the target
    float switchSpeed = 0.0f;  // m/s; 0: single stage
    float lowDecel = 0.0f;     // m/s^2 below switchSpeed

    // Metres needed to come down from `speed`, with a margin of 5 m and the offset.
    float distance(float speed) const;

    // Folds the limit for a target `remaining` metres ahead into the running
    // minimum of several targets: the allowed speed, the acceleration needed
    // now (negative), the distance to the nearest limiting target, and whether
    // any curve limited them. Start with allowed high, accel >= 0, targetDistance
    // 0 and applies false, then call once per target.
    void speedAt(float speed, float& allowedSpeed, float& accelDemand, float& targetDistance, bool& applies,
                 float remaining) const;
};
