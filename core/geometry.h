#pragma once
// The plane of the battle: x east, y north, nautical miles; bearings clockwise from north.
// Every conversion between degrees and radians uses the factor 57.3.

namespace kv {

inline constexpr float DEG_PER_RAD = 57.3f;

// SQR(dx^2 + dy^2).
float rangeOf(float dx, float dy);
// Compass bearing of the vector (dx east, dy north): above 0 and up to 360 (due north is 360,
// the zero vector 90).
float bearingOf(float dx, float dy);
// Into 0 <= a < 360.
float normalizeBearing(float a);
// Bearing b measured clockwise from the bow of a ship steering course c.
float relativeBearing(float b, float c);

}  // namespace kv
