/*
 * Checks how a shell that reaches the target is resolved, by feeding `resolveShellHit`,
 * `penetrationTest`, `applyHullDamage` and `floodShip` exact random draws and reading the target's
 * state and the screen afterwards. Most cases follow the same order of draws: deck or belt first,
 * then the location roll, then the penetration factor, then any branch draws, and the hull damage
 * draw last. A case that wants another outcome changes one draw or one armour value. The
 * `ShellHit` fixture shares one `BattleState` `s` and console `con` across the cases, so each case
 * calls `resetBattle()` before it runs. A last test uses a seeded generator to check how often
 * each location comes up over many shells.
 */
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "combat/shell_hit.h"
#include "combat_fixture.h"

using namespace kvtest;

namespace {

// The draw that makes fnRandInt(100) give `roll`.
float roll(int n) { return (static_cast<float>(n) - 0.5f) / 100.0f; }

// The target made a group of n ships.
Ship& groupOf(BattleState& st, float n) {
    st.ship(2).shipsInGroup = n;
    return st.ship(2);
}

// Runs one shell against the fixture's state and checks that every scripted draw was used.
class ShellHit : public CombatTest {
protected:
    // The remaining() check makes a case fail if it lists more draws than its branch takes, so
    // each case's draw list has to match its branch exactly.
    void run(std::vector<float> rs) {
        ScriptedRandom scripted(std::move(rs));
        Game game{s, con, scripted};
        EXPECT_NO_THROW(resolveShellHit(game));
        EXPECT_EQ(scripted.remaining(), 0u);
    }
    // Searches the whole screen, so a message matches wherever it was printed.
    bool shows(const std::string& text) const { return screen().find(text) != std::string::npos; }
};

// Target: belt 12 (counts 11), deck 5, radar 3, turn 20, max speed 28, flotation 30, DF 1.
// Firer: 16-inch 45-calibre guns of 2700 lb at 10 miles (maximum range 20): the belt
// penetration is 10, 11 or 12 for a factor draw of 0, 0.5 or 0.99, the deck penetration 3, 4
// or 5. Deck or belt: a first draw of 0.05 strikes the deck, 0.9 the belt. A hull damage draw
// of 0.5 adds 0.75 after a penetration and 0.15 otherwise.
TEST_F(ShellHit, EveryBranchWithScriptedDraws) {
    using Setup = std::function<void(BattleState&)>;
    using Check = std::function<void(const BattleState&)>;
    // Leaves the fixture's default target as it is.
    const Setup none = [](BattleState&) {};
    // Fifteen draws for a group that loses a ship. The ship-loss tests take three draws for each
    // of the four gun groups and three for the torpedo battery, which is fifteen.
    std::vector<float> loss(15, 0.5f);
    // `rs` lists the draws in the order they are used. `check` may be null and is then skipped.
    struct Case {
        const char* what; Setup setup; std::vector<float> rs; std::vector<std::string> lines;
        Check check;
    };
    // The magazine-hit draws of the single-ship V4 case, without its last draw and followed by the
    // fifteen loss draws. The group's loss takes the place of the hull damage.
    std::vector<float> v4loss = {0.9f, roll(100), 0.99f, 0.9f, 0.3f, 0.5f};
    v4loss.insert(v4loss.end(), loss.begin(), loss.end());
    // Each case names the branch by the letter of the location table it reaches.
    const Case cases[] = {
        {"H belt penetrates", none, {0.9f, roll(61), 0.99f, 0.5f}, {"penetrates armor belt"},
         [](const BattleState& st) {
             // roll(61) lands on a hull row. The factor 0.99 gives a belt penetration of 12
             // against 11, and the hull draw of 0.5 then adds 0.75.
             EXPECT_FLOAT_EQ(st.ship(2).damage, 0.75f);
             EXPECT_EQ(st.salvo.salvoPenetrations, 1);
         }},
        {"H deck holds", none, {0.05f, roll(61), 0.0f, 0.5f}, {"explodes against deck"},
         [](const BattleState& st) {
             // The first draw of 0.05 strikes the deck. A factor of 0 gives a deck penetration of
             // 3 against deck armour of 5, so the shell holds and adds only 0.15.
             EXPECT_FLOAT_EQ(st.ship(2).damage, 0.15f);
             EXPECT_EQ(st.salvo.salvoPenetrations, 0);
         }},
        {"H thin plating does not fuse", [](BattleState& st) { st.ship(2).beltArmor = 0.8f; },
         {0.9f, roll(61), 0.9f, 0.5f}, {"passes through ship without exploding"},
         [](const BattleState& st) {
             // On the 0.8 belt the 0.9 draw is taken as the fuse draw. The shell counts as a
             // penetration, but the outcome stays None and the damage is the 0.15 of a shell that
             // did not penetrate.
             EXPECT_FLOAT_EQ(st.ship(2).damage, 0.15f);
             EXPECT_EQ(st.salvo.salvoPenetrations, 1);
             EXPECT_EQ(st.salvo.penetrationOutcome, Penetration::None);
         }},
        {"B knocks out radar", [](BattleState& st) { st.ship(2).beltArmor = 4; },
         {0.9f, roll(2), 0.5f, 0.5f}, {"knocks out RADAR"},
         [](const BattleState& st) {
             // The radar hit ends up with deckHit set. With the belt lowered to 4, a factor of 0.5
             // gets through and adds the full 0.75, and the radar falls from 3 to 1.99.
             EXPECT_FLOAT_EQ(st.ship(2).radar, 1.99f);
             EXPECT_TRUE(st.salvo.deckHit);
             EXPECT_FLOAT_EQ(st.ship(2).damage, 0.75f);
         }},
        {"B held by the belt", none, {0.9f, roll(2), 0.99f, 0.5f}, {"explodes against deck"},
         [](const BattleState& st) { EXPECT_FLOAT_EQ(st.ship(2).radar, 3); }},
        {"T1 belt from astern strikes the facing side turret", none,
         {0.9f, roll(6), 0.2f, 0.5f, 0.5f}, {"explodes against Port Turret"},
         [](const BattleState& st) {
             // Here roll(6) falls on the forward turret row, but from astern the 0.2 draw sends it
             // to side group 4. The shell holds, so both turrets remain and the damage is 0.15.
             EXPECT_EQ(st.salvo.hitGroup, 4);
             EXPECT_EQ(st.ship(2).guns[4].turrets, 2);
             EXPECT_FLOAT_EQ(st.ship(2).damage, 0.15f);
         }},
        {"T1 belt from ahead destroys the forward turret",
         [](BattleState& st) {
             // An aspect of 30 keeps the hit on forward group 1. Its side armour of 6 lets a
             // penetration of 11 at factor 0.5 through.
             st.salvo.targetAspect = 30;
             st.ship(2).guns[1].sideArmor = 6;
         },
         {0.9f, roll(6), 0.5f, 0.5f}, {"penetrates and destroys Fwd turret"},
         [](const BattleState& st) {
             // One of the three forward turrets is lost.
             EXPECT_EQ(st.salvo.hitGroup, 1);
             EXPECT_EQ(st.ship(2).guns[1].turrets, 2);
             EXPECT_FLOAT_EQ(st.ship(2).damage, 0.75f);
         }},
        {"T3 deck keeps the drawn side", [](BattleState& st) { st.ship(2).guns[3].topArmor = 4; },
         {0.05f, roll(20), 0.2f, 0.5f, 0.5f}, {"penetrates and destroys Stbd turret"},
         [](const BattleState& st) {
             // After a deck hit the 0.2 side draw still picks group 3. Top armour of 4 is met by a
             // deck penetration of 4 at factor 0.5, so one turret is lost.
             EXPECT_EQ(st.salvo.hitGroup, 3);
             EXPECT_EQ(st.ship(2).guns[3].turrets, 1);
         }},
        {"T2 belt within the aft arc", none, {0.9f, roll(95), 0.5f, 0.5f},
         {"explodes against Aft Turret"}, [](const BattleState& st) { EXPECT_EQ(st.salvo.hitGroup, 2); }},
        {"T2 without turrets is a hull hit", [](BattleState& st) { st.ship(2).guns[2].turrets = 0; },
         {0.9f, roll(95), 0.99f, 0.5f}, {"penetrates armor belt"},
         [](const BattleState& st) { EXPECT_FLOAT_EQ(st.ship(2).damage, 0.75f); }},
        {"F floods", none, {0.9f, roll(30), 0.99f, 0.5f, 0.5f},
         {"penetrates armor belt and causes flooding"},
         [](const BattleState& st) {
             // One point of flotation is lost, 30 becomes 29, and the top speed scales by
             // sqrt(29/30): 28 × 0.983 = 27.53 knots.
             EXPECT_FLOAT_EQ(st.ship(2).flotation, 29);
             EXPECT_FLOAT_EQ(st.ship(2).maxSpeed, 28 * std::sqrt(29.0f / 30.0f));
             EXPECT_FLOAT_EQ(st.ship(2).damage, 0.75f);
         }},
        {"F at its first row, 26", none, {0.9f, roll(26), 0.99f, 0.5f, 0.5f},
         {"penetrates armor belt and causes flooding"},
         [](const BattleState& st) { EXPECT_FLOAT_EQ(st.ship(2).flotation, 29); }},
        {"F at its last row, 36", none, {0.9f, roll(36), 0.99f, 0.5f, 0.5f},
         {"penetrates armor belt and causes flooding"},
         [](const BattleState& st) { EXPECT_FLOAT_EQ(st.ship(2).flotation, 29); }},
        {"F on a deck hit is a hull hit", none, {0.05f, roll(30), 0.99f, 0.5f},
         {"penetrates deck"},
         [](const BattleState& st) { EXPECT_FLOAT_EQ(st.ship(2).flotation, 30); }},
        {"F held by the belt", none, {0.9f, roll(30), 0.0f, 0.5f}, {"explodes against armor belt"},
         [](const BattleState& st) { EXPECT_FLOAT_EQ(st.ship(2).flotation, 30); }},
        {"P destroys a mount", none, {0.9f, roll(40), 0.7f, 0.5f, 0.5f},
         {"destroys torpedo mount"},
         [](const BattleState& st) {
             // The draw of 0.7 picks the mount (0.2 picks the magazine). The mount's loss leaves
             // one mount and 4 torpedoes loaded.
             EXPECT_EQ(st.ship(2).torpedoes.mounts, 1);
             EXPECT_FLOAT_EQ(st.ship(2).torpedoes.loaded, 4);
             EXPECT_FLOAT_EQ(st.ship(2).damage, 0.15f);  // the divisor of a non-penetrating hit
             EXPECT_EQ(st.salvo.salvoPenetrations, 0);
         }},
        {"P without mounts is a hull hit",
         [](BattleState& st) { st.ship(2).torpedoes.mounts = 0; },
         {0.9f, roll(40), 0.7f, 0.99f, 0.5f}, {"penetrates armor belt"}, nullptr},
        {"P destroys the torpedo magazine", none,
         {0.9f, roll(40), 0.2f, 0.99f, 0.5f, 0.5f, 0.5f}, {"destroys torpedo magazine"},
         [](const BattleState& st) {
             EXPECT_EQ(st.ship(2).torpedoes.reloads, 5);  // 8 * 2/3 + 0.5, rounded down
             EXPECT_FLOAT_EQ(st.ship(2).damage, 0.75f);
         }},
        {"P warheads explode", none,
         {0.9f, roll(40), 0.2f, 0.99f, 0.5f, 0.1f, 0.5f, 0.5f},
         {"explodes warhead in torpedo magazine!"},
         [](const BattleState& st) { EXPECT_FLOAT_EQ(st.ship(2).damage, 5.75f); }},
        {"P magazine held by the belt is tested again as a hull hit", none,
         {0.9f, roll(40), 0.2f, 0.0f, 0.99f, 0.5f}, {"penetrates armor belt"},
         [](const BattleState& st) { EXPECT_EQ(st.ship(2).torpedoes.reloads, 8); }},
        {"P without reloads is a hull hit",
         [](BattleState& st) { st.ship(2).torpedoes.reloads = 0; },
         {0.9f, roll(40), 0.2f, 0.99f, 0.5f}, {"penetrates armor belt"}, nullptr},
        {"E engine room", none, {0.9f, roll(86), 0.99f, 0.5f, 0.5f},
         {"penetrates armor and explodes in engine room"},
         [](const BattleState& st) { EXPECT_FLOAT_EQ(st.ship(2).maxSpeed, 22); }},
        {"E passes through", [](BattleState& st) { st.ship(2).beltArmor = 0.8f; },
         {0.9f, roll(86), 0.9f, 0.5f, 0.5f}, {"passes through engine room without exploding"},
         [](const BattleState& st) {
             // A shell that passes through still costs the same speed, but it adds only the 0.15
             // of a hull hit that did not penetrate.
             EXPECT_FLOAT_EQ(st.ship(2).maxSpeed, 22);
             EXPECT_FLOAT_EQ(st.ship(2).damage, 0.15f);
         }},
        {"E held", none, {0.9f, roll(86), 0.0f, 0.5f}, {"explodes against armor belt"},
         [](const BattleState& st) { EXPECT_FLOAT_EQ(st.ship(2).maxSpeed, 28); }},
        {"E with no speed left", [](BattleState& st) { st.ship(2).maxSpeed = 0; },
         {0.9f, roll(86), 0.99f, 0.5f}, {"penetrates armor belt"},
         [](const BattleState& st) { EXPECT_FLOAT_EQ(st.ship(2).maxSpeed, 0); }},
        {"V held", none, {0.9f, roll(100), 0.0f, 0.5f}, {"explodes against armor belt"}, nullptr},
        {"V1 jams the rudder of a single ship", none,
         {0.9f, roll(100), 0.99f, 0.1f, 0.1f, 0.7f, 0.5f},
         {"damages steering system", "Rudder jammed Left"},
         [](const BattleState& st) { EXPECT_FLOAT_EQ(st.ship(2).turnRate, -2); }},
        {"V1 only slows the rudder of a group", [](BattleState& st) { st.ship(2).shipsInGroup = 2; },
         {0.9f, roll(100), 0.99f, 0.1f, 0.1f, 0.5f, 0.5f}, {"damages steering system"},
         [](const BattleState& st) {
             // A group of two only loses part of its turn rate, 20 to 14. The 0.75 damage is
             // divided among the ships: 0.75 / 2 = 0.375.
             EXPECT_FLOAT_EQ(st.ship(2).turnRate, 14);
             EXPECT_FLOAT_EQ(st.ship(2).damage, 0.375f);
         }},
        {"V1 destroys a jammed rudder", [](BattleState& st) { st.ship(2).turnRate = -1; },
         {0.9f, roll(100), 0.99f, 0.1f, 0.5f}, {"damages steering system"},
         [](const BattleState& st) { EXPECT_FLOAT_EQ(st.ship(2).turnRate, 0); }},
        {"V2 boiler room", none, {0.9f, roll(100), 0.99f, 0.3f, 0.5f, 0.5f},
         {"explodes in a Boiler Room"},
         [](const BattleState& st) { EXPECT_FLOAT_EQ(st.ship(2).maxSpeed, 20.5f); }},
        {"V3 major flooding", none, {0.9f, roll(100), 0.99f, 0.6f, 0.5f, 0.5f},
         {"penetrates armor belt and causes major flooding"},
         [](const BattleState& st) { EXPECT_FLOAT_EQ(st.ship(2).flotation, 28); }},
        {"V3 on a deck hit", none, {0.05f, roll(100), 0.99f, 0.6f, 0.5f}, {"penetrates deck"},
         [](const BattleState& st) { EXPECT_FLOAT_EQ(st.ship(2).flotation, 30); }},
        {"V4 forward magazine redrawn from astern", none,
         {0.9f, roll(100), 0.99f, 0.9f, 0.1f, 0.3f, 0.5f, 0.5f}, {"penetrates Aft Magazine"},
         [](const BattleState& st) {
             // The 0.9 sub-draw picks a magazine. The 0.1 draw would choose the forward one, but
             // from astern the 0.3 draw chooses again and lands aft. One of two 300-round
             // magazines is lost along with half the rounds and every aft turret.
             const TurretGroup& aft = st.ship(2).guns[2];
             EXPECT_EQ(aft.ammunition, 150);
             EXPECT_FLOAT_EQ(aft.magazines, 1);
             EXPECT_EQ(aft.turrets, 0);
             EXPECT_FLOAT_EQ(st.ship(2).damage, 56.25f + 0.75f);
         }},
        {"V4 forward magazine on a deck hit", none,
         {0.05f, roll(100), 0.99f, 0.9f, 0.1f, 0.5f, 0.5f}, {"penetrates Fwd Magazine"},
         [](const BattleState& st) { EXPECT_EQ(st.ship(2).guns[1].turrets, 2); }},
        {"V4 explodes a single ship", [](BattleState& st) { st.ship(2).damage = 50; },
         {0.9f, roll(100), 0.99f, 0.9f, 0.3f, 0.5f, 0.5f}, {"penetrates Aft Magazine", "Ship Explodes"},
         [](const BattleState& st) { EXPECT_FLOAT_EQ(st.ship(2).damage, 107); }},
        {"V4 costs a group a ship",
         [](BattleState& st) {
             // Starts from the same damage of 50 as the single ship, but in a group of two.
             st.ship(2).damage = 50;
             st.ship(2).shipsInGroup = 2;
         },
         v4loss, {"penetrates Aft Magazine", "Ship sinks!"},
         [](const BattleState& st) {
             // The group loses a ship in place of the damage.
             EXPECT_EQ(st.ship(2).shipsInGroup, 1);
             EXPECT_FLOAT_EQ(st.ship(2).damage, 50);  // the hit is not applied
         }},
        // A group of fewer than two ships (1.5 from a file) takes its hits as one ship: each
        // hit too heavy for one of two ships is applied instead of costing a ship.
        {"H on a group of 1.5 ships", [](BattleState& st) { groupOf(st, 1.5f).damage = 99.5f; },
         {0.9f, roll(61), 0.99f, 0.5f}, {"penetrates armor belt"},
         [](const BattleState& st) {
             // For a group of 1.5 ships, 99.5 + 0.75 / 1.5 = 100, and no ship is lost.
             EXPECT_FLOAT_EQ(st.ship(2).damage, 100);  // 0.75 / 1.5
             EXPECT_FLOAT_EQ(st.ship(2).shipsInGroup, 1.5f);
         }},
        {"F on a group of 1.5 ships", [](BattleState& st) { groupOf(st, 1.5f).flotation = 0.9f; },
         {0.9f, roll(30), 0.99f, 0.5f, 0.5f}, {"penetrates armor belt and causes flooding"},
         [](const BattleState& st) {
             // A flotation of 0.9 less one point gives -0.1. The damage added is 0.75 / 1.5 = 0.5.
             EXPECT_FLOAT_EQ(st.ship(2).flotation, -0.1f);
             EXPECT_FLOAT_EQ(st.ship(2).maxSpeed, 28 * std::sqrt(0.1f / 0.9f));
             EXPECT_FLOAT_EQ(st.ship(2).damage, 0.5f);
         }},
        {"P warheads on a group of 1.5 ships", [](BattleState& st) { groupOf(st, 1.5f).damage = 97; },
         {0.9f, roll(40), 0.2f, 0.99f, 0.5f, 0.1f, 0.5f, 0.5f},
         {"explodes warhead in torpedo magazine!", "Ship Explodes"},
         [](const BattleState& st) { EXPECT_FLOAT_EQ(st.ship(2).damage, 97 + 5 / 1.5f + 0.5f); }},
        {"V4 on a group of 1.5 ships", [](BattleState& st) { groupOf(st, 1.5f).damage = 50; },
         {0.9f, roll(100), 0.99f, 0.9f, 0.3f, 0.5f, 0.5f}, {"penetrates Aft Magazine"},
         [](const BattleState& st) {
             // 50 + 56.25 / 1.5 + 0.5 = 88, so the ship does not explode, but the aft turrets are
             // still lost.
             EXPECT_FLOAT_EQ(st.ship(2).damage, 50 + 56.25f / 1.5f + 0.5f);
             EXPECT_EQ(st.ship(2).guns[2].turrets, 0);
         }},
        {"V4 empty magazine", [](BattleState& st) { st.ship(2).guns[2].ammunition = 0; },
         {0.9f, roll(100), 0.99f, 0.9f, 0.3f, 0.5f}, {"penetrates armor belt"},
         [](const BattleState& st) { EXPECT_FLOAT_EQ(st.ship(2).guns[2].magazines, 2); }},
    };
    // A fresh battle for each case keeps one case's damage from carrying into the next. The screen
    // is printed with any missing line.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        resetBattle();
        c.setup(s);
        run(c.rs);
        for (const auto& line : c.lines) EXPECT_TRUE(shows(line)) << screen();
        if (c.check) c.check(s);
    }
}

