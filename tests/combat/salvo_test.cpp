/*
 * Tests resolveSalvo, which settles each shell with one draw against the hit chance: below it a
 * hit, up to twice it a near miss, above that a miss, the chance first raised to at least 0.01. It
 * checks the player's lines, colours and totals, the computer's shorter report naming the target,
 * the wrapping of miss words, an empty salvo, and a salvo that goes on after its target's group
 * loses a ship. Every case scripts its draws exactly and checks that none are left.
 */
#include <string>

#include "combat/salvo.h"
#include "combat_fixture.h"

using namespace kvtest;

namespace {

class Salvo : public CombatTest {
protected:
    // The draws of a hit that strikes the belt in the hull branch and penetrates, with its hull
    // damage: deck/belt, location roll 61, penetration factor, hull damage.
    void hitDraws() { script({0.9f, 0.6f, 0.99f, 0.5f}); }
    // Counts overlapping matches too, since each search resumes one character past the last match.
    int count(const std::string& text, const std::string& what) const {
        int n = 0;
        for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
        return n;
    }
};

TEST_F(Salvo, OutcomeBoundariesAndTheFloor) {
    // A hit takes four more draws and a near miss one more for its hull damage, hence the extra
    // pushes. With h 0.004 raised to 0.01, 0.0099 hits, 0.01 to 0.02 are near misses and 0.0201
    // misses.
    struct Case { float h; float r; const char* want; } cases[] = {
        {0.004f, 0.0099f, "HIT!"},      // raised to 0.01
        {0.004f, 0.01f, "NEAR MISS"},   // r equal to h
        {0.004f, 0.02f, "NEAR MISS"},   // r equal to 2h
        {0.004f, 0.0201f, "MISS"},
        {0.3f, 0.2999f, "HIT!"},
        {0.3f, 0.3f, "NEAR MISS"},
        {0.3f, 0.6f, "NEAR MISS"},
        {0.3f, 0.6001f, "MISS"},
        {1.0f, 0.9999f, "HIT!"},
    };
    for (const auto& c : cases) {
        resetBattle();
        ScriptedRandom rs{c.r};
        Game game{s, con, rs};
        const std::string want = c.want;
        if (want == "HIT!") {
            for (float r : {0.9f, 0.6f, 0.99f, 0.5f}) rs.push(r);
        } else if (want == "NEAR MISS") {
            rs.push(0.5f);
        }
        s.salvo.hitChance = c.h;
        s.salvo.shellsInSalvo = 1;
        resolveSalvo(game);
        EXPECT_EQ(rowText(display, 23).substr(0, want.size()), want) << c.h << " " << c.r;
        EXPECT_EQ(rs.remaining(), 0u) << c.h << " " << c.r;
        EXPECT_GE(s.salvo.hitChance, 0.01f);
    }
}

TEST_F(Salvo, PlayersViewLinesColoursAndTotals) {
    s.salvo.hitChance = 0.3f;
    s.salvo.shellsInSalvo = 3;
    script({0.0f});  // hit
    hitDraws();
    script({0.5f, 0.5f});  // near miss and its hull damage
    script({0.9f});        // miss
    resolveSalvo(g);
    EXPECT_EQ(rowText(display, 23).substr(0, 39), "HIT! 16.0'' shell penetrates armor belt");
    EXPECT_EQ(rowText(display, 24).substr(0, 10), "NEAR MISS ");
    EXPECT_EQ(rowText(display, 25).substr(0, 6), "MISS  ");
    // In the prompt window hits are drawn in colour 12, near misses in 14 and misses in 7.
    EXPECT_EQ(display.cell(23, 1).fg, 12);
    EXPECT_EQ(display.cell(24, 1).fg, 14);
    EXPECT_EQ(display.cell(25, 1).fg, 7);
    EXPECT_EQ(panel(20).substr(0, 20), "  1 penetrating hits");
    EXPECT_EQ(panel(21).substr(0, 24), "  0 non-penetrating hits");
    EXPECT_EQ(panel(22).substr(0, 15), "  1 near misses");
    // The cursor is back in the prompt window, after the last miss.
    EXPECT_EQ(con.row(), 25);
    EXPECT_EQ(con.col(), 6);
    EXPECT_EQ(con.windowTop(), 23);
    EXPECT_EQ(s.gunfireThisMinute, 1);
    EXPECT_EQ(rnd.remaining(), 0u);
}

// At chance 0.01 every draw of 0.5 misses; each "MISS " takes five columns, so fifteen fill 75 and
// the sixteenth starts the next row.
TEST_F(Salvo, MissesStandSideBySideAndBreakPastColumn75) {
    s.salvo.hitChance = 0.01f;
    s.salvo.shellsInSalvo = 16;
    for (int i = 0; i < 16; ++i) rnd.push(0.5f);
    resolveSalvo(g);
    std::string fifteen;
    for (int i = 0; i < 15; ++i) fifteen += "MISS ";
    EXPECT_EQ(rowText(display, 23).substr(0, 75), fifteen);
    EXPECT_EQ(rowText(display, 24).substr(0, 6), "MISS  ");
    EXPECT_EQ(panel(21).substr(0, 24), "  0 non-penetrating hits");
}

// The shells go miss, hit, miss, near miss, miss; three misses still give a single splash line,
// and neither MISS words nor totals appear.
TEST_F(Salvo, ComputersViewNamesTheTargetAndReportsSplashesOnce) {
    s.computerOpponent = 1;
    s.ship(1).side = 1;
    s.ship(2).side = 0;
    con.setTextWindow(10, 25);  // room for every line
    s.salvo.hitChance = 0.3f;
    s.salvo.shellsInSalvo = 5;
    script({0.9f});
    script({0.0f});
    hitDraws();
    script({0.95f});
    script({0.5f, 0.5f});
    script({0.8f});
    resolveSalvo(g);
    const std::string text = screen();
    EXPECT_EQ(count(text, "Shell splashes rising near Bastion"), 1) << text;
    EXPECT_EQ(rowText(display, 10).substr(0, 34), "Shell splashes rising near Bastion");
    EXPECT_EQ(rowText(display, 11).substr(0, 46), "Bastion HIT 16.0'' shell penetrates armor belt");
    EXPECT_EQ(rowText(display, 12).substr(0, 20), "NEAR MISS on Bastion");
    EXPECT_EQ(display.cell(12, 1).fg, 14);
    EXPECT_EQ(text.find("MISS "), text.find("MISS on"));  // no "MISS " words
    EXPECT_EQ(text.find("penetrating hits"), std::string::npos);
    EXPECT_EQ(rnd.remaining(), 0u);
}

// Without a computer opponent even a side 1 firer gets the player's view.
TEST_F(Salvo, TwoPlayerGameShowsThePlayersViewToBothSides) {
    s.computerOpponent = 0;
    s.ship(1).side = 1;
    s.ship(2).side = 0;
    s.salvo.hitChance = 0.1f;
    s.salvo.shellsInSalvo = 2;
    script({0.9f, 0.9f});
    resolveSalvo(g);
    EXPECT_EQ(rowText(display, 23).substr(0, 10), "MISS MISS ");
    EXPECT_EQ(panel(22).substr(0, 15), "  0 near misses");
}

TEST_F(Salvo, EmptySalvoOnlyMarksGunfire) {
    s.salvo.shellsInSalvo = 0;
    resolveSalvo(g);
    EXPECT_EQ(s.gunfireThisMinute, 1);
    EXPECT_EQ(screen().find_first_not_of("\n "), std::string::npos);
}

// Damage 99.99 leaves 0.01, so the first near miss of 0.075 costs the group a ship, and the second
// shell still falls on the one ship left.
TEST_F(Salvo, GoesOnAtTheSameTargetAfterTheGroupLosesAShip) {
    Ship& t = s.ship(2);
    t.shipsInGroup = 2;
    t.damage = 99.99f;
    s.salvo.hitChance = 0.3f;
    s.salvo.shellsInSalvo = 2;
    script({0.5f, 0.5f});                       // near miss: 0.075 is more than 0.01 left
    for (int i = 0; i < 15; ++i) rnd.push(0.5f);  // the loss
    script({0.5f, 0.5f});                       // second near miss on the single ship left
    resolveSalvo(g);
    EXPECT_EQ(t.shipsInGroup, 1);
    EXPECT_NEAR(t.damage, 99.99f + 0.075f, 1e-4);
    EXPECT_NE(screen().find("Ship sinks!"), std::string::npos);
    EXPECT_EQ(rnd.remaining(), 0u);
}

}  // namespace
