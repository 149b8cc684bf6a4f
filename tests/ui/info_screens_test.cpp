// The force status ("5") and the ship data sheet ("A"): every line of both screens for crafted
// ships, the choice of the ship by the first letters of its name, and how the screens end.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/headless_game.h"
#include "ui/info_screens.h"

namespace kv {
namespace {

struct InfoScreen : kvtest::HeadlessGame {
    InfoScreen() {
        clearBattleState(s);
        setDisplayMode(2);
        s.currentShip = 1;
    }
    std::string row(int r) const {
        std::string t = rowText(display, r);
        return t.substr(0, t.find_last_not_of(' ') + 1);
    }
};

TEST(ShipDataSheet, EveryLineOfACraftedShip) {
    InfoScreen t;
    t.addShip("Valkyrie");
    Ship& sh = t.addShip("Hyperion");
    sh.length = 745.5f;
    sh.beam = 105;
    sh.beltArmor = 13.5f;
    sh.deckArmor = 5;
    sh.flotation = 60.5f;
    sh.damage = 12.5f;
    sh.shipsInGroup = 3;
    sh.maxSpeed = 30.5f;
    sh.turnRate = -2;  // rudder jammed to the left
    sh.radar = 3;
    sh.side = 1;
    sh.damageFactor = 1.5f;
    TurretGroup& fwd = sh.guns[1];
    fwd.turrets = 3;
    fwd.gunsPerTurret = 3;
    fwd.rateOfFire = -1.5f;  // fired this minute: shown positive
    fwd.ammunition = 900;
    fwd.calibre = 16;
    fwd.maxRange = 20.5f;
    fwd.sideArmor = 17;
    fwd.topArmor = 7.5f;
    fwd.trainLeft = 210;
    fwd.trainRight = 150;
    fwd.shellWeight = 2700;
    fwd.barrelLength = 45;
    TorpedoBattery& tb = sh.torpedoes;
    tb.mounts = 2;
    tb.tubesPerMount = 4;
    tb.loaded = 8;
    tb.reloads = 16;
    tb.diameter = 21;
    tb.warhead = 660;
    tb.lowSpeed = 30;
    tb.lowRun = 15;
    tb.mediumSpeed = 35;
    tb.mediumRun = 10;
    tb.highSpeed = 45;
    tb.highRun = 5;

    t.backend.typeLine("hyp");
    showShipData(t.g, 1);
    const std::string expected =
        "Ship: hyp\n"
        "\n"
        "Hyperion\n"
        "\n"
        "Length 745.5' Beam 105.0'     13.5 '' Belt   5.0 '' Deck\n"
        "Flot  60.5  Damage  12.5%   3 ships\n"
        "Max Speed 30.5 Turn  -2  Radar  3  Side 1    DF    1.5\n"
        "\n"
        "     Tur G/T  ROF  AMO  CAL  Rng Side  Top Lft Rgt  SWt Len\n"
        "Fwd   3   3   1.5  900 16.0 20.5 17.0  7.5 210 150 2700  45\n"
        "Aft   0   0   0.0    0  0.0  0.0  0.0  0.0   0   0    0   0\n"
        "Stbd  0   0   0.0    0  0.0  0.0  0.0  0.0   0   0    0   0\n"
        "Port  0   0   0.0    0  0.0  0.0  0.0  0.0   0   0    0   0\n"
        "\n"
        " 2 Torpedo mounts, 4 Tubes/mount, 8 Torpedos loaded, 16 Reloads\n"
        " Diameter= 21'', Warhead Size=  660\n"
        " Low speed: 30 kts, max run: 15 min\n"
        "Med. speed: 35 kts, max run: 10 min\n"
        "High speed: 45 kts, max run:  5 min";
    EXPECT_EQ(screenText(t.display).substr(0, expected.size()), expected);
    EXPECT_EQ(t.con.row(), 21);  // after the closing empty line
    EXPECT_EQ(t.con.col(), 1);
}

TEST(ShipDataSheet, NoTorpedoLinesWithoutMounts) {
    InfoScreen t;
    t.addShip("Valkyrie").shipsInGroup = 1;
    t.backend.typeLine("");
    showShipData(t.g, 1);
    EXPECT_EQ(t.row(6), "Flot  60.0  Damage   0.0%");  // a single ship: no count
    EXPECT_EQ(t.row(13), "Port  0   0   0.0    0  0.0  0.0  0.0  0.0   0   0    0   0");
    for (int r = 14; r <= 25; ++r) EXPECT_EQ(t.row(r), "") << r;
    EXPECT_EQ(t.con.row(), 16);
}

// The first ship in index order whose name begins with the text, in any case; sunk and enemy
// ships count; no match falls back to the given ship; an empty text is ship 1.
TEST(ShipDataSheet, ShipChosenByTheFirstLettersOfItsName) {
    BattleState s;
    clearBattleState(s);
    s.shipCount = 4;
    s.ship(1).name = "Valkyrie";
    s.ship(2).name = "Hydra";
    s.ship(3).name = "Hyperion";
    s.ship(3).side = 1;
    s.ship(4).name = "Hydrus";
    s.ship(4).flotation = 0;
    struct Case {
        const char* text;
        int ship;
    };
    const Case cases[] = {
        {"hy", 2}, {"HYP", 3}, {"Hydru", 4}, {"valk", 1}, {"", 1},
        {"zzz", 2}, {"Valkyries", 2}, {" Valk", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(findShipByName(s, c.text, 2), c.ship);
    }

    InfoScreen t;
    t.addShip("Valkyrie");
    t.addShip("Hydra");
    t.s.currentShip = 2;
    t.backend.typeLine("nothing");
    showShipData(t.g, t.s.currentShip);
    EXPECT_EQ(t.row(3), "Hydra");
}

TEST(ForceStatus, OneLinePerShipAfloatOrAground) {
    InfoScreen t;
    Ship& a = t.addShip("Valkyrie");
    a.damage = 12.5f;
    a.flotation = 60.5f;
    a.course = 90;
    a.speed = 20.5f;
    t.addShip("Fury").flotation = 0;  // sunk: not listed
    Ship& c = t.addShip("Grosser Kurfuerst");
    c.damage = 100;
    c.flotation = 1000;
    Ship& d = t.addShip("Destroyers");
    d.flotation = 8;
    d.course = 270;
    d.speed = 30;
    d.shipsInGroup = 3;
    t.addShip("Edge").flotation = 500;  // 500 is still afloat

    t.backend.type("0");  // a command carried out with the list still showing
    showForceStatus(t.g);
    EXPECT_EQ(t.row(1), "Valkyrie      12.5 %  flot 60.5  C  90  Sp 20.5");
    EXPECT_EQ(t.row(2), "Grosser Kurf 100.0 %  aground");
    EXPECT_EQ(t.row(3), "Destroyers     0.0 %  flot  8.0  C 270  Sp 30.0 ( 3 ships)");
    EXPECT_EQ(t.row(4), "Edge           0.0 %  flot500.0  C   0  Sp  0.0");
    EXPECT_EQ(t.row(5), "");
    EXPECT_EQ(t.row(6), "Enter command:");
    EXPECT_EQ(t.display.cell(2, 23).fg, 4);  // "aground" in red
    EXPECT_EQ(t.display.cell(3, 23).fg, 7);
    EXPECT_TRUE(t.s.dispatchNow);
    EXPECT_EQ(t.s.pendingKey, Key::ch('0'));
}

}  // namespace
}  // namespace kv
