// The loss of one ship of a group of like ships: the group gives up that ship's share of its
// guns, rounds, magazines, torpedoes and buoyancy, and fights on with one ship fewer.
#include "combat/ship_loss.h"

#include "screen/layout.h"

namespace kv {

namespace {

// A count scaled by f, rounded up with a probability equal to its fraction.
int16_t scaledCount(Game& g, int16_t count, float f) {
    return static_cast<int16_t>(fnRandomRound(g.rnd, static_cast<float>(count) * f));
}

}  // namespace

bool losesWholeShips(const Ship& t) { return t.shipsInGroup >= 2.0f; }

void loseShipFromGroup(Game& g, int t) {
    Ship& ship = g.s.ship(t);
    if (!losesWholeShips(ship)) return;  // its callers apply the hit instead
    const float n = ship.shipsInGroup;
    const float f = (n - 1.0f) / n;

    for (int k = 1; k <= GUN_GROUPS; ++k) {
        TurretGroup& grp = ship.guns[static_cast<size_t>(k)];
        grp.turrets = scaledCount(g, grp.turrets, f);
        grp.ammunition = scaledCount(g, grp.ammunition, f);
        grp.magazines = fnRandomRound(g.rnd, grp.magazines * f);
    }
    ship.torpedoes.mounts = scaledCount(g, ship.torpedoes.mounts, f);
    ship.torpedoes.reloads = scaledCount(g, ship.torpedoes.reloads, f);

    setTextColour(g, 12);
    g.con.print("Ship ");
    g.con.printLine(ship.flotation < 500.0f ? "sinks!" : "wrecked!");
    if (g.events) g.events->lostFromGroup(g.s, t, ship.flotation >= 500.0f);
    g.con.beep();
    setTextColour(g, 7);

    ship.torpedoes.loaded = fnRandomRound(g.rnd, ship.torpedoes.loaded * f);
    if (ship.flotation < 500.0f) ship.flotation *= f;  // a group aground stays aground
    ship.shipsInGroup = n - 1.0f;
}

}  // namespace kv
