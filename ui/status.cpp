// The ship status display: the map viewport on the left, the status panel of the current ship in
// columns 54 to 80, and the prompt window at the bottom.
#include "ui/status.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/geometry.h"
#include "ui/map.h"

namespace kv {

namespace {

constexpr int kPanelCol = PANEL_COL;

// The map viewport of each screen; the border is drawn one pixel outside it in colour 1.
void setMapViewport(Game& g) {
    const ViewportRect v = mapViewport(g.s.displayMode);
    g.con.display().setViewport(v.x1, v.y1, v.x2, v.y2, 1);
}

bool pendingIsS(const Key& k) { return k.kind == Key::Kind::Char && (k.code == 'S' || k.code == 's'); }

// The name of the jammed rudder's side, or nothing for a value that names no side.
std::string jamSide(const BattleState& s, float turnRate) {
    const float idx = std::nearbyint(-turnRate);
    if (idx == 1 || idx == 2) return s.jamSideName[static_cast<size_t>(idx)];
    return {};
}

// The panel itself: upper block, turret table, torpedo line, sounding warning, prompt window.
void drawPanel(Game& g) {
    BattleState& s = g.s;
    Console& con = g.con;
    clearStatusPanel(g, 1);
    con.resetTextWindow();
    setTextColour(g, 7);
    // The upper block is written over what stands there; blanked first, so that an ordered
    // course or speed that no longer differs leaves no bracket behind.
    const std::string blanks(PANEL_WIDTH, ' ');
    for (int row = 1; row < 9; ++row) {
        con.locate(row, kPanelCol);
        con.print(blanks);
    }

    const Ship& sh = s.ship(s.currentShip);

    con.locate(1, kPanelCol);
    con.print(sh.name);
    con.locate(1, 72);
    con.printMask("Time ###", {s.battleTime});
    if (s.computerOpponent == 0) {
        con.locate(2, kPanelCol);
        con.print(s.sideName[static_cast<size_t>(sh.sideIndex() + 1)]);
    }
    if (sh.shipsInGroup > 1) {
        con.locate(2, 72);
        con.printMask("## ships", {sh.shipsInGroup});
    }

    con.locate(4, kPanelCol);
    con.printMask("Damage ###%", {sh.damage});
    con.locate(4, 68);
    if (sh.flotation < 100) {
        con.printMask("Flot ##.#", {sh.flotation});
    } else {
        con.print("Aground");
    }

    con.locate(5, kPanelCol);
    con.printMask("C ###", {static_cast<double>(sh.course)});
    if (sh.orderedCourse != static_cast<float>(sh.course)) {
        setTextColour(g, 14);
        con.printMask(" (###)", {sh.orderedCourse});
        setTextColour(g, 7);
    }
    con.locate(5, 68);
    con.printMask("S ##.#", {sh.speed});
    if (sh.orderedSpeed != sh.speed) {
        setTextColour(g, 14);
        con.printMask(" (##.#)", {sh.orderedSpeed});
        setTextColour(g, 7);
    }

    con.locate(6, kPanelCol);
    if (sh.turnRate >= 0) {
        // Whole degrees the ship can turn in one minute at its present speed.
        const float maxTurn =
            std::floor(std::sqrt(std::max(sh.speed, 0.0f) / 30.0f) * sh.turnRate + 0.5f);
        con.print("Max Turn");
        con.printNumber(maxTurn);
    } else {
        con.print("Rud Jam " + jamSide(s, sh.turnRate));
    }
    con.locate(6, 68);
    con.printMask("Max Spd ##.#", {sh.maxSpeed});

    if (sh.radar < 0) {
        con.locate(7, kPanelCol);
        con.print("Bridge destroyed");
    } else if (sh.radar > 2) {
        con.locate(7, kPanelCol);
        con.print("Radar operational");
    }

    // Turret groups without gaps for empty positions, then the torpedo battery.
    int row = 10;
    for (int k = 1; k <= GUN_GROUPS; ++k) {
        const TurretGroup& tg = sh.guns[static_cast<size_t>(k)];
        if (tg.turrets <= 0) continue;
        con.locate(row, kPanelCol);
        con.printMask("\\  \\   ##  ##.#'' #####",
                      {std::string_view(s.positionName[static_cast<size_t>(k)]),
                       static_cast<double>(tg.turrets), tg.calibre,
                       static_cast<double>(tg.ammunition)});
        if (tg.assignedTarget > 0) {
            con.locate(row, 59);
            con.print("*");
        }
        ++row;
    }
    const TorpedoBattery& tb = sh.torpedoes;
    if (tb.mounts > 0) {
        con.locate(row, kPanelCol);
        con.printMask("Torp   ##    ##'' ## (##)",
                      {static_cast<double>(tb.mounts), tb.diameter, tb.loaded,
                       static_cast<double>(tb.reloads)});
        ++row;
    }
    if (row > 10) {
        con.locate(9, 59);
        con.print("Mounts Size   Ammo");
    }

    // Shoal water: distance from the ship to the nearest shoal edge, looked at up to 2 miles.
    if (sh.flotation < 500) {
        float m = 2;
        const int shoals = std::clamp<int>(s.shoalCount, 0, MAX_SHOALS);
        for (int k = 1; k <= shoals; ++k) {
            const auto i = static_cast<size_t>(k);
            const float d = rangeOf(sh.x - s.shoalX[i], sh.y - s.shoalY[i]) -
                            std::sqrt(std::max(s.shoalRadiusSquared[i], 0.0f));
            if (d < m) m = d;
        }
        con.locate(row + 1, kPanelCol);
        if (m < 0.5f) {
            setTextColour(g, 12);
            con.printLine("Red Sounding");
        } else if (m < 1) {
            setTextColour(g, 14);
            con.printLine("Yellow Sounding");
        }
    }

    clearPromptWindow(g);
}

}  // namespace

void showStatus(Game& g) {
    BattleState& s = g.s;
    g.con.cls();
    if (pendingIsS(s.pendingKey)) s.pendingKey = Key::none();
    setMapViewport(g);
    if (s.computerOpponent == 1) {
        const auto flags = static_cast<int>(s.mapTorpedoFlags);
        s.mapTorpedoFlags = static_cast<float>(flags | 2);
    }
    drawTacticalMap(g);
    drawPanel(g);
}

void redrawStatusPanel(Game& g) { drawPanel(g); }

}  // namespace kv
