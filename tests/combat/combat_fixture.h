/*
 * Sets up the two-ship battle every gunnery test starts from: SetUp turns off screen delays and
 * calls resetBattle, which clears the state, puts ships from makeShip in slots 1 and 2, aims a
 * salvo from the first at the second and hands the screen to the prompt window. Tests queue the
 * draws the code under test will take with script, and read results from the screen or the status
 * panel.
 */
#pragma once
// A small battle for the gunnery tests: ship 1 ("Arden", side 0) fires 16-inch guns at ship 2
// ("Bastion", side 1), 10 miles due north of it, through the headless screen.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "combat/salvo.h"
#include "screen/layout.h"
#include "tests/support/headless_game.h"
#include "tests/support/turret_group.h"

namespace kvtest {

using namespace kv;

// Every test ship gets the same hull, armour, four turret groups and two torpedo mounts, so only
// name, side and position differ; detected 1 counts as sighted in the target checks.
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

class CombatTest : public ::testing::Test, public HeadlessGame {
protected:
    void SetUp() override {
        con.setFast(true);
        resetBattle();
    }

    // Table-driven tests call this again to start each case from the same battle on a cleared
    // screen.
    void resetBattle() {
        clearBattleState(s);
        setJamSideNames(s);
        s.displayMode = 2;
        s.shipCount = 2;
        s.ship(1) = makeShip("Arden", 0, 0, 0);
        s.ship(2) = makeShip("Bastion", 1, 0, 10);
        s.currentShip = 1;
        s.targetShip = 2;
        s.salvo.fireDirection = 1;
        s.salvo.fireRange = 10;
        s.salvo.targetAspect = 180;
        con.cls();
        usePromptWindow(g);
    }

    // The draws must be listed in the order the code under test takes them.
    void script(std::initializer_list<float> rs) {
        for (float r : rs) rnd.push(r);
    }

    std::string screen() const { return screenText(display); }
    // The status panel part (columns 54 to 80) of a row.
    std::string panel(int row) const { return rowText(display, row).substr(53); }
};

}  // namespace kvtest