// Each case runs `penetrationTest` twice with the same factor: once against armour the penetration
// p must meet and once against armour just above it. Together the two pin p between them.
TEST_F(ShellHit, PenetrationWorkedExamplesAndRoundings) {
    struct Case {
        const char* what; float calibre; int16_t length; float range; float deck; float r;
        float armourIn, armourOut;  // the penetration p meets the first and not the second
    } cases[] = {
        {"16in belt at 10 mi, factor 1", 16, 45, 10, 0, 0.5f, 12, 12.1f},   // p 11, armour 11
        {"16in belt, lowest factor", 16, 45, 10, 0, 0.0f, 10, 10.1f},       // p 10
        {"16in belt, highest factor", 16, 45, 10, 0, 0.999f, 14, 14.1f},    // p 12 vs 14 as 12
        {"16in deck at 10 mi", 16, 45, 10, 1, 0.5f, 4, 4.1f},
        {"16in deck, lowest factor", 16, 45, 10, 1, 0.0f, 3, 3.1f},
        {"16in deck, highest factor", 16, 45, 10, 1, 0.999f, 5, 5.1f},
        {"2.5 rounds to 2", 16, 45, 7.03125f, 1, 0.5f, 2, 2.1f},
        {"11.07in 50 cal", 11.07f, 50, 10, 0, 0.5f, 8, 8.1f},
        {"12.99in 50 cal", 12.99f, 50, 10, 0, 0.5f, 12, 12.1f},  // p 11 vs 12 as 11
        {"12in 50 cal", 12, 50, 10, 0, 0.5f, 9, 9.1f},
        {"12in 45 cal: no particular rule", 12, 45, 10, 0, 0.5f, 7, 7.1f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The firer's forward guns set calibre and barrel length for the penetration.
        TurretGroup& grp = s.ship(1).guns[1];
        grp.calibre = c.calibre;
        grp.barrelLength = c.length;
        s.salvo.fireRange = c.range;
        s.salvo.deckHit = c.deck;
        s.salvo.salvoPenetrations = 0;
        // Two generators with the same single draw, so that both calls use the same factor.
        ScriptedRandom in{c.r}, out{c.r};
        Game gi{s, con, in}, go{s, con, out};
        EXPECT_EQ(penetrationTest(gi, c.armourIn), Penetration::Penetrated);
        EXPECT_EQ(penetrationTest(go, c.armourOut), Penetration::None);
        // Only the penetrating call adds to the salvo's count, which was reset to 0 just above.
        EXPECT_EQ(s.salvo.salvoPenetrations, 1);
    }
}

// Against 0.8 plating a 14-inch shell takes a fuse draw first. A 6-inch shell takes only the
// armour draw.
TEST_F(ShellHit, FuseTestOnThinPlatingOnlyForHeavyShells) {
    s.ship(1).guns[1].calibre = 14;
    ScriptedRandom through{0.29f};  // above 4/14
    Game g1{s, con, through};
    EXPECT_EQ(penetrationTest(g1, 0.8f), Penetration::PassedThrough);
    // A shell that passes through still counts as a penetration of the salvo.
    EXPECT_EQ(s.salvo.salvoPenetrations, 1);
    ScriptedRandom fused{0.28f, 0.5f};  // the fuse works; the armour test follows
    Game g2{s, con, fused};
    EXPECT_EQ(penetrationTest(g2, 0.8f), Penetration::Penetrated);
    EXPECT_EQ(fused.remaining(), 0u);
    s.ship(1).guns[1].calibre = 6;  // no fuse draw at 7 inches or less
    ScriptedRandom light{0.99f};
    Game g3{s, con, light};
    EXPECT_EQ(penetrationTest(g3, 0.8f), Penetration::Penetrated);
    EXPECT_EQ(light.remaining(), 0u);
}

// The same radar-row shell, fired three times without a reset, falls to the next system each time.
// Radar goes from 3 to 1.99 and then to 0, at which point the bridge halves the turn rate from 20
// to 10. After that the row hits steering, which halves the turn rate again to 5 with two more
// draws.
TEST_F(ShellHit, RadarThenBridgeThenSteering) {
    Ship& t = s.ship(2);
    t.beltArmor = 4;
    run({0.9f, roll(2), 0.5f, 0.5f});
    EXPECT_FLOAT_EQ(t.radar, 1.99f);
    run({0.9f, roll(2), 0.5f, 0.5f});
    EXPECT_TRUE(shows("explodes on Bridge"));
    EXPECT_EQ(t.radar, 0);
    EXPECT_FLOAT_EQ(t.turnRate, 10);
    run({0.9f, roll(2), 0.5f, 0.5f, 0.5f, 0.5f});
    EXPECT_TRUE(shows("damages steering system"));
    EXPECT_FLOAT_EQ(t.turnRate, 5);
}

// Each aft magazine hit removes one of the two magazines and 150 of the 300 rounds, so the second
// hit empties the group.
TEST_F(ShellHit, TwoMagazinesOfThreeHundredRounds) {
    TurretGroup& aft = s.ship(2).guns[2];
    const std::vector<float> magazineHit = {0.9f, roll(100), 0.99f, 0.9f, 0.3f, 0.5f, 0.5f};
    run(magazineHit);
    EXPECT_EQ(aft.ammunition, 150);
    EXPECT_FLOAT_EQ(aft.magazines, 1);
    run(magazineHit);
    EXPECT_EQ(aft.ammunition, 0);
    EXPECT_FLOAT_EQ(aft.magazines, 0);
    // A third magazine hit there chooses another effect: major flooding.
    run({0.9f, roll(100), 0.99f, 0.9f, 0.3f, 0.6f, 0.5f, 0.5f});
    EXPECT_TRUE(shows("causes major flooding"));
    EXPECT_FLOAT_EQ(s.ship(2).flotation, 28);
}

// A magazine count of 0.5 is cut to zero along with all its rounds, with no negative values left
// behind.
TEST_F(ShellHit, MagazinesBelowOneNeverLeaveNegativeCounts) {
    TurretGroup& aft = s.ship(2).guns[2];
    aft.magazines = 0.5f;
    run({0.9f, roll(100), 0.99f, 0.9f, 0.3f, 0.5f, 0.5f});
    EXPECT_EQ(aft.ammunition, 0);
    EXPECT_FLOAT_EQ(aft.magazines, 0);
}

// With a near miss pending and outcome None, the damage is a tenth of 0.75, which is 0.075. The
// call clears the flag, so the next penetrating call adds the full 0.75.
TEST_F(ShellHit, NearMissDoesATenthOfAPenetratingHit) {
    ScriptedRandom rs{0.5f, 0.5f};
    Game game{s, con, rs};
    s.salvo.nearMissPending = true;
    s.salvo.penetrationOutcome = Penetration::None;
    applyHullDamage(game);
    EXPECT_FLOAT_EQ(s.ship(2).damage, 0.075f);
    EXPECT_FALSE(s.salvo.nearMissPending);
    s.salvo.penetrationOutcome = Penetration::Penetrated;
    applyHullDamage(game);
    EXPECT_FLOAT_EQ(s.ship(2).damage, 0.075f + 0.75f);
}

TEST_F(ShellHit, HullDamageDecidesTheLossBeforeAddingIt) {
    Ship& t = s.ship(2);
    t.shipsInGroup = 3;
    t.damage = 99.3f;  // 0.7 left: a penetrating 0.75 costs a ship
    std::vector<float> rs = {0.5f};
    rs.insert(rs.end(), 15, 0.5f);
    ScriptedRandom scripted(rs);
    Game game{s, con, scripted};
    s.salvo.penetrationOutcome = Penetration::PassedThrough;  // passed through: the divisor 5, no loss
    applyHullDamage(game);
    EXPECT_FLOAT_EQ(t.damage, 99.3f + 0.15f / 3);
    EXPECT_EQ(t.shipsInGroup, 3);
    ScriptedRandom again(std::vector<float>(16, 0.5f));
    Game game2{s, con, again};
    s.salvo.penetrationOutcome = Penetration::Penetrated;
    applyHullDamage(game2);
    EXPECT_EQ(t.shipsInGroup, 2);
    EXPECT_FLOAT_EQ(t.damage, 99.3f + 0.05f);
    EXPECT_EQ(again.remaining(), 0u);
}

// An 8-inch shell that floods costs 0.64 of a point, where the 16-inch shells in the F cases cost
// one.
TEST_F(ShellHit, FloodingOfSmallCalibresIsScaled) {
    TurretGroup& grp = s.ship(1).guns[1];
    grp.calibre = 8;
    s.ship(2).beltArmor = 1;
    run({0.9f, roll(30), 0.5f, 0.5f, 0.5f});
    EXPECT_FLOAT_EQ(s.ship(2).flotation, 30 - 0.64f);
}

// `floodShip` is called directly with the flooding set by hand. `noDraws` has no draws, so any
// draw the first two calls took would fail.
TEST_F(ShellHit, FloodShipEdges) {
    Ship& t = s.ship(2);
    ScriptedRandom noDraws;
    Game game{s, con, noDraws};
    s.floodingFromTorpedo = 1;  // a torpedo hit: no hull damage here

    t.flotation = 0;  // already at nothing: speed unchanged, no division by zero
    s.floodingAmount = 1;
    floodShip(game);
    EXPECT_FLOAT_EQ(t.maxSpeed, 28);
    EXPECT_FLOAT_EQ(t.flotation, -1);

    t.flotation = 1;  // three times the reserve: the speed never rises
    s.floodingAmount = 3;
    floodShip(game);
    EXPECT_FLOAT_EQ(t.maxSpeed, 28);
    EXPECT_FLOAT_EQ(t.flotation, -2);

    t.flotation = 3;  // a group of 2 with 1.5 each: two points sink one ship
    t.shipsInGroup = 2;
    s.floodingAmount = 2;
    ScriptedRandom lossDraws(std::vector<float>(15, 0.5f));
    Game g2{s, con, lossDraws};
    floodShip(g2);
    EXPECT_EQ(t.shipsInGroup, 1);
    EXPECT_FLOAT_EQ(t.flotation, 1.5f);
    EXPECT_EQ(lossDraws.remaining(), 0u);
}

// Shares of the location table, and of deck hits at maximum range, over many shells.
TEST_F(ShellHit, LocationAndDeckSharesOverManyShells) {
    // A fixed seed makes the 10,000 shells the same on every run.
    Random seeded(12345);
    Game game{s, con, seeded};
    // Every armour is zero, so with light guns each shell gets through and shows its branch's
    // penetrating message.
    const Ship fresh = [&] {
        Ship t = s.ship(2);
        t.beltArmor = 0;
        t.deckArmor = 0;
        for (int k = 1; k <= 4; ++k) {
            t.guns[static_cast<size_t>(k)].sideArmor = 0;
            t.guns[static_cast<size_t>(k)].topArmor = 0;
        }
        return t;
    }();
    s.ship(1).guns[1].calibre = 6;  // below 7 inches: every shell fuses, every armour of 0 falls
    s.salvo.targetAspect = 100;           // within the forward, aft and starboard arcs
    s.salvo.fireRange = 2;                // below 13.2% of the range: belt hits only
    // The first mark found decides the branch, so "penetrates armor belt", which several other
    // messages also contain, comes last and catches only plain hull hits.
    const std::vector<std::pair<std::string, std::string>> marks = {
        {"RADAR", "B"},       {"Fwd turret", "T1"},   {"Stbd turret", "T3"},
        {"Aft turret", "T2"}, {"causes flooding", "F"}, {"torpedo", "P"},
        {"engine room", "E"}, {"steering", "V"},      {"Boiler", "V"},
        {"major flooding", "V"}, {"Magazine", "V"},   {"penetrates armor belt", "H"},
    };
    std::map<std::string, int> counts, seen;  // shells by branch, and by the mark that told it
    const int shells = 10000;
    for (int i = 0; i < shells; ++i) {
        s.ship(2) = fresh;
        con.clearTextWindow();  // the prompt rows hold every line of one shell
        resolveShellHit(game);
        // Rows 23 to 25 are the prompt rows, which hold every line of one shell.
        const std::string text = rowText(display, 23) + rowText(display, 24) + rowText(display, 25);
        for (const auto& [mark, branch] : marks) {
            if (text.find(mark) != std::string::npos) {
                ++counts[branch];
                ++seen[mark];
                break;
            }
        }
    }
    // The expected shares add up to 1.
    const std::map<std::string, double> shares = {
        {"B", 0.03}, {"T1", 0.05}, {"T3", 0.17}, {"F", 0.11}, {"P", 0.14},
        {"H", 0.31}, {"E", 0.11}, {"T2", 0.06}, {"V", 0.02},
    };
    // Within four standard errors of each share: a branch never reached fails, the rarest too.
    for (const auto& [branch, share] : shares) {
        // For the rarest share, 0.02, the tolerance is 4 × sqrt(0.02 × 0.98 / 10000) ≈ 0.0056.
        const double tolerance = 4 * std::sqrt(share * (1 - share) / shells);
        EXPECT_NEAR(counts[branch] / static_cast<double>(shells), share, tolerance) << branch;
    }
    // Each mark must turn up at least once, so a message that is never printed fails even if its
    // share is met.
    for (const auto& [mark, branch] : marks) EXPECT_GT(seen[mark], 0) << mark << " never shown";

    // At maximum range a third of the shells strike from above.
    s.salvo.fireRange = s.ship(1).guns[1].maxRange;
    // Bridge hits are left out of both counts because they always strike the deck and would raise
    // the share.
    int deck = 0, counted = 0;
    for (int i = 0; i < shells; ++i) {
        s.ship(2) = fresh;
        resolveShellHit(game);
        if (s.ship(2).radar != fresh.radar) continue;  // a bridge hit always strikes the deck
        ++counted;
        if (s.salvo.deckHit) ++deck;
    }
    EXPECT_NEAR(deck / static_cast<double>(counted), 0.33, 0.02);
}

}  // namespace
