// Detection at the start of every minute: sighting within visibility, radar within radar range,
// and land between two ships hiding them from each other.
#include "sim/detection.h"

#include <algorithm>
#include <cmath>

#include "core/geometry.h"
#include "screen/layout.h"

namespace kv {

namespace {

// v within [a, b] or [b, a], both ends included; the test passes when the bounds are equal
// (the segment has no extent in that direction). A NaN never lies within.
bool within(float v, float a, float b) {
    if (a == b) return true;
    const float lo = std::min(a, b), hi = std::max(a, b);
    return v >= lo && v <= hi;
}

}  // namespace

CoastSightLines::CoastSightLines(const BattleState& s) {
    // Segments run between consecutive points of one coastline; a break entry (coastX 99 or
    // more) ends a coastline and no segment touches it. The edge that closes a coastline back to
    // its first point is not land for this purpose.
    const int count = std::min(static_cast<int>(s.coastPointCount), MAX_COAST_POINTS);
    const auto isBreak = [&s](int k) { return s.coastX[static_cast<size_t>(k)] >= 99.0f; };
    // Blocks follow the coastlines: a new one begins with each coastline and after BLOCK
    // segments, so that each covers a compact stretch of coast.
    std::array<bool, MAX_COAST_POINTS + 1> startsBlock{};
    bool runStart = true;
    int k = 1;
    while (k + 1 <= count) {
        if (isBreak(k + 1)) {
            k += 2;
            runStart = true;
            continue;
        }
        if (!isBreak(k)) {
            const auto k0 = static_cast<size_t>(k), k1 = static_cast<size_t>(k + 1);
            startsBlock[static_cast<size_t>(segmentCount_)] = runStart;
            segments_[static_cast<size_t>(segmentCount_++)] =
                Segment{s.coastX[k0], s.coastY[k0], s.coastX[k1], s.coastY[k1]};
            runStart = false;
        } else {
            runStart = true;
        }
        k += 1;
    }
    for (int i = 0; i < segmentCount_; ++i) {
        const Box sb = boxOf(segments_[static_cast<size_t>(i)]);
        if (blockCount_ == 0 || startsBlock[static_cast<size_t>(i)] ||
            i - blocks_[static_cast<size_t>(blockCount_ - 1)].first == BLOCK) {
            blocks_[static_cast<size_t>(blockCount_++)] = Block{sb, i, i + 1};
            continue;
        }
        Block& b = blocks_[static_cast<size_t>(blockCount_ - 1)];
        b.last = i + 1;
        b.box.xlo = std::min(b.box.xlo, sb.xlo);
        b.box.xhi = std::max(b.box.xhi, sb.xhi);
        b.box.ylo = std::min(b.box.ylo, sb.ylo);
        b.box.yhi = std::max(b.box.yhi, sb.yhi);
        b.box.spansX = b.box.spansX && sb.spansX;
        b.box.spansY = b.box.spansY && sb.spansY;
    }
}

CoastSightLines::Box CoastSightLines::boxOf(const Segment& sg) {
    return Box{std::min(sg.x3, sg.x4), std::max(sg.x3, sg.x4), std::min(sg.y3, sg.y4),
               std::max(sg.y3, sg.y4), sg.x3 != sg.x4, sg.y3 != sg.y4};
}

// A crossing point must lie within the x range of both lines whenever both have an extent in x
// (and the same for y): lines whose ranges do not meet in such a direction cannot cross, and
// that is decided without the slopes. A line without extent in a direction (a vertical segment
// takes a steep slope in place of its infinite one; a segment of two equal points is a
// horizontal line of no length) rules nothing out in that direction.
bool CoastSightLines::apart(const Box& a, const Box& b) {
    if (a.spansX && b.spansX && (a.xhi < b.xlo || a.xlo > b.xhi)) return true;
    if (a.spansY && b.spansY && (a.yhi < b.ylo || a.ylo > b.yhi)) return true;
    return false;
}

bool CoastSightLines::blocked(float x1, float y1, float x2, float y2) const {
    const Box sight = boxOf(Segment{x1, y1, x2, y2});
    for (int bi = 0; bi < blockCount_; ++bi) {
        const Block& b = blocks_[static_cast<size_t>(bi)];
        if (apart(sight, b.box)) continue;
        for (int i = b.first; i < b.last; ++i) {
            const Segment& sg = segments_[static_cast<size_t>(i)];
            if (apart(sight, boxOf(sg))) continue;
            if (sightLineCrosses(x1, y1, x2, y2, sg.x3, sg.y3, sg.x4, sg.y4)) return true;
        }
    }
    return false;
}

bool sightLineCrosses(float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                      float y4) {
    // Lines in slope form; a vertical one takes the steep slope (rise * 100) instead. Two
    // vertical lines are parallel, whatever their lengths make of their steep slopes.
    if (x4 == x3 && x2 == x1) return false;
    const float m2 = x4 != x3 ? (y4 - y3) / (x4 - x3) : (y4 - y3) * 100.0f;
    const float m1 = x2 != x1 ? (y2 - y1) / (x2 - x1) : (y2 - y1) * 100.0f;
    if (m1 == m2) return false;  // parallel (or the same line): never a crossing
    const float xi = (x3 * m2 - y3 - x1 * m1 + y1) / (m2 - m1);
    const float yi = (xi - x3) * m2 + y3;
    return within(xi, x3, x4) && within(yi, y3, y4) && within(xi, x1, x2) && within(yi, y1, y2);
}

void detectContacts(Game& g) {
    findContacts(g.s);
    reportContacts(g);
}

void findContacts(BattleState& s) {
    const int count = std::clamp(s.count(), 0, MAX_SHIPS);
    const bool land = s.coastPointCount >= 2;
    const CoastSightLines coast(s);

    for (int i = 1; i <= count - 1; ++i) {
        Ship& a = s.ship(i);
        if (a.flotation == 0.0f) continue;  // sunk: neither sees nor is seen
        for (int j = i + 1; j <= count; ++j) {
            Ship& b = s.ship(j);
            if (a.sideIndex() == b.sideIndex()) continue;
            if (b.flotation == 0.0f) continue;
            if (a.detected == 1 && b.detected == 1) continue;  // nothing left to learn

            const float d = rangeOf(a.x - b.x, a.y - b.y);
            if (d > s.visibility && d > s.radarRange) continue;
            if (land && a.damageFactor != 0.0f && b.damageFactor != 0.0f &&
                coast.blocked(a.x, a.y, b.x, b.y))
                continue;

            // Out of action (damage 100 or more): still seen, but sees nothing.
            const bool aActive = a.damage < 100.0f;
            const bool bActive = b.damage < 100.0f;
            if (d < s.visibility) {
                if (bActive) a.detected = 1;
                if (aActive) b.detected = 1;
            }
            // Radar only reports what the eye has not seen.
            if (d < s.radarRange) {
                if (aActive && a.radar > 2.0f && b.detected == 0) b.detected = 2;
                if (bActive && b.radar > 2.0f && a.detected == 0) a.detected = 2;
            }
        }
    }
}

void reportContacts(Game& g) {
    const BattleState& s = g.s;
    const int count = std::clamp(s.count(), 0, MAX_SHIPS);
    // Side 1's contacts first, then side 2's, each in ship order.
    setTextColour(g, 7);
    for (int side = 0; side <= 1; ++side) {
        for (int i = 1; i <= count; ++i) {
            const Ship& sh = s.ship(i);
            if (sh.sideIndex() != side) continue;
            if (sh.detected == 1)
                g.con.printLine(sh.name + " sighted");
            else if (sh.detected == 2)
                g.con.printLine("Contact detected by Radar");
            if (g.events && (sh.detected == 1 || sh.detected == 2))
                g.events->sighted(s, i, sh.detected == 2);
        }
    }
}

}  // namespace kv
