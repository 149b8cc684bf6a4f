/*
 * Distance and compass-bearing arithmetic on the battle plane, with angles in degrees.
 */
#include "core/geometry.h"

#include <cmath>

namespace kv {

float rangeOf(float dx, float dy) { return std::sqrt(dx * dx + dy * dy); }

float bearingOf(float dx, float dy) {
    if (dy == 0.0f) return dx >= 0.0f ? 90.0f : 270.0f;
    // t is the angle off the north-south line and the tests below pick its quadrant, so dx 1, dy
    // -1 gives about 135.
    float t = std::atan(std::fabs(dx / dy)) * DEG_PER_RAD;
    if (dx >= 0.0f && dy < 0.0f) return 180.0f - t;
    if (dx <= 0.0f && dy < 0.0f) return 180.0f + t;
    if (dx <= 0.0f && dy > 0.0f) return 360.0f - t;
    // Only dx > 0 with dy > 0 gets here; due north already returned 360 above.
    return t;
}

float normalizeBearing(float a) {
    float r = a;
    if (!std::isfinite(r)) return 0.0f;  // never loop forever on a corrupt value
    if (std::fabs(r) > 1.0e6f) r = std::fmod(r, 360.0f);  // steps of 360 no longer change it
    while (r < 0.0f) r += 360.0f;
    while (r >= 360.0f) r -= 360.0f;
    return r;
}

float relativeBearing(float b, float c) { return normalizeBearing(b - c); }

}  // namespace kv
