// The torpedo data: a full-screen table of the spreads in the water fired by the current ship's
// side ("U") or aimed at it ("W"), with the figures the torpedo phase keeps up to date. The same
// keys let the next map draw those spreads.
#include "ui/torpedo_data.h"

#include <cmath>

#include "ui/command_loop.h"

namespace kv {

void showTorpedoData(Game& g, char kind) {
    BattleState& s = g.s;
    Console& con = g.con;
    con.resetTextWindow();
    con.cls();
    con.printLine("Target           Torp Diam gyro  Cse Sp  End Run Range Bng Error   Tc");

    const bool enemy = kind == 'W';
    int flags = static_cast<int>(std::nearbyint(s.mapTorpedoFlags));
    flags |= enemy ? 1 : 2;
    s.mapTorpedoFlags = static_cast<float>(flags);

    const int ownSide = s.ship(s.currentShip).sideIndex();
    for (int k = 1; k <= MAX_SPREADS; ++k) {
        const TorpedoSpread& sp = s.spreads[static_cast<size_t>(k)];
        if (!(sp.countAndDiameter >= 1)) continue;
        const int target = static_cast<int>(std::nearbyint(sp.target));
        if (target < 1 || target > MAX_SHIPS) continue;
        const Ship& tgt = s.ship(target);
        // Aimed at the current ship's side ("W") or fired by it ("U"), wakes sighted or not.
        if ((tgt.sideIndex() == ownSide) != enemy) continue;

        const float count = std::floor(sp.countAndDiameter);
        con.print(tgt.name);
        con.tab(19);
        con.printMask("##   ## ", {count, (sp.countAndDiameter - count) * 100});
        con.printMask("##.#   ", {sp.spreadAngle});
        con.printMask("###", {sp.course, sp.speed});
        con.printMask("   ###    ##.#", {sp.endTime, sp.range});
        con.printMask("  ###", {sp.bearing});
        const float error = std::fabs(sp.missDistance * 6000);
        if (error > 99999) con.print(" 99999");
        else con.printMask(" #####", {error});
        if (sp.timeToTarget < 0) con.printLine("  past");
        else {
            con.printMask(" ####", {sp.timeToTarget});
            con.newline();
        }
    }
    waitForCommandKey(g);
    returnFromInfoScreen(g);
}

}  // namespace kv
