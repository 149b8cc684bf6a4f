// The two full-screen information screens of the prompt: the status of every ship still afloat or
// aground ("5") and the data sheet of one ship chosen by the first letters of its name ("A").
#include "ui/info_screens.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "core/text.h"
#include "ui/command_loop.h"
#include "ui/status.h"

namespace kv {

namespace {

// Widens the 16-bit counts of turrets and torpedoes to double so they can go into printMask value
// lists beside the float fields.
double num(int16_t v) { return static_cast<double>(v); }

}  // namespace

int findShipByName(const BattleState& s, std::string_view text, int fallback) {
    // Ships are numbered from 1, and the count is clamped to 0..MAX_SHIPS, so a bad count never
    // reads past the ship table.
    const int n = std::clamp(s.count(), 0, MAX_SHIPS);
    for (int i = 1; i <= n; ++i) {
        if (startsWithNoCase(s.ship(i).name, text)) return i;
    }
    return fallback;
}

void showForceStatus(Game& g) {
    const BattleState& s = g.s;
    Console& con = g.con;
    con.resetTextWindow();
    con.cls();
    const int n = std::clamp(s.count(), 0, MAX_SHIPS);
    for (int i = 1; i <= n; ++i) {
        const Ship& sh = s.ship(i);
        // The test is negated so that a NaN flotation is skipped along with zero and negative
        // values.
        if (!(sh.flotation > 0)) continue;
        con.print(sh.name.substr(0, 12));
        con.tab(14);
        con.printMask("###.# % ", {sh.damage});
        con.tab(23);
        // A flotation above 500 marks a ship aground: the line prints "aground" in colour 4 in
        // place of flotation, course and speed, then goes back to colour 7.
        if (sh.flotation > 500) {
            setTextColour(g, 4);
            con.print("aground");
            setTextColour(g, 7);
        } else {
            con.printMask("flot###.#  C ###  Sp ##.#", {sh.flotation, static_cast<double>(sh.course), sh.speed});
        }
        if (sh.shipsInGroup > 1) con.printMask(" (## ships)", {sh.shipsInGroup});
        con.newline();
    }
    // The order matters here: the key is read first, then returnFromInfoScreen decides whether it
    // runs at once or waits behind a new status display.
    waitForCommandKey(g);
    returnFromInfoScreen(g);
}

void showShipData(Game& g, int ship) {
    const BattleState& s = g.s;
    Console& con = g.con;
    const std::string typed = con.inputLine("Ship: ", false);
    // The clamp keeps even an out-of-range fallback inside the ship table. An index of 0 or above
    // MAX_SHIPS from the caller shows the entry at that bound.
    const int shown = std::clamp(findShipByName(s, typed, ship), 0, MAX_SHIPS);
    const Ship& sh = s.ship(shown);

    con.printLine();
    con.printLine(sh.name);
    con.printLine();
    con.printMask("Length ###.#' Beam ###.#'     ##.# '' Belt  ##.# '' Deck",
                  {sh.length, sh.beam, sh.beltArmor, sh.deckArmor});
    con.newline();
    con.printMask("Flot  ##.#  Damage ###.#%", {sh.flotation, sh.damage});
    if (sh.shipsInGroup > 1) {
        con.print("  ");
        con.printNumber(sh.shipsInGroup);
        con.print("ships");
    }
    con.newline();
    con.printMask("Max Speed ##.#", {sh.maxSpeed});
    con.printMask(" Turn ###  Radar ##  Side #    DF ####.#",
                  {sh.turnRate, sh.radar, sh.side, sh.damageFactor});
    con.newline();

    con.printLine();
    con.printLine("     Tur G/T  ROF  AMO  CAL  Rng Side  Top Lft Rgt  SWt Len");
    // Each position name takes four characters. Turret group k is read from offset 4k−4, so k=3
    // gives offset 8, "Stbd", and k=4 gives offset 12, "Port".
    static constexpr std::string_view kPositions = "Fwd Aft StbdPort";
    for (int k = 1; k <= GUN_GROUPS; ++k) {
        const TurretGroup& tg = sh.guns[static_cast<size_t>(k)];
        con.print(kPositions.substr(static_cast<size_t>(4 * k - 4), 4));
        // The rate of fire is printed as its magnitude, so a negative value looks the same as a
        // positive one.
        con.printMask("### ### ###.#",
                      {num(tg.turrets), num(tg.gunsPerTurret), std::fabs(tg.rateOfFire)});
        con.printMask(" #### ##.#", {num(tg.ammunition), tg.calibre});
        con.printMask(" ##.# ##.#", {tg.maxRange, tg.sideArmor});
        con.printMask(" ##.# ###", {tg.topArmor, tg.trainLeft});
        con.printMask(" ### ####", {tg.trainRight, tg.shellWeight});
        con.printMask(" ###", {num(tg.barrelLength)});
        con.newline();
    }
    con.printLine();

    const TorpedoBattery& tb = sh.torpedoes;
    // The whole torpedo block, including the speed and run lines, is left out for a ship with no
    // mounts.
    if (tb.mounts > 0) {
        con.printNumber(tb.mounts);
        con.print("Torpedo mounts,");
        con.printNumber(tb.tubesPerMount);
        con.print("Tubes/mount,");
        con.printNumber(tb.loaded);
        con.print("Torpedos loaded,");
        con.printNumber(tb.reloads);
        con.printLine("Reloads");
        con.printMask(" Diameter= ##'', Warhead Size= ####", {tb.diameter, tb.warhead});
        con.newline();
        con.printMask(" Low speed: ## kts, max run: ## min", {tb.lowSpeed, tb.lowRun});
        con.newline();
        con.printMask("Med. speed: ## kts, max run: ## min", {tb.mediumSpeed, num(tb.mediumRun)});
        con.newline();
        con.printMask("High speed: ## kts, max run: ## min", {tb.highSpeed, tb.highRun});
        con.newline();
    }
    con.printLine();
}

}  // namespace kv
