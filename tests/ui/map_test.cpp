// The tactical map: the text cells of ships, the world window, coastlines and land fills, ships and
// radar contacts, torpedo spreads and their flags, the scale keys and entry, and the full-screen
// four-colour map of the CGA screen.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/headless_game.h"
#include "ui/command_loop.h"
#include "ui/map.h"
#include "ui/status.h"

namespace kv {
namespace {

constexpr float kCx = 40, kCy = 30;  // the current ship's position (coastX below 99)

struct MapScreen : kvtest::HeadlessGame {
    explicit MapScreen(int mode = 2) {
        newBattle(mode);
        s.currentShip = 1;
        addShip("Valkyrie", 0, kCx, kCy);
    }
    void addCoast(float x, float y) {
        ++s.coastPointCount;
        s.coastX[static_cast<size_t>(s.coastPointCount)] = x;
        s.coastY[static_cast<size_t>(s.coastPointCount)] = y;
    }
    void addShoal(float x, float y) {
        ++s.shoalCount;
        s.shoalX[static_cast<size_t>(s.shoalCount)] = x;
        s.shoalY[static_cast<size_t>(s.shoalCount)] = y;
        s.shoalRadiusSquared[static_cast<size_t>(s.shoalCount)] = 0.25f;
    }
    // The status display: the viewport of the mode, the map and the panel.
    void draw() { showStatus(g); }
    // The raster value at a world point of the present map.
    int px(float x, float y) const {
        int a = 0, b = 0;
        display.toPixel(x, y, a, b);
        return display.pixel(a, b);
    }
    std::string text(int row, int col, size_t n) const {
        return rowText(display, row).substr(static_cast<size_t>(col - 1), n);
    }
    // The letter at a cell, or '\0' when the cell shows graphics.
    char letter(int row, int col) const {
        const Cell& c = display.cell(row, col);
        return c.text ? static_cast<char>(c.ch) : '\0';
    }
};

// Where a ship's letter goes: its cell, the cell test and the rounding of halves to even.
TEST(TacticalMap, TextCellOfAShip) {
    struct Case {
        const char* name;
        int mode;
        float dx, dy, scale;
        bool drawn;
        int row, col;
    };
    const Case cases[] = {
        {"current ship", 2, 0, 0, 10, true, 12, 26},
        {"current ship, VGA", 3, 0, 0, 10, true, 14, 26},
        {"current ship, full-screen map", 6, 0, 0, 10, true, 13, 20},
        {"one cell east: 27.5 goes to 28", 2, 1, 0, 26, true, 12, 28},
        {"column 51.5 is drawn", 2, 25.5f, 0, 26, true, 12, 52},
        {"column 51.6 is not", 2, 25.6f, 0, 26, false, 0, 0},
        {"column 0.5 is drawn", 2, -25.5f, 0, 26, true, 12, 1},
        {"row 0 is not drawn", 2, 0, 10, 10, false, 0, 0},
        {"row 21 is the last", 2, 0, -10, 11, true, 22, 26},
        {"VGA row 25 is lowered to 24.5", 3, 0, -12, 13, true, 25, 26},
        {"VGA row above 25 is not drawn", 3, 0, -12.5f, 13, false, 0, 0},
        {"full-screen row 0 is not drawn", 6, 0, 10, 10, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BattleState s;
        s.displayMode = static_cast<float>(c.mode);
        int row = 0, col = 0;
        EXPECT_EQ(mapCell(s, kCx + c.dx, kCy + c.dy, kCx, kCy, c.scale, row, col), c.drawn);
        if (c.drawn) {
            EXPECT_EQ(row, c.row);
            EXPECT_EQ(col, c.col);
        }
    }
}

// The square of 2 s around the current ship fills the viewport, north up; the four-colour map
// is 1.3 times wider and covers the whole screen.
TEST(TacticalMap, WorldWindow) {
    {
        MapScreen t(2);
        t.addCoast(kCx - 10, kCy - 10);  // bottom left corner of the viewport
        t.addCoast(kCx + 10, kCy + 10);  // top right
        t.draw();
        EXPECT_EQ(t.display.pixel(1, 302), 10);
        EXPECT_EQ(t.display.pixel(413, 1), 10);
        EXPECT_TRUE(t.display.pixel(104, 227) == 10 || t.display.pixel(104, 226) == 10);
        EXPECT_EQ(t.display.pixel(0, 150), 1);     // the border
        EXPECT_EQ(t.display.pixel(420, 150), 0);   // nothing right of the viewport
    }
    {
        MapScreen t(6);
        t.addCoast(kCx - 13, kCy - 10);
        t.addCoast(kCx + 13, kCy + 10);
        t.backend.type("x");
        drawTacticalMap(t.g);  // "x" ends the map: back to the CGA screen
        EXPECT_EQ(t.display.mode(), ScreenMode::CGA);
        t.s.displayMode = 6;
        EXPECT_THROW(drawTacticalMap(t.g), ScriptExhausted);  // still showing
        EXPECT_EQ(t.display.mode(), ScreenMode::FourColour);
        EXPECT_EQ(t.display.pixel(0, 199), 3);
        EXPECT_EQ(t.display.pixel(319, 0), 3);
        EXPECT_EQ(t.display.shownColour(0), 1);  // background colour 1
    }
}

// A coastline closed by its separator holds the land fill; left open, the fill runs out to sea.
TEST(TacticalMap, LandFillBoundedByTheCoastline) {
    struct Case {
        int mode;
        bool closed;
        int land;  // raster value at the shoal centre's pixel
    };
    const Case cases[] = {{2, true, 2}, {2, false, 2}, {3, true, 2}, {6, true, 1}, {6, false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + (c.closed ? " closed" : " open"));
        MapScreen t(c.mode);
        t.addCoast(kCx + 2, kCy + 2);
        t.addCoast(kCx + 8, kCy + 2);
        t.addCoast(kCx + 8, kCy + 8);
        t.addCoast(kCx + 2, kCy + 8);
        if (c.closed) t.addCoast(99, 0);
        t.addShoal(kCx + 5, kCy + 5);
        if (c.mode == 6) {
            EXPECT_THROW(drawTacticalMap(t.g), ScriptExhausted);
        } else {
            t.draw();
        }
        EXPECT_EQ(t.px(kCx + 5, kCy + 5), c.land);
        EXPECT_EQ(t.px(kCx + 5, kCy + 2), c.mode == 6 ? 3 : 10);  // the coastline
        EXPECT_EQ(t.px(kCx + 2, kCy + 5), c.closed ? (c.mode == 6 ? 3 : 10) : c.land);
        EXPECT_EQ(t.px(kCx - 5, kCy - 5), c.closed ? 0 : c.land);  // the open sea
    }
    {  // two shoals in one island, one in another, one at sea: both islands filled, the sea not
        MapScreen t(2);
        for (float ox : {2.0f, -8.0f}) {
            t.addCoast(kCx + ox, kCy + 2);
            t.addCoast(kCx + ox + 6, kCy + 2);
            t.addCoast(kCx + ox + 6, kCy + 8);
            t.addCoast(kCx + ox, kCy + 8);
            t.addCoast(99, 0);
        }
        t.addShoal(kCx + 4, kCy + 4);
        t.addShoal(kCx + 6, kCy + 6);
        t.addShoal(kCx - 5, kCy + 5);
        t.addShoal(kCx, kCy - 5);  // a reef in open water: no fill, or the whole sea would be land
        t.draw();
        EXPECT_EQ(t.px(kCx + 7, kCy + 3), 2);
        EXPECT_EQ(t.px(kCx - 7, kCy + 7), 2);
        EXPECT_EQ(t.px(kCx, kCy - 5), 0);
        EXPECT_EQ(t.px(kCx + 5, kCy - 8), 0);
    }
    {  // two colours: the checkerboard, bounded by the coastline
        MapScreen t(1);
        for (float d : {2.0f, 8.0f}) t.addCoast(kCx + d, kCy + 2);
        for (float d : {8.0f, 2.0f}) t.addCoast(kCx + d, kCy + 8);
        t.addCoast(99, 0);
        t.addShoal(kCx + 5, kCy + 5);
        t.draw();
        int a = 0, b = 0;
        t.display.toPixel(kCx + 5, kCy + 5, a, b);
        EXPECT_NE(t.display.pixel(a, b), t.display.pixel(a + 1, b));
        EXPECT_EQ(t.display.pixel(a, b), t.display.pixel(a + 1, b + 1));
        EXPECT_EQ(t.px(kCx - 5, kCy - 5), 0);
    }
}

// Who is drawn and how: letters in their side's colours, course lines, radar contacts as boxes.
TEST(TacticalMap, ShipsOnTheMap) {
    MapScreen t(2);
    Ship& cur = t.s.ship(1);
    cur.speed = 30;
    cur.course = 90;  // the line runs 30 * 10 / 150 = 2 miles east
    t.addShip("Aurora", 0, kCx - 5, kCy);            // own, never detected: drawn
    t.addShip("Basilisk", 1, kCx + 5, kCy).detected = 1;      // sighted
    t.addShip("Chimera", 1, kCx, kCy + 5).detected = 0;       // not detected
    t.addShip("Dragon", 1, kCx, kCy - 5).detected = 2;        // radar contact
    t.addShip("Eris", 1, kCx + 5, kCy + 5).detected = -1;     // fired on: still sighted
    t.addShip("Fury", 0, kCx - 5, kCy - 5).flotation = 0;     // sunk
    t.addShip("Gorgon", 0, kCx - 5, kCy + 5).flotation = 1000;  // aground
    t.draw();

    // Cells: row 11 - dy * 11 / 10 and column 26 + dx * 2.6, each + 0.5 and rounded half to
    // even: 5 miles off gives rows 6 and 17, columns 14 and 40.
    EXPECT_EQ(t.letter(12, 26), 'V');
    EXPECT_EQ(t.display.cell(12, 26).fg, 9);  // the current ship
    EXPECT_EQ(t.letter(12, 14), 'A');
    EXPECT_EQ(t.display.cell(12, 14).fg, 1);
    EXPECT_EQ(t.letter(12, 40), 'B');
    EXPECT_EQ(t.display.cell(12, 40).fg, 5);
    EXPECT_EQ(t.letter(6, 26), '\0');   // Chimera
    EXPECT_EQ(t.letter(17, 26), '\0');  // Dragon: a box, no letter
    EXPECT_EQ(t.px(kCx + 0.1f, kCy - 5 + 0.1f), 13);
    EXPECT_EQ(t.letter(6, 40), 'E');
    EXPECT_EQ(t.letter(17, 14), '\0');  // Fury
    EXPECT_EQ(t.letter(6, 14), 'G');
    EXPECT_EQ(t.px(kCx + 2, kCy), 3);   // the current ship's course line, side 0 colour
    EXPECT_EQ(t.px(kCx + 1.5f, kCy), 3);
    EXPECT_EQ(t.text(22, 44, 9), " Scale 10");
    EXPECT_EQ(t.display.cell(22, 45).fg, 7);
}

// A ship east of the cell test is not drawn at all, not even the part of its course line that
// would fall inside the viewport.
TEST(TacticalMap, ShipFailingTheCellTestDrawsNoLine) {
    MapScreen t(2);
    Ship& far = t.addShip("Hydra", 0, kCx + 9.95f, kCy);
    far.speed = 30;
    far.course = 270;
    t.draw();
    EXPECT_EQ(t.letter(12, 52), '\0');
    EXPECT_EQ(t.px(kCx + 9, kCy), 0);
}

// Letters of an earlier drawing in cells at the viewport's edges go with the next drawing.
TEST(TacticalMap, RedrawLeavesNoOldLetters) {
    MapScreen t(2);
    Ship& east = t.addShip("Hydra", 0, kCx + 25.5f, kCy);
    t.s.mapScale = 26;
    t.draw();
    EXPECT_EQ(t.letter(12, 52), 'H');
    east.flotation = 0;
    drawTacticalMap(t.g);
    EXPECT_EQ(t.letter(12, 52), '\0');
    EXPECT_EQ(t.display.pixel(414, 160), 1);  // the border is whole again
}

// Which spreads the map draws, in which colour, and that every drawing clears the flags.
TEST(TacticalMap, TorpedoSpreadsAndFlags) {
    struct Case {
        const char* name;
        int mode, targetSide, flags;
        float wakes;
        int colour;  // 0: not drawn
    };
    const Case cases[] = {
        {"at us, unseen", 2, 0, 0, 0, 0},
        {"at us, wakes sighted", 2, 0, 0, 1, 14},
        {"at us, flag 1", 2, 0, 1, 0, 14},
        {"at us, flag 2 only", 2, 0, 2, 0, 0},
        {"at them, flag 2", 2, 1, 2, 0, 10},
        {"at them, flag 1 only", 2, 1, 1, 0, 0},
        {"at them, both flags", 2, 1, 3, 0, 10},
        {"CGA default colour", 1, 1, 2, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MapScreen t(c.mode);
        t.addShip("Hydra", c.targetSide, kCx + 5, kCy + 5);
        TorpedoSpread& sp = t.s.spreads[7];
        sp.countAndDiameter = 4.21f;
        sp.target = 2;
        sp.x = kCx - 5;
        sp.y = kCy - 5;
        sp.speed = 40;
        sp.course = 0;
        sp.wakesSighted = c.wakes;
        t.s.mapTorpedoFlags = static_cast<float>(c.flags);
        t.draw();
        EXPECT_EQ(t.px(kCx - 5, kCy - 5), c.colour);
        EXPECT_EQ(t.px(kCx - 5, kCy - 5 + 1), c.colour);  // 40 * 10 / 200 = 2 miles north
        EXPECT_EQ(t.s.mapTorpedoFlags, 0.0f);
    }
}

// Against the computer, the status display lets the map show our own spreads; "+" does not.
TEST(TacticalMap, OwnSpreadsOnlyOnTheStatusDisplayAgainstTheComputer) {
    MapScreen t(2);
    t.s.computerOpponent = 1;
    t.addShip("Hydra", 1, kCx + 5, kCy + 5);
    TorpedoSpread& sp = t.s.spreads[1];
    sp.countAndDiameter = 2.21f;
    sp.target = 2;
    sp.x = kCx - 5;
    sp.y = kCy - 5;
    t.draw();
    EXPECT_EQ(t.px(kCx - 5, kCy - 5), 10);
    t.backend.type("+x");
    commandPrompt(t.g);
    EXPECT_EQ(t.px(kCx - 5, kCy - 5), 0);
}

// "N" and the scale keys: the scale is kept between 1 and 50 when the map is drawn.
TEST(TacticalMap, ScaleEntryAndKeys) {
    struct Case {
        const char* keys;
        float scale;
        const char* shown;
    };
    const Case cases[] = {
        {"n0\rx", 1, " Scale  1"},     {"n-3\rx", 1, " Scale  1"},
        {"n500\rx", 50, " Scale 50"},  {"n12.5\rx", 12.5f, " Scale 13"},
        {"+++x", 27.44f, " Scale 27"}, {"n50\r+x", 50, " Scale 50"},
        {"n1.2\r-x", 1, " Scale  1"},  {"nabc\r7\rx", 7, " Scale  7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        MapScreen t(2);
        t.draw();
        t.backend.type(c.keys);
        commandPrompt(t.g);
        EXPECT_FLOAT_EQ(t.s.mapScale, c.scale);
        EXPECT_EQ(t.text(22, 44, 9), c.shown);
        EXPECT_EQ(t.backend.keysLeft(), 0u);
    }
    MapScreen t(2);
    t.backend.typeLine("8");
    enterMapScale(t.g);
    EXPECT_EQ(t.text(1, 1, 13), "Enter Scale:8");  // no "? ", no blank
    EXPECT_EQ(t.s.mapScale, 8.0f);
}

// "M" on a CGA screen: the full-screen map with its own "+" and "-"; the key that ends it is not
// carried out, and the status display follows on the CGA screen.
TEST(TacticalMap, FullScreenMapFromTheCgaScreen) {
    MapScreen t(1);
    t.addShip("Hydra", 1, kCx + 10, kCy).detected = 1;
    t.draw();
    t.backend.type("m+");
    EXPECT_THROW(commandPrompt(t.g), ScriptExhausted);  // the map redrawn at once after "+"
    EXPECT_EQ(t.display.mode(), ScreenMode::FourColour);
    EXPECT_FLOAT_EQ(t.s.mapScale, 14);
    EXPECT_EQ(t.display.cols(), 40);
    EXPECT_EQ(t.letter(13, 20), 'V');
    // 20 + 10 / (1.3 * 14) * 20 = 30.99: cell 31
    EXPECT_EQ(t.letter(13, 31), 'H');

    MapScreen u(1);
    u.draw();
    u.backend.type("mx0");
    commandPrompt(u.g);
    EXPECT_EQ(u.s.displayMode, 1.0f);
    EXPECT_EQ(u.display.mode(), ScreenMode::CGA);
    EXPECT_EQ(u.s.ship(1).side, 0.0f);  // "x" was not carried out; "0" ended the turn
    EXPECT_EQ(u.text(22, 44, 9), " Scale 10");
    EXPECT_EQ(rowText(u.display, 1).substr(53, 8), "Valkyrie");
}

}  // namespace
}  // namespace kv
