// A scenario's situation in play: the surprise and the ships that join at a later minute.
#include "flow/situation.h"

#include <algorithm>
#include <cmath>

#include "core/geometry.h"

namespace kv {

void Situation::drawSurprise(Game& g) const {
    if (settings_.surprisedSide < 0) return;
    // As the surprise entry: a whole number of minutes from the minimum to the maximum.
    const double lo = settings_.surpriseMinimum, hi = settings_.surpriseMaximum;
    const double n = hi - lo + 1;
    const double r = g.rnd.next();
    g.s.surpriseMinutes = static_cast<float>(std::max(0.0, (lo - 1) + (std::floor(r * n) + 1)));
}

void Situation::holdLateShips(Game& g) {
    held_.clear();
    for (const ShipArrival& a : settings_.arrivals) {
        if (a.index < 1 || a.index > g.s.count()) continue;
        Ship& ship = g.s.ship(a.index);
        if (ship.flotation == 0) continue;  // sunk before the battle: nothing comes
        held_.push_back({a.index, a.minute, ship.flotation});
        ship.flotation = 0;
    }
}

void Situation::admitShips(Game& g, float minute) {
    std::erase_if(held_, [&](const Held& h) {
        if (static_cast<float>(h.minute) > minute) return false;
        // It comes from where it would be after steaming on its course and speed, unseen, for
        // the minutes before its own.
        Ship& ship = g.s.ship(h.ship);
        const float miles = ship.speed / 60 * static_cast<float>(h.minute - 1);
        ship.x += std::sin(ship.course / DEG_PER_RAD) * miles;
        ship.y += std::cos(ship.course / DEG_PER_RAD) * miles;
        ship.flotation = h.flotation;
        return true;
    });
}

void Situation::releaseAll(Game& g) {
    for (const Held& h : held_) g.s.ship(h.ship).flotation = h.flotation;
    held_.clear();
}

void Situation::attach(CyclePhases& phases) {
    if (settings_.arrivals.empty()) return;
    // Detection comes just before the clock moves on to the next minute.
    phases.detect = [this, detect = phases.detect](Game& g) {
        admitShips(g, g.s.battleTime + 1);
        detect(g);
    };
    phases.battleOver = [this, over = phases.battleOver](Game& g) {
        releaseAll(g);
        return over(g);
    };
}

}  // namespace kv
