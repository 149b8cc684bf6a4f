// Torpedo fire control and launch: the target, the intercept course and running time for each of
// the battery's speeds shown in the "Torpedo Data" panel, the speed, the number of torpedoes, an
// override course when there is no solution, and the spread angle; the result is one spread in
// the first free slot of the spread table.
#include "combat/torpedo_fire.h"

#include <cctype>
#include <cmath>
#include <optional>
#include <string>

#include "combat/gun_orders.h"
#include "core/geometry.h"
#include "screen/layout.h"

namespace kv {

namespace {

// No intercept course at this speed.
constexpr float NO_SOLUTION = 999;

char firstUpper(const std::string& reply) {
    return reply.empty() ? '\0'
                         : static_cast<char>(std::toupper(static_cast<unsigned char>(reply[0])));
}

}  // namespace

FireSolution torpedoSolution(float targetCourse, float targetSpeed, float torpedoBearing,
                             float torpedoSpeed, float range) {
    FireSolution sol;
    if (!(torpedoSpeed > 0)) return sol;
    const float angle = (targetCourse - torpedoBearing) / DEG_PER_RAD;
    // The lead makes the torpedo's speed across the line of sight equal to the target's.
    const float q = targetSpeed * std::sin(angle) / torpedoSpeed;
    if (std::fabs(q) > 1) return sol;
    const float lead = fnArcSinDeg(q);
    const float closing =
        torpedoSpeed * std::cos(lead / DEG_PER_RAD) - targetSpeed * std::cos(angle);
    if (closing <= 0) return sol;
    sol.course = normalizeBearing(lead + torpedoBearing);
    sol.runTime = range / closing * 60;
    return sol;
}

void fireTorpedoes(Game& g) {
    BattleState& s = g.s;
    Console& con = g.con;
    Ship& own = s.ship(s.currentShip);
    TorpedoBattery& tb = own.torpedoes;

    if (tb.loaded == 0) {
        con.printLine("No Torpedoes loaded");
        return;
    }

    const int t = findTarget(s, con.inputLine("Enter Target: ", false));
    if (t == 0) {
        con.printLine("Not a Valid Target");
        return;
    }
    s.targetShip = static_cast<int16_t>(t);
    const Ship& tgt = s.ship(t);
    if (std::abs(tgt.detected) != 1) {
        con.printLine(tgt.name + " not sighted");
        return;
    }

    const float range = rangeOf(tgt.x - own.x, tgt.y - own.y);
    s.salvo.fireRange = range;
    const float torpedoBearing = bearingOf(tgt.x - own.x, tgt.y - own.y);
    bool manual = false;
    if (range > s.visibility) {
        con.printLine(tgt.name + " not visualy sighted, no fire control solution.");
        if (firstUpper(con.inputLine("Do you want to fire manually", true)) != 'Y') return;
        manual = true;
    }

    int slot = 0;
    for (int k = 1; k <= MAX_SPREADS && slot == 0; ++k)
        if (s.spreads[static_cast<size_t>(k)].countAndDiameter <= 0) slot = k;
    if (slot == 0) {
        con.printLine("Fire Control not ready");
        return;
    }

    // A battery without a low speed is given the common setting, and keeps it.
    if (tb.lowSpeed == 0) {
        tb.lowSpeed = 36;
        tb.lowRun = 12;
    }
    // Index 1 low, 2 medium, 3 high; entry 0 unused.
    const float speed[4] = {0, tb.lowSpeed, tb.mediumSpeed, tb.highSpeed};
    const float maxRun[4] = {0, tb.lowRun, static_cast<float>(tb.mediumRun), tb.highRun};
    float course[4] = {0, NO_SOLUTION, NO_SOLUTION, NO_SOLUTION};
    // The running time exists only for a speed with a solution (and never when firing manually).
    std::optional<float> runTime[4];

    // The "Torpedo Data" panel.
    clearStatusPanel(g, 0);
    con.resetTextWindow();
    con.locate(16, 61);
    con.print("Torpedo Data");
    con.locate(17, PANEL_COL);
    con.print("Target: " + tgt.name.substr(0, 19));
    con.locate(18, 64);
    con.print("Low Med High");
    con.locate(19, PANEL_COL);
    con.print("Torp. spd ");
    for (int i = 1; i <= 3; ++i) {
        if (speed[i] > 0) con.printMask(" ## ", {speed[i]});
        else con.print("N/A ");
    }
    con.print(" kts");
    if (!manual) {
        con.locate(20, PANEL_COL);
        con.print("   course ");
        for (int i = 1; i <= 3; ++i) {
            const FireSolution sol = torpedoSolution(tgt.course, tgt.speed, torpedoBearing,
                                                     speed[i], range);
            if (sol.runTime) {
                course[i] = sol.course;
                runTime[i] = sol.runTime;
            }
            if (!(speed[i] > 0)) con.print("    ");
            else if (course[i] == NO_SOLUTION) con.print("XXX ");
            else con.printMask("### ", {course[i]});
        }
        con.newline();
        con.locate(21, PANEL_COL);
        con.print("Torp. run ");
        for (int i = 1; i <= 3; ++i) {
            if (course[i] >= NO_SOLUTION || !(speed[i] > 0)) con.print("    ");
            else con.printMask(" ## ", {std::floor(*runTime[i] + 0.5f)});
        }
        con.print(" min");
        con.newline();
    }
    con.locate(22, 56);
    con.print("Max run ");
    for (int i = 1; i <= 3; ++i) {
        // Red: the torpedoes would run out before they reach the target.
        if (runTime[i] && *runTime[i] > maxRun[i]) setTextColour(g, 12);
        if (speed[i] > 0) con.printMask(" ## ", {maxRun[i]});
        else con.print("    ");
        setTextColour(g, 7);
    }
    con.print(" min");
    clearPromptWindow(g);

    // The speed.
    int index = 1;
    if (tb.highSpeed > 0) {
        con.newline();
        con.print("Enter torpedo speed (High");
        if (tb.mediumSpeed > 0) con.print(", Medium");
        const char c = firstUpper(con.inputLine(" or Low):", true));
        index = c == 'L' ? 1 : c == 'M' ? 2 : c == 'H' ? 3 : 0;
        if (index == 0 || speed[index] == 0) return;
    }
    const float chosenSpeed = speed[index];
    const float chosenRun = maxRun[index];
    const std::optional<float> time = runTime[index];

    // The number of torpedoes; false when the player gives up the order.
    double count = 0;
    const auto askCount = [&]() {
        std::string question = freeFormat(tb.loaded) + "torpedoes loaded. Enter # of torpedoes to fire ";
        if (time && *time > chosenRun)
            question += "     (torpedoes will miss if target maintains course and speed) ";
        con.print(question);
        const std::string reply = con.inputLine(": ", false);
        if (reply.empty() || reply == "0") return false;
        count = numericValue(reply);
        return true;
    };
    // Without a solution (also at the one speed of a battery without a speed question) and when
    // firing manually, the course is typed first.
    if (manual) count = -1;
    else if (course[index] == NO_SOLUTION) count = 0;
    else if (!askCount()) return;
    while (count <= 0) {
        course[index] = static_cast<float>(con.inputNumber("Enter override torpedo course: ", false));
        if (!askCount()) return;
    }
    float fired = std::floor(static_cast<float>(count));
    if (fired > tb.loaded) fired = tb.loaded;

    TorpedoSpread& sp = s.spreads[static_cast<size_t>(slot)];
    sp.target = static_cast<float>(t);
    sp.course = course[index];
    sp.countAndDiameter = fired + tb.diameter / 100;
    sp.range = range;
    sp.bearing = normalizeBearing(torpedoBearing + 180);
    sp.speed = chosenSpeed;
    sp.endTime = std::floor(chosenRun + 0.99f) + s.battleTime;
    sp.x = own.x;
    sp.y = own.y;
    sp.launchTime = s.battleTime;
    sp.timeToTarget = time.value_or(0.0f);
    sp.missDistance = 0;
    sp.warhead = tb.warhead;
    sp.wakesSighted = 0;
    sp.spreadAngle = 0;
    tb.loaded -= fired;
    if (g.events) g.events->torpedoesLaunched(s, s.currentShip, slot);

    // The spread angle: enough to straddle the length the target presents at the meeting point.
    float spread = 0;
    if (fired >= 2) {
        if (manual || !time || !(*time * chosenSpeed > 0)) {
            spread = 0.5f;
        } else {
            float a = std::fabs(tgt.course - torpedoBearing + 180);
            if (a > 180) a = 360 - a;
            a += std::fabs(course[index] - torpedoBearing);
            const float presented =
                tgt.beam + (tgt.length - tgt.beam) * std::fabs(std::sin(a / DEG_PER_RAD));
            spread = presented / (*time * chosenSpeed) * 0.6f;
            con.printMask("Recommended spread angle ##.# deg.", {spread});
        }
        const std::string reply = con.inputLine(" Enter Spread angle: ", true);
        const double v = numericValue(reply);
        if (!reply.empty() && (v != 0 || reply[0] == '0')) spread = static_cast<float>(v);
    }
    sp.spreadAngle = std::fabs(spread);
}

}  // namespace kv
