// The status display: every item of the panel in a 16-colour and a two-colour mode, the turret
// table, the sounding warning, the screen areas of each mode, and the panel blanking.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/headless_game.h"
#include "ui/status.h"

namespace kv {
namespace {

struct StatusScreen : kvtest::HeadlessGame {
    explicit StatusScreen(int mode = 2) {
        newBattle(mode);
        s.currentShip = 1;
        addShip("Valkyrie").maxSpeed = 30;
    }
    Ship& ship() { return s.ship(1); }
    // The text from a column to the end of the row, trailing blanks removed.
    std::string at(int row, int col) const {
        std::string t = rowText(display, row).substr(static_cast<size_t>(col - 1));
        return t.substr(0, t.find_last_not_of(' ') + 1);
    }
    int fg(int row, int col) const { return display.cell(row, col).fg; }
};

// The same ship in a 16-colour and a two-colour mode: identical text, colours only in the first.
TEST(StatusDisplay, UpperBlockInEachColourMode) {
    for (int mode : {2, 1}) {
        SCOPED_TRACE(mode);
        StatusScreen t(mode);
        Ship& sh = t.ship();
        t.s.battleTime = 7;
        t.s.sideName = {"", "Blue", "Red"};
        sh.side = 1;
        sh.shipsInGroup = 4;
        sh.damage = 12.4f;
        sh.flotation = 85.5f;
        sh.course = 90;
        sh.orderedCourse = 135;
        sh.speed = 20;
        sh.orderedSpeed = 25.5f;
        sh.turnRate = 30;
        sh.maxSpeed = 31.5f;
        sh.radar = 3;
        showStatus(t.g);

        EXPECT_EQ(t.at(1, 54), "Valkyrie          Time   7");
        EXPECT_EQ(t.at(2, 54), "Red                4 ships");
        EXPECT_EQ(t.at(3, 54), "");
        EXPECT_EQ(t.at(4, 54), "Damage  12%   Flot 85.5");
        EXPECT_EQ(t.at(5, 54), "C  90 (135)   S 20.0 (25.5)");
        // INT(SQR(20 / 30) * 30 + 0.5) = 24, in free format.
        EXPECT_EQ(t.at(6, 54), "Max Turn 24   Max Spd 31.5");
        EXPECT_EQ(t.at(7, 54), "Radar operational");
        EXPECT_EQ(t.at(9, 54), "");  // no guns, no torpedoes: no header

        const int yellow = mode == 2 ? 14 : 7;
        EXPECT_EQ(t.fg(5, 54), 7);
        EXPECT_EQ(t.fg(5, 60), yellow);  // "(" of the ordered course
        EXPECT_EQ(t.fg(5, 76), yellow);  // the ordered speed
        EXPECT_EQ(t.fg(6, 54), 7);
    }
}

TEST(StatusDisplay, AlternativeItems) {
    StatusScreen t;
    Ship& sh = t.ship();
    t.s.computerOpponent = 1;
    t.s.sideName = {"", "Blue", "Red"};
    sh.flotation = 1000;
    sh.course = 45;
    sh.orderedCourse = 45;
    sh.speed = 12;
    sh.orderedSpeed = 12;
    sh.turnRate = -2;
    sh.radar = -1;
    showStatus(t.g);
    EXPECT_EQ(t.at(2, 54), "");  // against the computer: no side name; single ship: no count
    EXPECT_EQ(t.at(4, 68), "Aground");
    EXPECT_EQ(t.at(5, 54), "C  45         S 12.0");
    EXPECT_EQ(t.at(6, 54), "Rud Jam Left  Max Spd 30.0");
    EXPECT_EQ(t.at(7, 54), "Bridge destroyed");
    EXPECT_EQ(t.s.mapTorpedoFlags, 0.0f);  // the map was drawn with flag 2, then cleared it

    sh.radar = 2;  // neither destroyed nor a working search radar
    sh.turnRate = 0;
    showStatus(t.g);
    EXPECT_EQ(t.at(6, 54), "Max Turn 0    Max Spd 30.0");
    EXPECT_EQ(t.at(7, 54), "");
}

TEST(StatusDisplay, TurretTableWithoutGapsAndTorpedoLine) {
    StatusScreen t;
    Ship& sh = t.ship();
    sh.guns[3] = TurretGroup{.turrets = 2, .ammunition = 800, .calibre = 5.5f};
    sh.guns[4] = TurretGroup{.turrets = 2, .ammunition = 795, .calibre = 5.5f};
    sh.guns[4].assignedTarget = 3;
    sh.torpedoes.mounts = 2;
    sh.torpedoes.diameter = 21;
    sh.torpedoes.loaded = 8;
    sh.torpedoes.reloads = 4;
    showStatus(t.g);
    EXPECT_EQ(t.at(9, 54), "     Mounts Size   Ammo");
    EXPECT_EQ(t.at(10, 54), "Stbd    2   5.5''   800");
    EXPECT_EQ(t.at(11, 54), "Port *  2   5.5''   795");
    EXPECT_EQ(t.at(12, 54), "Torp    2    21''  8 ( 4)");
    EXPECT_EQ(t.at(13, 54), "");
}

// Distance from the ship to the nearest shoal edge: below 0.5 red, below 1 yellow. The line stands
// one row below the table (row 11 with no table at all).
TEST(StatusDisplay, SoundingWarningThresholds) {
    struct Case {
        float shoalX, flotation;
        const char* line;
        int colour;
    };
    // Ship at (0, 0), shoal of radius 1 on the x axis: edge distance = shoalX - 1.
    const Case cases[] = {
        {2.0f, 60, "", 0},                     // exactly 1 mile: nothing
        {1.75f, 60, "Yellow Sounding", 14},    // 0.75
        {1.5f, 60, "Yellow Sounding", 14},     // exactly 0.5
        {1.25f, 60, "Red Sounding", 12},       // 0.25
        {0.5f, 60, "Red Sounding", 12},        // inside the shoal
        {1.25f, 1000, "", 0},                  // aground: never a sounding line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shoalX);
        for (int mode : {2, 1}) {
            StatusScreen t(mode);
            t.s.shoalCount = 2;
            t.s.shoalX[1] = 30;  // far away: the nearest shoal counts
            t.s.shoalRadiusSquared[1] = 4;
            t.s.shoalX[2] = c.shoalX;
            t.s.shoalRadiusSquared[2] = 1;
            t.ship().flotation = c.flotation;
            showStatus(t.g);
            EXPECT_EQ(t.at(11, 54), c.line);
            if (c.colour != 0) {
                EXPECT_EQ(t.fg(11, 54), mode == 2 ? c.colour : 7);
            }
        }
    }
    // Below a table of one line the warning moves down with it.
    StatusScreen t;
    t.ship().guns[1] = TurretGroup{.turrets = 3, .ammunition = 300, .calibre = 11};
    t.s.shoalCount = 1;
    t.s.shoalX[1] = 1.25f;
    t.s.shoalRadiusSquared[1] = 1;
    showStatus(t.g);
    EXPECT_EQ(t.at(10, 54), "Fwd     3  11.0''   300");
    EXPECT_EQ(t.at(11, 54), "");
    EXPECT_EQ(t.at(12, 54), "Red Sounding");
}

TEST(StatusDisplay, ScreenAreasOfEachMode) {
    struct Case {
        int mode;
        Display::Rect vp;
        int promptTop, promptBottom;
    };
    const Case cases[] = {
        {1, {1, 1, 413, 173}, 23, 25},
        {2, {1, 1, 413, 302}, 23, 25},
        {3, {1, 1, 413, 413}, 27, 30},
        {4, {1, 1, 464, 300}, 23, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        StatusScreen t(c.mode);
        showStatus(t.g);
        const Display::Rect vp = t.display.viewport();
        EXPECT_EQ(vp.x1, c.vp.x1);
        EXPECT_EQ(vp.y1, c.vp.y1);
        EXPECT_EQ(vp.x2, c.vp.x2);
        EXPECT_EQ(vp.y2, c.vp.y2);
        // The border, one pixel outside the viewport, in colour 1 (white on two colours).
        EXPECT_NE(t.display.pixel(0, 0), 0);
        EXPECT_NE(t.display.pixel(c.vp.x2 + 1, c.vp.y1), 0);  // " Scale" covers the lower corner
        EXPECT_EQ(t.display.pixel(c.vp.x2 + 2, c.vp.y2 + 2), 0);
        // The prompt window is cleared, with the cursor at its top.
        EXPECT_EQ(t.con.windowTop(), c.promptTop);
        EXPECT_EQ(t.con.windowBottom(), c.promptBottom);
        EXPECT_EQ(t.con.row(), c.promptTop);
        EXPECT_EQ(t.con.col(), 1);
        EXPECT_EQ(t.at(1, 54), "Valkyrie          Time   0");
    }
}

TEST(StatusDisplay, PendingSIsDiscardedOtherKeysStay) {
    StatusScreen t;
    t.s.pendingKey = Key::ch('S');
    showStatus(t.g);
    EXPECT_TRUE(t.s.pendingKey.empty());
    t.s.pendingKey = Key::ch('H');
    showStatus(t.g);
    EXPECT_EQ(t.s.pendingKey, Key::ch('H'));
}

TEST(StatusDisplay, ClearStatusPanelBlanksOnlyThePanelRows) {
    for (int mode : {2, 3}) {
        SCOPED_TRACE(mode);
        StatusScreen t(mode);
        const int last = mode == 3 ? 26 : 22;
        const int rows = t.display.rows();
        for (int r = 1; r <= rows; ++r) {
            t.con.locate(r, 1);
            t.con.print(std::string(r == rows ? 79 : 80, 'x'));
        }
        for (int fromRow9 : {0, 1}) {
            clearStatusPanel(t.g, fromRow9);
            const int first = fromRow9 > 0 ? 9 : 16;
            EXPECT_EQ(t.at(first - 1, 54), std::string(27, 'x'));
            EXPECT_EQ(t.at(first, 53), "x");
            EXPECT_EQ(t.at(last, 53), "x");
            EXPECT_EQ(t.at(last + 1, 54), std::string(27, 'x'));
            EXPECT_EQ(t.con.windowTop(), last + 1);
            EXPECT_EQ(t.con.windowBottom(), rows);
        }
    }
}

TEST(StatusDisplay, RedrawKeepsScreenAndMap) {
    StatusScreen t;
    showStatus(t.g);
    t.con.resetTextWindow();
    t.con.locate(3, 1);
    t.con.print("MAP");
    t.con.locate(24, 1);
    t.con.print("old prompt");
    t.ship().orderedCourse = 200;
    redrawStatusPanel(t.g);
    EXPECT_EQ(t.at(3, 1).substr(0, 3), "MAP");
    EXPECT_EQ(t.at(5, 54), "C   0 (200)   S  0.0");
    EXPECT_EQ(t.at(24, 1), "");  // prompt window cleared
    EXPECT_EQ(t.con.windowTop(), 23);
}

TEST(StatusDisplay, ARedrawLeavesNoBracketOfAnOrderCarriedOut) {
    StatusScreen t;
    t.ship().course = 90;
    t.ship().orderedCourse = 120;
    t.ship().speed = 20;
    t.ship().orderedSpeed = 10;
    showStatus(t.g);
    EXPECT_EQ(t.at(5, 54), "C  90 (120)   S 20.0 (10.0)");
    t.ship().orderedCourse = 90;
    t.ship().orderedSpeed = 20;
    redrawStatusPanel(t.g);
    EXPECT_EQ(t.at(5, 54), "C  90         S 20.0");
}

TEST(StatusDisplay, SetTextColourOnlyInSixteenColourModes) {
    for (int mode : {1, 2, 3, 4}) {
        StatusScreen t(mode);
        t.con.setColour(7);
        setTextColour(t.g, 12);
        EXPECT_EQ(t.con.foreground(), (mode == 2 || mode == 3) ? 12 : 7) << mode;
    }
}

}  // namespace
}  // namespace kv
