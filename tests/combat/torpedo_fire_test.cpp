// Torpedo fire control: the intercept solution, the "Torpedo Data" panel, the dialogue's refusals
// and paths, and the spread it leaves in the water.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "combat/torpedo_fire.h"
#include "combat_fixture.h"

using namespace kvtest;

namespace {

class TorpedoFire : public CombatTest {
public:
    // Every spread's end time below is counted from a battle time of 4.
    void SetUp() override {
        CombatTest::SetUp();
        s.visibility = 12;
        s.battleTime = 4;
        con.screen(ScreenMode::EGA);
        usePromptWindow(g);
    }
    // Arden fires at Bastion, 4 miles due east (bearing 90), crossing southward at 30 knots.
    void crossingTarget() {
        Ship& t = s.ship(2);
        t.x = 4;
        t.y = 0;
        t.course = 180;
        t.speed = 30;
    }
    // Low 25 knots for 15 minutes, medium 40 for 10, high 45 for 5.
    void threeSpeeds() {
        TorpedoBattery& tb = s.ship(1).torpedoes;
        tb.lowSpeed = 25;
        tb.lowRun = 15;
        tb.mediumSpeed = 40;
        tb.mediumRun = 10;
        tb.highSpeed = 45;
        tb.highRun = 5;
    }
    // The tests check `keysLeft()` afterwards, so every queued reply has to be read by the
    // dialogue.
    void type(const std::vector<const char*>& replies) {
        for (const char* r : replies) backend.typeLine(r);
    }
    bool shows(const std::string& text) const { return screen().find(text) != std::string::npos; }
    // Row r from column c, trailing blanks removed.
    std::string at(int r, int c) const {
        std::string t = rowText(display, r).substr(static_cast<size_t>(c - 1));
        while (!t.empty() && t.back() == ' ') t.pop_back();
        return t;
    }
    // Slots 1 to MAX_SPREADS count as used when their `countAndDiameter` is above 0.
    int spreadsInUse() const {
        int n = 0;
        for (int k = 1; k <= MAX_SPREADS; ++k) n += s.spreads[static_cast<size_t>(k)].countAndDiameter > 0;
        return n;
    }
};

// In the crossing case, asin(30/45) = 41.8° of lead gives course 131.8. The closing speed is 45 ×
// cos(41.8°) = 33.5 knots, so 4 miles take 7.155 minutes. On the reciprocal course the speeds add
// to 75 knots, and 4 miles take 3.2 minutes. Running away at 20 knots gives a closing speed of 25,
// and 5 miles take 12 minutes. An unsolved case gives course 999 and no running time.
TEST(TorpedoSolution, InterceptCourseAndRunningTime) {
    struct Case {
        const char* what;
        float targetCourse, targetSpeed, bearing, torpedoSpeed, range;
        bool solved;
        float course, runTime;
    } cases[] = {
        // q = 30 / 45, lead 41.8, closing 45 * COS(41.8) = 33.5 knots, 7.2 minutes for 4 miles.
        {"crossing at 30 knots", 180, 30, 90, 45, 4, true, 131.81f, 7.155f},
        {"crossing the other way", 0, 30, 90, 45, 4, true, 48.19f, 7.155f},
        {"dead ahead on a reciprocal", 270, 30, 90, 45, 4, true, 90, 3.2f},
        {"due north, running away slower", 360, 20, 360, 45, 5, true, 0, 12},
        {"running away as fast", 90, 45, 90, 45, 4, false, 999, 0},
        {"crossing too fast", 180, 50, 90, 45, 4, false, 999, 0},
        {"crossing too fast from the other side", 0, 50, 90, 45, 4, false, 999, 0},
        {"no such speed", 180, 30, 90, 0, 4, false, 999, 0},
    };
    for (const auto& c : cases) {
        const FireSolution sol = torpedoSolution(c.targetCourse, c.targetSpeed, c.bearing,
                                                 c.torpedoSpeed, c.range);
        EXPECT_EQ(sol.runTime.has_value(), c.solved) << c.what;
        EXPECT_NEAR(sol.course, c.course, 0.01) << c.what;
        if (c.solved) {
            EXPECT_NEAR(*sol.runTime, c.runTime, 0.01) << c.what;
        }
    }
}

// Each refusal must leave the slots in use and the loaded count as they were.
TEST_F(TorpedoFire, RefusalsLeaveNoSpread) {
    struct Case {
        const char* what;
        std::function<void(TorpedoFire&)> prepare;
        std::vector<const char*> replies;
        std::vector<const char*> said;  // lines on the screen at the end
    } cases[] = {
        {"nothing loaded", [](TorpedoFire& f) { f.s.ship(1).torpedoes.loaded = 0; }, {}, {"No Torpedoes loaded"}},
        {"no such enemy", {}, {"ard"}, {"Enter Target: ard", "Not a Valid Target"}},
        {"radar contact only", [](TorpedoFire& f) { f.s.ship(2).detected = 2; }, {"b"}, {"Bastion not sighted"}},
        {"beyond visibility, not fired manually", [](TorpedoFire& f) { f.s.visibility = 5; }, {"b", "n"},
         {"Bastion not visualy sighted, no fire control solution.", "Do you want to fire manually? n"}},
        {"every slot in use",
         [](TorpedoFire& f) {
             // A count of 0.5 marks every slot as in use.
             for (int k = 1; k <= MAX_SPREADS; ++k) f.s.spreads[static_cast<size_t>(k)].countAndDiameter = 0.5f;
         },
         {"b"}, {"Fire Control not ready"}},
        {"speed not L, M or H", [](TorpedoFire& f) { f.threeSpeeds(); }, {"b", "x"},
         {"Enter torpedo speed (High, Medium or Low):? x"}},
        {"speed empty", [](TorpedoFire& f) { f.threeSpeeds(); }, {"b", ""}, {}},
        {"no medium speed", [](TorpedoFire& f) { f.threeSpeeds(); f.s.ship(1).torpedoes.mediumSpeed = 0; },
         {"b", "m"}, {"Enter torpedo speed (High or Low):? m"}},
        // 17 minutes to run 10 miles at 36 knots, 12 in the torpedoes: the warning.
        {"no count", {}, {"b", ""},
         {" 8 torpedoes loaded. Enter # of torpedoes to fire      (torpedoes will miss if"}},
        {"count 0", {}, {"b", "0"}, {}},
        {"no count after an override course", {}, {"b", "-1", "90", "0"}, {"course and speed) : 0"}},
    };
    // A fresh battle and a cleared screen for each case, since the dialogue prints into the prompt
    // window.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        resetBattle();
        s.visibility = 12;
        con.cls();
        usePromptWindow(g);
        if (c.prepare) c.prepare(*this);
        const int inUse = spreadsInUse();
        const float loaded = s.ship(1).torpedoes.loaded;
        type(c.replies);
        fireTorpedoes(g);
        EXPECT_EQ(backend.keysLeft(), 0u);
        for (const char* line : c.said) EXPECT_TRUE(shows(line)) << line << "\n" << screen();
        EXPECT_EQ(spreadsInUse(), inUse);
        EXPECT_EQ(s.ship(1).torpedoes.loaded, loaded);
    }
}

