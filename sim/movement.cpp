// One minute of ship movement: half a minute on the old course and speed, then the turn, the
// speed change and the torpedo reload, then half a minute on the new course and speed.
#include "sim/movement.h"

#include <algorithm>
#include <cmath>

#include "core/geometry.h"
#include "sim/shoals.h"

namespace kv {

namespace {

// Sign of v: -1, 0 or 1.
float sgn(float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); }

// A course is kept in 0 <= c < 360.
float keptCourse(float c) { return normalizeBearing(c); }

void turnShip(Game& g, Ship& sh) {
    const float course = sh.course;
    if (sh.turnRate < 0.0f) {
        // Jammed rudder: -1 swings to the right, -2 to the left, by up to twice the speed in
        // degrees; the ordered course means nothing to it.
        float r = g.rnd.next();
        sh.course = keptCourse(course + (sh.turnRate * 4.0f + 6.0f) * r * sh.speed);
        return;
    }
    // The turn this minute, at the speed the ship has now (a negative speed turns like none).
    float maxTurn = sh.turnRate * std::sqrt(std::max(sh.speed, 0.0f) / 30.0f);
    float d = course - sh.orderedCourse;
    if (std::fabs(d) <= 180.0f)
        d = -d;
    else
        d = sgn(d) * (360.0f - std::fabs(d));
    // d is now the turn toward the ordered course by the shorter way, positive to the right.
    if (std::fabs(d) <= maxTurn)
        sh.course = keptCourse(sh.orderedCourse);
    else
        sh.course = keptCourse(course + sgn(d) * maxTurn);
}

void changeSpeed(Ship& sh) {
    float diff = sh.orderedSpeed - sh.speed;
    if (std::fabs(diff) <= 4.0f)
        sh.speed = sh.orderedSpeed;
    else
        sh.speed = sh.speed + sgn(diff) * 4.0f;
}

void reloadTorpedoes(Game& g, Ship& sh) {
    TorpedoBattery& t = sh.torpedoes;
    if (t.reloads <= 0) return;
    if (static_cast<int>(t.tubesPerMount) * static_cast<int>(t.reloads) <= 0) return;
    if (sh.detected < 0) return;  // under fire this minute: the crews have other work

    float r = g.rnd.next();
    sh.torpedoReload += static_cast<float>(t.mounts) * t.reloadRate * (r + 0.5f);
    float reloads = static_cast<float>(t.reloads);
    if (sh.torpedoReload > reloads) sh.torpedoReload = reloads;

    // Whole torpedoes go into the tubes; the fraction carries over to the next minute.
    float n = std::floor(sh.torpedoReload);
    reloads -= n;
    t.loaded += n;
    sh.torpedoReload -= n;

    // More torpedoes than tubes: the surplus goes back to the reloads.
    float excess = static_cast<float>(t.mounts) * static_cast<float>(t.tubesPerMount) - t.loaded;
    if (excess < 0.0f) {
        t.loaded += excess;
        reloads -= excess;
        sh.torpedoReload = 0.0f;
    }
    t.reloads = static_cast<int16_t>(std::nearbyint(reloads));
}

}  // namespace

void advanceHalfMinute(Game& g, int ship) {
    Ship& sh = g.s.ship(ship);
    const float c = sh.course / DEG_PER_RAD;
    sh.x = sh.x + sh.speed * std::sin(c) / 120.0f;
    sh.y = sh.y + std::cos(c) * sh.speed / 120.0f;
}

void resolveShipMovement(Game& g) {
    const int count = std::clamp(g.s.count(), 0, MAX_SHIPS);
    for (int s = 1; s <= count; ++s) {
        Ship& sh = g.s.ship(s);
        if (sh.flotation > 0.0f) {
            advanceHalfMinute(g, s);
            if (sh.orderedSpeed < 0.0f)
                sh.orderedSpeed = 0.0f;
            else if (sh.orderedSpeed > sh.maxSpeed)
                sh.orderedSpeed = sh.maxSpeed;
            turnShip(g, sh);
            changeSpeed(sh);
            reloadTorpedoes(g, sh);
            advanceHalfMinute(g, s);
        }
        if (sh.flotation < 500.0f) shoalTest(g, s);
    }
}

}  // namespace kv
