// The limits of the stored fields, and courses brought into range when a battle is loaded.
#include "core/ship_fields.h"

#include <cmath>

#include "core/geometry.h"

namespace kv {

const char* limitFault(Limit l, float v) {
    switch (l) {
    case Limit::Finite:
        return std::isfinite(v) ? nullptr : "is not a finite number";
    case Limit::Side:
        return v == 0.0f || v == 1.0f ? nullptr : "must be 0 or 1";
    case Limit::Rudder:
        // Zero and above always pass; below zero only -1 or -2 do, so -0.5 is refused.
        return !(v < 0.0f) || v == -1.0f || v == -2.0f
                   ? nullptr
                   : "below 0 must be -1 (rudder jammed right) or -2 (jammed left)";
    case Limit::None:
    case Limit::Course:
        break;
    }
    return nullptr;
}

// Walks SHIP_FIELDS only, so just the ship's own course fields (orderedCourse, course) are brought
// into range, never group or spread fields.
bool normaliseCourses(Ship& r) {
    bool changed = false;
    for (const auto& f : SHIP_FIELDS) {
        if (f.limit != Limit::Course) continue;
        const float v = r.*f.real;
        const float n = normalizeBearing(v);
        // A field is written back only when it moved, e.g. 370 becoming 10, so the result tells
        // whether anything changed.
        if (n != v) {
            r.*f.real = n;
            changed = true;
        }
    }
    return changed;
}

}  // namespace kv