// The first call leaves the count unanswered, so the panel is drawn and nothing is fired. Low
// speed shows XXX because 25 knots cannot reach a target crossing at 30.
TEST_F(TorpedoFire, PanelSolutionSpeedCountAndTheSpreadOfTheWorkedExample) {
    crossingTarget();
    threeSpeeds();
    type({"bas", "h", ""});  // the count question left unanswered
    fireTorpedoes(g);
    EXPECT_EQ(backend.keysLeft(), 0u);
    EXPECT_EQ(at(16, 54), "       Torpedo Data");
    EXPECT_EQ(at(17, 54), "Target: Bastion");
    EXPECT_EQ(at(18, 54), "          Low Med High");
    EXPECT_EQ(at(19, 54), "Torp. spd  25  40  45  kts");
    EXPECT_EQ(at(20, 54), "   course XXX 139 132");
    EXPECT_EQ(at(21, 54), "Torp. run       9   7  min");
    EXPECT_EQ(at(22, 54), "  Max run  15  10   5  min");
    // Red where the torpedoes would run out first: only at high speed (7 minutes, 5 to run).
    EXPECT_EQ(display.cell(22, 66).fg, 7);
    EXPECT_EQ(display.cell(22, 70).fg, 7);
    EXPECT_EQ(display.cell(22, 74).fg, 12);
    EXPECT_TRUE(shows(" 8 torpedoes loaded. Enter # of torpedoes to fire      (torpedoes will miss if"))
        << screen();
    EXPECT_EQ(spreadsInUse(), 0);

    // 20 torpedoes are asked for but only the 8 loaded are fired. The empty reply keeps the
    // recommended spread.
    type({"bas", "h", "20", ""});
    fireTorpedoes(g);
    EXPECT_EQ(backend.keysLeft(), 0u);
    // 108 + 692 * SIN(131.8) feet over 7.16 minutes at 45 knots, times 0.6.
    EXPECT_TRUE(shows("Recommended spread angle  1.2 deg. Enter Spread angle: ?")) << screen();

    // The spread takes slot 1, and its bearing of 270 is the reverse of the 90 from firer to
    // target.
    const TorpedoSpread& sp = s.spreads[1];
    EXPECT_EQ(sp.target, 2);
    EXPECT_NEAR(sp.course, 131.81f, 0.01);
    EXPECT_NEAR(sp.countAndDiameter, 8.21f, 1e-5);  // 20 asked, 8 loaded
    EXPECT_FLOAT_EQ(sp.range, 4);
    EXPECT_FLOAT_EQ(sp.bearing, 270);
    EXPECT_EQ(sp.speed, 45);
    // The battle time of 4 plus the high-speed run of 5.
    EXPECT_EQ(sp.endTime, 4 + 5);
    EXPECT_EQ(sp.launchTime, 4);
    EXPECT_EQ(sp.x, 0);
    EXPECT_EQ(sp.y, 0);
    EXPECT_NEAR(sp.timeToTarget, 7.155f, 0.01);
    EXPECT_EQ(sp.missDistance, 0);
    EXPECT_EQ(sp.warhead, 700);
    EXPECT_EQ(sp.wakesSighted, 0);
    // sin(131.81°) ≈ 0.745, so (108 + 692 × 0.745) / (7.155 × 45) × 0.6 ≈ 1.16, which is shown as
    // 1.2.
    EXPECT_NEAR(sp.spreadAngle, (108 + 692 * std::sin(131.81f / 57.3f)) / (7.155f * 45) * 0.6f, 1e-3);
    EXPECT_EQ(s.ship(1).torpedoes.loaded, 0);
    EXPECT_EQ(s.targetShip, 2);
    EXPECT_FLOAT_EQ(s.salvo.fireRange, 4);  // the order's range, as for a gun order
}

