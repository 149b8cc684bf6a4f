#pragma once
// A small battle for the gunnery tests: ship 1 ("Arden", side 0) fires 16-inch guns at ship 2
// ("Bastion", side 1), 10 miles due north of it, through the headless screen.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "combat/salvo.h"
#include "core/game.h"
#include "core/random.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/headless/headless_backend.h"

namespace kvtest {

using namespace kv;

inline TurretGroup makeGroup(int16_t turrets, float trainLeft, float trainRight) {
    TurretGroup t;
    t.turrets = turrets;
    t.gunsPerTurret = 3;
    t.rateOfFire = 1.5f;
    t.ammunition = 300;
    t.calibre = 16;
    t.maxRange = 20;
    t.sideArmor = 16;
    t.topArmor = 7;
    t.trainLeft = trainLeft;
    t.trainRight = trainRight;
    t.magazines = 2;
    t.shellWeight = 2700;
    t.barrelLength = 45;
    return t;
}

inline Ship makeShip(const std::string& name, float side, float x, float y) {
    Ship sh;
    sh.name = name;
    sh.length = 800;
    sh.beam = 108;
    sh.beltArmor = 12;
    sh.deckArmor = 5;
    sh.flotation = 30;
    sh.maxSpeed = 28;
    sh.turnRate = 20;
    sh.radar = 3;
    sh.side = side;
    sh.damageFactor = 1;
    sh.shipsInGroup = 1;
    sh.guns[1] = makeGroup(3, 210, 150);
    sh.guns[2] = makeGroup(1, 30, 330);
    sh.guns[3] = makeGroup(2, 30, 150);
    sh.guns[4] = makeGroup(2, 210, 330);
    sh.torpedoes.mounts = 2;
    sh.torpedoes.tubesPerMount = 4;
    sh.torpedoes.loaded = 8;
    sh.torpedoes.reloads = 8;
    sh.torpedoes.diameter = 21;
    sh.torpedoes.warhead = 700;
    sh.x = x;
    sh.y = y;
    sh.detected = 1;
    return sh;
}

class CombatTest : public ::testing::Test {
protected:
    Display display;
    HeadlessBackend backend;
    Console con{display, backend};
    BattleState s;
    ScriptedRandom draws;
    Game g{s, con, draws};

    void SetUp() override {
        con.setFast(true);
        resetBattle();
    }

    void resetBattle() {
        clearBattleState(s);
        setJamSideNames(s);
        s.displayMode = 2;
        s.shipCount = 2;
        s.ship(1) = makeShip("Arden", 0, 0, 0);
        s.ship(2) = makeShip("Bastion", 1, 0, 10);
        s.currentShip = 1;
        s.targetShip = 2;
        s.fireDirection = 1;
        s.fireRange = 10;
        s.targetAspect = 180;
        con.cls();
        usePromptWindow(g);
    }

    void script(std::initializer_list<float> rs) {
        for (float r : rs) draws.push(r);
    }

    std::string screen() const { return screenText(display); }
    // The status panel part (columns 54 to 80) of a row.
    std::string panel(int row) const { return rowText(display, row).substr(53); }
};

}  // namespace kvtest
