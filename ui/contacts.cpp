// The list of targets ("T") and of friendly ships ("B") in the lower status panel: one line a
// ship with name, assigned turrets, "Crip", bearing and range from the current ship.
#include "ui/contacts.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "core/geometry.h"
#include "screen/layout.h"

namespace kv {

namespace {

constexpr char kTurretLetters[] = "FASP";  // letter k stands for turret position k

bool listed(const BattleState& s, const Ship& cur, int t, int current, char kind) {
    const Ship& sh = s.ship(t);
    if (sh.flotation <= 0.0f) return false;  // sunk ships are never listed
    if (kind == 'T') return sh.sideIndex() != cur.sideIndex() && sh.detected != 0;
    return sh.sideIndex() == cur.sideIndex() && t != current;
}

void printEntry(Game& g, const Ship& cur, int t, int row) {
    BattleState& s = g.s;
    Console& con = g.con;
    const Ship& sh = s.ship(t);

    con.locate(9, 68);
    con.print("(#) Bng Rng");
    con.locate(row, 54);
    const int colour = sh.detected < 0 ? 12 : 14;
    setTextColour(g, colour);

    if (std::abs(sh.detected) == 1 || sh.sideIndex() == cur.sideIndex()) {
        if (sh.shipsInGroup > 1.0f)
            con.printMask("\\          \\ (##)", {std::string_view(sh.name), sh.shipsInGroup});
        else
            con.print(std::string_view(sh.name).substr(0, 13));
        // Turret positions aimed at this ship, right-aligned to column 66 in the order F A S P.
        int col = 66;
        for (int k = GUN_GROUPS; k >= 1; --k) {
            if (cur.guns[static_cast<size_t>(k)].assignedTarget != t) continue;
            if (col == 66) setTextColour(g, 9);
            con.locate(row, col);
            con.print(std::string_view(&kTurretLetters[k - 1], 1));
            --col;
        }
        setTextColour(g, colour);
        if (col < 66) {
            con.locate(row, col);
            con.print(" ");
        }
        if (sh.damage > 100.0f) {
            con.locate(row, 67);
            con.print("Crip");
        }
    } else if (sh.detected == 2) {
        // A radar contact: no name, no turrets, no damage state.
        con.locate(row, 54);
        con.print("Radar Target");
        if (sh.shipsInGroup > 1.0f) con.printMask(" (##)", {sh.shipsInGroup});
    }

    setTextColour(g, 7);
    const float dx = sh.x - cur.x, dy = sh.y - cur.y;
    con.locate(row, 72);
    con.printMask("###", {bearingOf(dx, dy)});
    con.printMask(" ##.# ", {rangeOf(dx, dy)});
}

}  // namespace

void listContacts(Game& g, char kind) {
    BattleState& s = g.s;
    Console& con = g.con;
    const int pageFull = lastPanelRow(s) + 1;  // the row just below the status panel
    const char k = static_cast<char>(std::toupper(static_cast<unsigned char>(kind)));
    const int current = s.currentShip;
    const int count = std::clamp(s.count(), 0, MAX_SHIPS);

    clearStatusPanel(g, 1);
    con.resetTextWindow();
    int row = 10;
    if (current >= 1 && current <= MAX_SHIPS) {
        const Ship& cur = s.ship(current);
        for (int t = 1; t <= count; ++t) {
            if (!listed(s, cur, t, current, k)) continue;
            if (row == pageFull) {
                con.locate(pageFull, 59);
                con.printLine("(press any key)");
                s.pendingKey = con.waitKey();
                if (s.pendingKey.isChar(27)) break;
                clearStatusPanel(g, 1);
                con.resetTextWindow();
                row = 10;
            }
            printEntry(g, cur, t, row);
            ++row;
        }
    }

    clearPromptWindow(g);
    s.pendingKey = Key::none();  // a key pressed at a page break is not a command
}

}  // namespace kv