// The recommended spread for targets whose angle folds past 180 degrees: crossing at 30 knots on
// courses 200 and 340 (a of 290 and 430 before the fold), 4 miles east, high speed 45 knots.
TEST_F(TorpedoFire, RecommendedSpreadFoldsTheTargetsAngle) {
    // With the target 4 miles east at 30 knots and a torpedo speed of 45, course 200 expects a
    // spread of about 1.922 and course 340 about 1.176.
    struct Case { float course, spread; } cases[] = {{200, 1.922f}, {340, 1.176f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.course);
        resetBattle();
        s.visibility = 12;
        con.cls();
        usePromptWindow(g);
        crossingTarget();
        threeSpeeds();
        s.ship(2).course = c.course;
        type({"bas", "h", "4", ""});
        fireTorpedoes(g);
        EXPECT_EQ(backend.keysLeft(), 0u);
        EXPECT_NEAR(s.spreads[1].spreadAngle, c.spread, 0.01);
    }
}

// Each case starts at battle time 4, with 8 torpedoes loaded and the fixture's battery unless
// `prepare` changes it. The slot's count is checked as the number fired plus 0.21. A spread of -1
// in a case only requires a positive angle.
TEST_F(TorpedoFire, DialoguePaths) {
    struct Case {
        const char* what;
        std::function<void(TorpedoFire&)> prepare;
        std::vector<const char*> replies;
        float course, count, spread, timeToTarget, speed, endAfter;
        int target = 2;
    } cases[] = {
        // A battery without a low speed is given 36 knots for 12 minutes; no speed question.
        // Due north 10 miles on course 0 at 0 knots: course 0 and 16.7 minutes.
        {"empty target, default speed, 2.7 fired as 2, spread 0", {}, {"", "2.7", "0"}, 0, 2, 0,
         10.0f / 36 * 60, 36, 12},
        {"empty target passes over the sunk and the friendly",
         [](TorpedoFire& f) {
             // Ship 2 is sunk and ship 3 is on the firer's side, so an empty target reply passes
             // to ship 4, 5 miles off: 5 / 36 × 60 ≈ 8.3 minutes.
             f.s.ship(2).flotation = 0;
             f.s.shipCount = 4;
             f.s.ship(3) = makeShip("Consort", 0, 0, 5);
             f.s.ship(4) = makeShip("Corsair", 1, 0, 5);
         },
         {"", "1"}, 0, 1, 0, 5.0f / 36 * 60, 36, 12, 4},
        {"manual: course first, spread 0.5, no running time", [](TorpedoFire& f) { f.s.visibility = 5; },
         {"b", "y", "45", "3", ""}, 45, 3, 0.5f, 0, 36, 12},
        {"an XXX speed goes straight to the course, kept as typed",
         [](TorpedoFire& f) {
             // At 30 knots the target outruns the 25-knot low setting.
             f.threeSpeeds();
             f.s.ship(2).course = 0;
             f.s.ship(2).speed = 30;  // running away from 25 knots
         },
         {"b", "l", "400", "1"}, 400, 1, 0, 0, 25, 15},
        {"no solution at the only speed: the course is asked",
         [](TorpedoFire& f) { f.s.ship(2).speed = 40; }, {"b", "q", "3", "2", "x"}, 3, 2, 0.5f, 0, 36, 12},
        {"a count of -1 overrides the solution, then the count again", {}, {"b", "-1", "10", "4", "2.5"},
         10, 4, 2.5f, 10.0f / 36 * 60, 36, 12},
        {"spread reply of text keeps the recommendation", {}, {"b", "2", "abc"}, 0, 2, -1,
         10.0f / 36 * 60, 36, 12},
        {"negative spread is taken as its size", {}, {"b", "2", "-3"}, 0, 2, 3, 10.0f / 36 * 60, 36, 12},
        // The run's end is rounded up from a tenth: 10.3 minutes run out in the 11th.
        {"a run of 10.3 minutes ends 11 minutes on",
         [](TorpedoFire& f) { f.s.ship(1).torpedoes.lowSpeed = 36, f.s.ship(1).torpedoes.lowRun = 10.3f; },
         {"b", "1"}, 0, 1, 0, 10.0f / 36 * 60, 36, 11},
        {"the target's whole name typed", {}, {"BASTION", "1"}, 0, 1, 0, 10.0f / 36 * 60, 36, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        resetBattle();
        s.visibility = 12;
        s.battleTime = 4;
        con.cls();
        usePromptWindow(g);
        if (c.prepare) c.prepare(*this);
        type(c.replies);
        fireTorpedoes(g);
        // The screen is printed if a reply was left unread.
        EXPECT_EQ(backend.keysLeft(), 0u) << screen();
        const TorpedoSpread& sp = s.spreads[1];
        EXPECT_EQ(sp.target, c.target);
        EXPECT_NEAR(sp.course, c.course, 1e-4);
        EXPECT_NEAR(sp.countAndDiameter, c.count + 0.21f, 1e-5);
        EXPECT_NEAR(sp.timeToTarget, c.timeToTarget, 1e-4);
        EXPECT_EQ(sp.speed, c.speed);
        EXPECT_EQ(sp.endTime, 4 + c.endAfter);
        // A -1 in a case only requires a positive angle.
        if (c.spread >= 0) EXPECT_NEAR(sp.spreadAngle, c.spread, 1e-5);
        else EXPECT_GT(sp.spreadAngle, 0);
        EXPECT_EQ(s.ship(1).torpedoes.loaded, 8 - c.count);
    }
    // The defaults stay with the battery.
    EXPECT_EQ(s.ship(1).torpedoes.lowSpeed, 36);
    EXPECT_EQ(s.ship(1).torpedoes.lowRun, 12);
}

// With visibility at 5 there is no solution, so the course is typed in. Slot 1 is taken, so the
// spread goes to slot 2, and a single torpedo gets no spread question.
TEST_F(TorpedoFire, ManualFireShowsNoSolutionRowsAndTakesTheNextFreeSlot) {
    s.visibility = 5;
    s.spreads[1].countAndDiameter = 3.21f;
    s.spreads[2].countAndDiameter = 0;
    type({"b", "y", "45", "1"});
    fireTorpedoes(g);
    EXPECT_EQ(at(19, 54), "Torp. spd  36 N/A N/A  kts");
    EXPECT_EQ(at(20, 54), "");
    EXPECT_EQ(at(21, 54), "");
    EXPECT_EQ(at(22, 54), "  Max run  12          min");
    EXPECT_TRUE(shows(" 8 torpedoes loaded. Enter # of torpedoes to fire : 1"));
    EXPECT_FALSE(shows("will miss"));
    EXPECT_EQ(s.spreads[2].course, 45);
    EXPECT_NEAR(s.spreads[2].countAndDiameter, 1.21f, 1e-5);
    EXPECT_FALSE(shows("Enter Spread angle"));  // a single torpedo
}

}  // namespace
