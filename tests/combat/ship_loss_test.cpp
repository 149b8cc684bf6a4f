/*
 * Checks how a group of ships loses one of its members through `loseShipFromGroup`. The turrets,
 * rounds, magazines and torpedoes of each ship are divided by the group size, and each share is
 * rounded down after a random draw is added, in a fixed order of draws. The flotation is scaled
 * down, and the red "Ship sinks!" or "Ship wrecked!" line is shown with a beep. Groups below two
 * ships are left as they are, which `losesWholeShips` reports.
 */
#include <vector>

#include "combat/ship_loss.h"
#include "combat_fixture.h"

using namespace kvtest;

namespace {

class ShipLoss : public CombatTest {
protected:
    // A group with guns only forward and the given torpedo battery.
    void makeGroup(float ships, int16_t turrets, int16_t rounds, float magazines) {
        Ship& t = s.ship(2);
        t.shipsInGroup = ships;
        for (int k = 1; k <= 4; ++k) t.guns[static_cast<size_t>(k)] = TurretGroup{};
        t.guns[1].turrets = turrets;
        t.guns[1].ammunition = rounds;
        t.guns[1].magazines = magazines;
        t.damage = 40;
    }
};

TEST_F(ShipLoss, GroupOfTwoHalvesEverythingRoundingAtRandomInOrder) {
    // Draws in order: Fwd turrets, rounds, magazines; the three empty groups; mounts, reloads;
    // then, after the line, the loaded torpedoes.
    for (float turretDraw : {0.49f, 0.5f}) {
        resetBattle();
        makeGroup(2, 3, 250, 2);
        Ship& t = s.ship(2);
        t.torpedoes.mounts = 3;
        t.torpedoes.reloads = 8;
        t.torpedoes.loaded = 5;
        std::vector<float> rs = {turretDraw, 0.9f, 0.1f};
        rs.insert(rs.end(), 9, 0.0f);
        rs.insert(rs.end(), {0.6f, 0.0f, 0.4f});
        ScriptedRandom scripted(rs);
        Game game{s, con, scripted};
        backend.clearEvents();
        loseShipFromGroup(game, 2);
        // 3 turrets / 2 = 1.5. Adding 0.49 gives 1.99, which rounds down to 1; adding 0.5 gives 2.
        EXPECT_EQ(t.guns[1].turrets, turretDraw < 0.5f ? 1 : 2);  // 1.5 at random
        // 250 / 2 = 125, and adding 0.9 still rounds down to 125.
        EXPECT_EQ(t.guns[1].ammunition, 125);
        EXPECT_FLOAT_EQ(t.guns[1].magazines, 1);
        EXPECT_EQ(t.torpedoes.mounts, 2);   // 1.5 + 0.6
        EXPECT_EQ(t.torpedoes.reloads, 4);
        EXPECT_FLOAT_EQ(t.torpedoes.loaded, 2);  // 2.5 + 0.4
        // The flotation of 30 is halved.
        EXPECT_FLOAT_EQ(t.flotation, 15);
        EXPECT_EQ(t.shipsInGroup, 1);
        EXPECT_FLOAT_EQ(t.damage, 40);
        EXPECT_EQ(rowText(display, 23).substr(0, 12), "Ship sinks! ");
        // The message is red and the console's colour is back to 7 afterwards.
        EXPECT_EQ(display.cell(23, 1).fg, 12);
        EXPECT_EQ(con.foreground(), 7);
        int beeps = 0;
        for (const auto& e : backend.events())
            if (e.kind == HeadlessBackend::Event::Kind::Beep) ++beeps;
        EXPECT_EQ(beeps, 1);
        EXPECT_EQ(scripted.remaining(), 0u);
    }
}

TEST_F(ShipLoss, GroupsOfThreeAndFour) {
    makeGroup(4, 4, 100, 2);  // 2 magazines of 4 ships: 1.5
    ScriptedRandom four(std::vector<float>(15, 0.5f));
    Game g4{s, con, four};
    loseShipFromGroup(g4, 2);
    // 2 × 3/4 = 1.5, and adding 0.5 gives 2. The turrets become 4 × 3/4 = 3.
    EXPECT_FLOAT_EQ(s.ship(2).guns[1].magazines, 2);
    EXPECT_EQ(s.ship(2).guns[1].turrets, 3);
    EXPECT_EQ(s.ship(2).shipsInGroup, 3);
    s.ship(2).flotation = 9;  // a group of 3 with 9 points keeps 6
    ScriptedRandom three(std::vector<float>(15, 0.0f));
    Game g3{s, con, three};
    loseShipFromGroup(g3, 2);
    EXPECT_FLOAT_EQ(s.ship(2).flotation, 6);
    EXPECT_EQ(s.ship(2).shipsInGroup, 2);
}

// With a flotation of 1000 the line reads "Ship wrecked!" and the flotation is left as it is
// rather than scaled.
TEST_F(ShipLoss, GroupAgroundIsWreckedAndStaysAground) {
    makeGroup(2, 2, 100, 1);
    s.ship(2).flotation = 1000;
    ScriptedRandom rs(std::vector<float>(15, 0.5f));
    Game game{s, con, rs};
    loseShipFromGroup(game, 2);
    EXPECT_EQ(rowText(display, 23).substr(0, 14), "Ship wrecked! ");
    EXPECT_FLOAT_EQ(s.ship(2).flotation, 1000);
    EXPECT_EQ(s.ship(2).shipsInGroup, 1);
}

// The empty generator makes any draw fail, and the forward group keeps its 3 turrets. The size 2
// is the first one that loses whole ships.
TEST_F(ShipLoss, FewerThanTwoShipsAreNeverReducedFurther) {
    // 1.5 ships may come from a file: such an entry takes its hits as one ship.
    for (float ships : {1.0f, 1.5f, 1.99f}) {
        s.ship(2).shipsInGroup = ships;
        EXPECT_FALSE(losesWholeShips(s.ship(2))) << ships;
        ScriptedRandom none;
        Game game{s, con, none};
        loseShipFromGroup(game, 2);
        EXPECT_EQ(s.ship(2).shipsInGroup, ships);
        EXPECT_EQ(s.ship(2).guns[1].turrets, 3);
    }
    s.ship(2).shipsInGroup = 2;
    EXPECT_TRUE(losesWholeShips(s.ship(2)));
}

}  // namespace
