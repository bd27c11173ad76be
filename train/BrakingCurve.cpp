/*
 * Works out how far a train needs to brake for a target, and what speed and deceleration that
 * target demands now. distance() sums the braking stages from the present speed, while speedAt()
 * evaluates the curve at the remaining distance and folds the result into the caller's running
 * values. A nonzero switchSpeed selects two stages in both. The decelerations are divisors, so
 * those in use must not be zero.
 */
#include "train/BrakingCurve.h"

#include <cmath>

float BrakingCurve::distance(float v) const {
    const float s = switchSpeed;
    float d;
    if (s != 0.0f) {
        d = float((v * v - s * s) / (2.0f * decel)) + s * s / (2.0f * lowDecel);
    } else {
        d = v * v / (2.0f * decel);
        if (endSpeed > 0.0f) d = float((v * v - endSpeed * endSpeed) / (2.0f * decel));
    }
    return d + 5.0f + offset;
}

namespace {
// -v^2 / (2 x span); a span of zero or less with the train moving means
// stopping at once (the strongest demand of a curve), and a standing train
// needs nothing.
float required(float v, float span, float endSpeed) {
    if (v == 0.0f) return 0.0f;
    float r = -v * v / (2.0f * span);
    if (span <= 0.0f || !std::isfinite(r)) return v <= endSpeed ? 0.0f : -3.0f;
    return r;
}
}  // namespace

void BrakingCurve::speedAt(float v, float& allowed, float& accel, float& dist, bool& applies, float d) const {
    if (d < offset) {
        if (endSpeed < allowed) allowed = endSpeed;
        float inside = v <= endSpeed ? 0.0f : -3.0f;
        if (inside < accel) accel = inside;
        dist = d - offset;
        return;
    }
    const float s = switchSpeed;
    float c, r;
    if (s == 0.0f) {
        const float e = endSpeed;
        c = std::sqrt(e * e + 2.0f * decel * (d - offset));
        // The span is stretched to where the train would stand still. With endSpeed 10, decel 1
        // and 150 m left, the curve allows 20 and the span is 200, so a train at 20 needs exactly
        // -1.
        r = required(v, float(e * e / (2.0f * decel) + d - offset), e);
    } else {
        const float m = s * s / (2.0f * lowDecel) + offset;
        if (d <= m) {
            c = std::sqrt(2.0f * lowDecel * (d - offset));
            r = required(v, d, 0.0f);
        } else {
            const float t = d - m;
            c = std::sqrt(s * s + 2.0f * decel * t);
            r = required(v, t + s * s / (2.0f * decel) - offset, 0.0f);
        }
    }
    if (c < allowed) {
        allowed = c;
        accel = r;
        dist = d - offset;
        applies = true;
    } else if (r < accel) {
        accel = r;
        if (d - offset < dist || dist == 0.0f) dist = d - offset;
        applies = true;
    }
}
