// The cycle of one minute: who is still in the fight, who sees whom, the clock, every ship's
// turn in ship order, then the minute resolved (movement, torpedoes) and the disengagement rule.
#include "flow/game_cycle.h"

#include <cctype>
#include <string>
#include <string_view>

#include "sim/detection.h"
#include "sim/movement.h"
#include "screen/layout.h"
#include "sim/torpedo_runs.h"
#include "ui/command_loop.h"

namespace kv {

namespace {

bool askToContinue(Game& g) {
    const std::string answer = g.con.inputLine("Continue game? ", false);
    return !answer.empty() && std::toupper(static_cast<unsigned char>(answer[0])) == 'Y';
}

// "Minute 14", and with what follows: "Minute 14 — EXETER" (an em dash between).
std::string minuteHeading(float minute, std::string_view what = {}) {
    std::string m = freeFormat(minute);  // " 14 "
    std::string h = "Minute " + m.substr(m[0] == ' ' ? 1 : 0, m.size() - (m[0] == ' ' ? 2 : 1));
    if (!what.empty()) h.append(" \xE2\x80\x94 ").append(what);
    return h;
}

}  // namespace

CyclePhases::CyclePhases()
    : detect(detectContacts),
      shipTurn(runShipTurn),
      endOfTurn(endOfTurnCheck),
      movement(resolveShipMovement),
      torpedoes(runTorpedoPhase),
      continueAfterDisengagement(askToContinue),
      battleOver(finalReport) {}

void beginPlay(Game& g) {
    setJamSideNames(g.s);
    g.s.radarRange = g.rnd.next() * 4 + 10;
    // Spreads already in the water when the battle is loaded keep it going, like spreads that
    // ran in the minute before, until a torpedo phase finds none.
    g.s.torpedoesRunning = 0;
    for (int k = 1; k <= MAX_SPREADS; ++k) {
        if (g.s.spreads[static_cast<size_t>(k)].inUse()) g.s.torpedoesRunning = -1;
    }
}

bool aSideHasNoActiveShip(const BattleState& s) {
    bool active[2] = {false, false};
    for (int k = 1; k <= s.count(); ++k) {
        const Ship& ship = s.ship(k);
        if (ship.flotation != 0 && ship.damage < 100) active[ship.sideIndex()] = true;
    }
    return !active[0] || !active[1];
}

void countQuietMinutes(BattleState& s) {
    if (s.gunfireThisMinute == 1) s.quietMinutes = -1;
    else if (s.quietMinutes < 0) s.quietMinutes = 1;
    else if (s.quietMinutes > 0) s.quietMinutes += 1;
}

BattleEnd runGameCycle(Game& g, const CyclePhases& phases) {
    BattleState& s = g.s;
    Console& con = g.con;
    const auto reached = [&](CyclePoint p) {
        // The log ends with the battle: the final report and its question are no part of it.
        if (p == CyclePoint::BattleOver) con.stopLog();
        if (phases.reached) phases.reached(g, p);
    };
    using Heading = Console::LogLine::Kind;
    s.endAfterSave = false;
    beginPlay(g);
    for (;;) {
        for (int k = 1; k <= s.count(); ++k) s.ship(k).detected = 0;
        con.setColour(7);
        // The battle is over when a side has nothing left in action, unless torpedoes ran in
        // the last minute: they may still change the outcome.
        if (aSideHasNoActiveShip(s) && s.torpedoesRunning == 0) {
            reached(CyclePoint::BattleOver);
            return phases.battleOver(g);
        }
        s.gunfireThisMinute = 0;
        // What is sighted at the start of a minute belongs to it.
        con.logHeading(minuteHeading(s.battleTime + 1), Heading::Minute);
        phases.detect(g);
        con.pause(2);
        s.battleTime += 1;
        reached(CyclePoint::OrderPhase);

        // The order phase: every ship in ship order, the count taken once.
        const int ships = s.count();
        for (int k = 1; k <= ships; ++k) {
            s.currentShip = static_cast<int16_t>(k);
            con.logHeading(minuteHeading(s.battleTime, s.ship(k).name), Heading::Turn);
            phases.shipTurn(g);
            if (s.endAfterSave) {
                reached(CyclePoint::BattleOver);
                return playAgainPrompt(g);
            }
            phases.endOfTurn(g);
        }
        reached(CyclePoint::Resolution);
        if (s.computerJustMoved == 1) con.pause(3);
        con.resetTextWindow();
        con.cls();
        s.surpriseMinutes = s.surpriseMinutes - 1 < 0 ? 0 : s.surpriseMinutes - 1;
        con.logHeading(minuteHeading(s.battleTime, "ships move, torpedoes run"), Heading::Turn);

        phases.movement(g);
        phases.torpedoes(g);

        countQuietMinutes(s);
        if (s.quietMinutes >= 5 && s.torpedoesRunning == 0) {
            startOwnLine(g);
            con.printLine("Ships have disengaged");
            if (g.events) g.events->disengaged(s);
            if (!phases.continueAfterDisengagement(g)) {
                reached(CyclePoint::BattleOver);
                return phases.battleOver(g);
            }
            s.quietMinutes = 1;
        }
        if (phases.minuteLimit > 0 && s.battleTime >= phases.minuteLimit) {
            reached(CyclePoint::BattleOver);
            return phases.battleOver(g);
        }
    }
}

}  // namespace kv
