// Salvo resolution: each shell of a salvo hits, falls as a near miss or misses; hits go on to
// the shell-hit rules, near misses to the hull damage, and the player who fired sees the running
// totals of the salvo in the status panel.
#include "combat/salvo.h"

#include "combat/shell_hit.h"
#include "screen/layout.h"

namespace kv {

namespace {

void showTotals(Game& g, float hits, float nearMisses) {
    Console& con = g.con;
    setTextColour(g, 7);
    const int row = con.row();
    const int col = con.col();
    con.resetTextWindow();
    con.locate(20, PANEL_COL);
    con.printMask("### penetrating hits", {static_cast<double>(g.s.salvo.salvoPenetrations)});
    con.locate(21, PANEL_COL);
    con.printMask("### non-penetrating hits", {static_cast<double>(hits - g.s.salvo.salvoPenetrations)});
    con.locate(22, PANEL_COL);
    con.printMask("### near misses", {static_cast<double>(nearMisses)});
    usePromptWindow(g);
    con.locate(row, col);
}

}  // namespace

void resolveSalvo(Game& g) {
    BattleState& s = g.s;
    Console& con = g.con;
    const Ship& target = s.ship(s.targetShip);
    const TurretGroup& grp = s.ship(s.currentShip).guns[static_cast<size_t>(s.salvo.fireDirection)];
    // A ship of the computer's side firing in a game against the computer: the player only
    // learns what he could see from the target.
    const bool computerView = s.ship(s.currentShip).side * s.computerOpponent != 0.0f;

    bool splashReported = false;
    if (s.salvo.hitChance < 0.01f) s.salvo.hitChance = 0.01f;
    float hits = 0;
    float nearMisses = 0;
    s.salvo.salvoPenetrations = 0;
    s.gunfireThisMinute = 1;
    if (g.events)
        g.events->salvoFired(s, s.currentShip, s.salvo.fireDirection, s.targetShip,
                             s.salvo.shellsInSalvo);

    const int shells = static_cast<int>(s.salvo.shellsInSalvo);
    for (int i = 1; i <= shells; ++i) {
        setTextColour(g, 7);
        const float r = g.rnd.next();
        if (r < s.salvo.hitChance) {
            startOwnLine(g);
            hits += 1;
            setTextColour(g, 12);
            if (computerView)
                con.print(target.name + " HIT ");
            else
                con.print("HIT! ");
            con.printMask("##.#'' shell ", {static_cast<double>(grp.calibre)});
            if (g.events) g.events->shellHit(s, s.currentShip, s.targetShip, grp.calibre);
            resolveShellHit(g);
        } else if (r <= 2.0f * s.salvo.hitChance) {
            setTextColour(g, 14);
            startOwnLine(g);
            nearMisses += 1;
            if (computerView)
                con.printLine("NEAR MISS on " + target.name);
            else
                con.printLine("NEAR MISS");
            setTextColour(g, 7);
            s.salvo.nearMissPending = true;
            s.salvo.penetrationOutcome = Penetration::None;
            applyHullDamage(g);
        } else if (computerView) {
            if (!splashReported) {
                con.printLine("Shell splashes rising near " + target.name);
                splashReported = true;
            }
        } else {
            con.print("MISS ");
            if (con.col() > 75) con.newline();
        }
        if (!computerView) showTotals(g, hits, nearMisses);
    }
    if (!computerView) {
        // The panel's totals, without its columns: "Fwd: 0 penetrating hits, 1 ...".
        const auto count = [](float v) {
            std::string n = freeFormat(v);
            n.erase(0, n.find_first_not_of(' '));
            n.erase(n.find_last_not_of(' ') + 1);
            return n;
        };
        con.logNote(s.positionName[static_cast<size_t>(s.salvo.fireDirection)] + ": " +
                    count(s.salvo.salvoPenetrations) + " penetrating hits, " +
                    count(hits - s.salvo.salvoPenetrations) + " non-penetrating hits, " +
                    count(nearMisses) + " near misses");
    }
}

}  // namespace kv
