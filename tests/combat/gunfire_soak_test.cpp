// Random salvos between random ships: whatever the draws, the battle state stays sound.
#include <cmath>

#include "combat/salvo.h"
#include "screen/layout.h"
#include "combat_fixture.h"

using namespace kvtest;

namespace {

class GunfireSoak : public CombatTest {};

// Checks the listed float fields and each group's magazines for NaN or infinity.
bool finite(const Ship& t) {
    float values[] = {t.flotation, t.maxSpeed, t.turnRate, t.radar, t.damage, t.shipsInGroup,
                      t.torpedoes.loaded};
    for (float v : values)
        if (!std::isfinite(v)) return false;
    for (int k = 1; k <= 4; ++k)
        if (!std::isfinite(t.guns[static_cast<size_t>(k)].magazines)) return false;
    return true;
}

TEST_F(GunfireSoak, RandomSalvosKeepTheStateSound) {
    // A fixed seed makes every run draw the same ships and 3000 salvos, so a failure recurs at the
    // salvo number printed; set-up and salvos share this one generator.
    Random seeded(2026);
    Game game{s, con, seeded};
    auto uniform = [&](float lo, float hi) { return lo + (hi - lo) * seeded.next(); };
    auto whole = [&](int lo, int hi) {
        return static_cast<int16_t>(lo + static_cast<int>(seeded.next() * static_cast<float>(hi - lo + 1)));
    };
    // Ships alternate between side 1 and side 0 by number; the last one gets flotation 1000
    // against 2 to 40 for the rest.
    const int shipCount = 8;
    s.shipCount = shipCount;
    for (int i = 1; i <= shipCount; ++i) {
        Ship& t = s.ship(i);
        t = makeShip("Ship" + std::to_string(i), static_cast<float>(i % 2), uniform(-10, 10),
                     uniform(-10, 10));
        t.shipsInGroup = static_cast<float>(whole(1, 4));
        t.beltArmor = uniform(0, 16);
        t.deckArmor = uniform(0, 7);
        t.flotation = i == shipCount ? 1000 : uniform(2, 40);
        t.damageFactor = uniform(0.5f, 3);
        t.radar = static_cast<float>(whole(0, 4));
        t.course = whole(0, 359);
        for (int k = 1; k <= 4; ++k) {
            TurretGroup& grp = t.guns[static_cast<size_t>(k)];
            grp.turrets = whole(0, 4);
            grp.calibre = uniform(4, 18);
            grp.barrelLength = whole(40, 55);
            grp.ammunition = whole(0, 400);
            // Magazine counts come out as whole or half numbers from 0 to 3.5, so zero and
            // fractional counts both occur.
            grp.magazines = static_cast<float>(whole(0, 3)) + (whole(0, 1) ? 0.5f : 0.0f);
            grp.shellWeight = grp.calibre * grp.calibre * grp.calibre / 2;
            grp.sideArmor = uniform(0, 18);
            grp.topArmor = uniform(0, 8);
        }
        t.torpedoes.mounts = whole(0, 4);
        t.torpedoes.reloads = whole(0, 16);
        t.torpedoes.loaded = static_cast<float>(whole(0, 16));
    }

    for (int salvo = 0; salvo < 3000; ++salvo) {
        const int firer = whole(1, shipCount);
        // Draws from one fewer ship and steps over the firer, so the target is never the firer and
        // each other ship is equally likely.
        int target = whole(1, shipCount - 1);
        if (target >= firer) ++target;
        s.currentShip = static_cast<int16_t>(firer);
        s.targetShip = static_cast<int16_t>(target);
        s.salvo.fireDirection = whole(1, 4);
        s.computerOpponent = static_cast<float>(whole(0, 1));
        const TurretGroup& grp = s.ship(firer).guns[static_cast<size_t>(s.salvo.fireDirection)];
        // Range, aspect, hit chance and shell count are set directly, so resolveSalvo runs without
        // the aiming code; range is a fraction of the firing group's maximum.
        s.salvo.fireRange = uniform(0, 1) * grp.maxRange;
        s.salvo.targetAspect = uniform(0, 359.99f);
        s.salvo.hitChance = uniform(0, 0.7f);
        s.salvo.shellsInSalvo = static_cast<float>(whole(0, 24));

        const Ship before = s.ship(target);
        resolveSalvo(game);
        const Ship& after = s.ship(target);

        ASSERT_TRUE(finite(after)) << "salvo " << salvo;
        // Damage never falls and a group keeps at least one ship, while speed, flotation and ship
        // count never rise and every count stays at or above zero.
        ASSERT_GE(after.damage, before.damage) << "salvo " << salvo;
        ASSERT_GE(after.shipsInGroup, 1) << "salvo " << salvo;
        ASSERT_LE(after.shipsInGroup, before.shipsInGroup);
        ASSERT_LE(after.maxSpeed, before.maxSpeed) << "salvo " << salvo;
        ASSERT_GE(after.maxSpeed, 0);
        ASSERT_LE(after.flotation, before.flotation);
        for (int k = 1; k <= 4; ++k) {
            const TurretGroup& gp = after.guns[static_cast<size_t>(k)];
            ASSERT_GE(gp.turrets, 0);
            ASSERT_GE(gp.ammunition, 0);
            ASSERT_GE(gp.magazines, 0);
        }
        ASSERT_GE(after.torpedoes.mounts, 0);
        ASSERT_GE(after.torpedoes.reloads, 0);
        ASSERT_GE(after.torpedoes.loaded, 0);
        // Every 50 salvos the screen and the backend's recorded events start afresh.
        if (salvo % 50 == 0) {
            con.cls();
            usePromptWindow(game);
            backend.clearEvents();
        }
    }
}

}  // namespace
