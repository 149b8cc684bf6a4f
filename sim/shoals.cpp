// Running aground on the shoal circles of the land map.
#include "sim/shoals.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/geometry.h"

namespace kv {

namespace {

// One step away from the centre: the set-down point, computed with sines and cosines in single
// precision, may land a hair inside the circle. The step is taken on the scale of the largest
// value in the offset from the centre, not of the point itself: near zero a step of the point's
// own last binary place would hardly move the offset.
float awayFrom(float v, float centre, float step) {
    if (v > centre) return v + step;
    if (v < centre) return v - step;
    return v;
}

}  // namespace

void shoalTest(Game& g, int ship) {
    BattleState& s = g.s;
    Ship& sh = s.ship(ship);
    if (sh.flotation <= 0.0f) return;  // a wreck on the bottom does not run aground
    const int count = std::clamp(static_cast<int>(s.shoalCount), 0, MAX_SHOALS);
    for (int k = 1; k <= count; ++k) {
        const float cx = s.shoalX[static_cast<size_t>(k)];
        const float cy = s.shoalY[static_cast<size_t>(k)];
        const float r2 = s.shoalRadiusSquared[static_cast<size_t>(k)];
        const float dx = sh.x - cx;
        const float dy = sh.y - cy;
        if (!(dx * dx + dy * dy < r2)) continue;  // on the edge or outside

        g.con.printLine(sh.name + " runs aground!");
        g.con.beep();
        float r = g.rnd.next();
        sh.damage = sh.damage + sh.speed * (r + 1.0f);
        sh.speed = 0.0f;
        sh.flotation = 1000.0f;
        sh.maxSpeed = 0.0f;

        // Set down on the edge, on the line from the centre through the ship (due east when
        // the ship lies on the centre itself).
        const float b = bearingOf(dx, dy) / DEG_PER_RAD;
        const float radius = std::sqrt(r2);
        float x = radius * std::sin(b) + cx;
        float y = radius * std::cos(b) + cy;
        float step = std::numeric_limits<float>::epsilon() *
                     std::max({std::fabs(x), std::fabs(y), std::fabs(cx), std::fabs(cy), radius});
        for (int i = 0; i < 4; ++i) {
            const float ex = x - cx, ey = y - cy;
            if (!(ex * ex + ey * ey < r2)) break;
            x = awayFrom(x, cx, step);
            y = awayFrom(y, cy, step);
            step *= 2.0f;
        }
        sh.x = x;
        sh.y = y;
        if (g.events) g.events->grounded(s, ship);
        return;
    }
}

}  // namespace kv
