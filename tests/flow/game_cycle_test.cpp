// The cycle of one minute: the order of its steps, the end of a battle and disengagement.
#include <functional>
#include <set>
#include <vector>

#include "flow/game_cycle.h"
#include "flow_fixture.h"

namespace kvtest {
namespace {

class GameCycleTest : public FlowTest {
protected:
    // Phases that log what they see; turn() lets a test act during a ship's turn.
    CyclePhases loggingPhases() {
        CyclePhases p;
        p.detect = [this](Game& gg) {
            std::string line = "detect t" + std::to_string(static_cast<int>(gg.s.battleTime)) +
                               " fire" + std::to_string(static_cast<int>(gg.s.gunfireThisMinute)) +
                               " seen";
            for (int k = 1; k <= gg.s.count(); ++k) line += std::to_string(gg.s.ship(k).detected);
            log.push_back(line + " pauses" + std::to_string(pauses(2000)));
            quiet.push_back(gg.s.quietMinutes);
            for (int k = 1; k <= gg.s.count(); ++k) gg.s.ship(k).detected = 1;
        };
        p.shipTurn = [this](Game& gg) {
            log.push_back("turn " + std::to_string(gg.s.currentShip) + " t" +
                          std::to_string(static_cast<int>(gg.s.battleTime)));
            if (turn) turn(gg);
        };
        p.movement = [this](Game& gg) {
            log.push_back("move surprise" + std::to_string(static_cast<int>(gg.s.surpriseMinutes)) +
                          " pauses3s" + std::to_string(pauses(3000)) + " screen" +
                          (screen().find_first_not_of('\n') == std::string::npos ? "Clear" : "Text"));
        };
        p.torpedoes = [this](Game& gg) {
            log.push_back("torpedoes");
            gg.s.torpedoesRunning = torpedoMinutes.count(static_cast<int>(gg.s.battleTime)) ? -1.0f : 0.0f;
        };
        return p;
    }
    void twoShips() {
        addShip(ship("Alpha", 0));
        addShip(ship("Bravo", 1));
    }

    std::vector<std::string> log;
    std::vector<float> quiet;
    std::function<void(Game&)> turn;
    std::set<int> torpedoMinutes;
};

TEST_F(GameCycleTest, StepsOfAMinuteInOrderUntilASideIsSunk) {
    twoShips();
    s.surpriseMinutes = 1;
    s.computerJustMoved = 1;
    turn = [this](Game& gg) {
        if (gg.s.battleTime == 2 && gg.s.currentShip == 2) gg.s.ship(2).flotation = -3;
    };
    rnd.push(0.5f);
    backend.typeLine("r");
    EXPECT_EQ(runGameCycle(g, loggingPhases()), BattleEnd::Quit);
    const std::vector<std::string> expected = {
        "detect t0 fire0 seen00 pauses0",
        "turn 1 t1",
        "turn 2 t1",
        "move surprise0 pauses3s1 screenClear",
        "torpedoes",
        "detect t1 fire0 seen00 pauses1",
        "turn 1 t2",
        "turn 2 t2",
        "move surprise0 pauses3s2 screenClear",
        "torpedoes",
    };
    EXPECT_EQ(log, expected);
    EXPECT_EQ(s.radarRange, 12.0f);
    EXPECT_EQ(s.jamSideName[2], "Left");
    EXPECT_EQ(s.ship(2).flotation, 0);  // reported sinking and set to 0
    EXPECT_EQ(pauses(2000), 3);         // two detections and the sinking
    EXPECT_EQ(rnd.remaining(), 0u);
    EXPECT_EQ(row(2).substr(0, 4), "Ship");  // the final report
}

TEST_F(GameCycleTest, QuietMinutesAfterTheLastSalvoAndTheDisengagementQuestion) {
    twoShips();
    turn = [](Game& gg) {
        if ((gg.s.battleTime == 3 || gg.s.battleTime == 4) && gg.s.currentShip == 1)
            gg.s.gunfireThisMinute = 1;
    };
    rnd.push(0.0f);
    backend.typeLine("y");  // end of minute 9
    backend.typeLine("");   // end of minute 13: an empty answer stops
    backend.typeLine("R");
    EXPECT_EQ(runGameCycle(g, loggingPhases()), BattleEnd::Quit);
    // The counter at the start of minutes 1 to 13.
    const std::vector<float> expected = {0, 0, 0, -1, -1, 1, 2, 3, 4, 1, 2, 3, 4};
    EXPECT_EQ(quiet, expected);
    EXPECT_EQ(s.battleTime, 13);
    EXPECT_EQ(row(2).substr(19, 12), "Final damage");
}

TEST_F(GameCycleTest, RunningTorpedoesDelayTheQuestionAndTheEnd) {
    twoShips();
    s.quietMinutes = 4;  // the fifth quiet minute is the first
    torpedoMinutes = {1, 2};
    turn = [](Game& gg) {
        if (gg.s.battleTime == 1 && gg.s.currentShip == 1) gg.s.ship(2).damage = 100;
    };
    rnd.push(0.0f);
    backend.typeLine("y");  // the question, at the end of minute 3
    backend.typeLine("r");
    EXPECT_EQ(runGameCycle(g, loggingPhases()), BattleEnd::Quit);
    // Bravo is out of action after minute 1, but torpedoes ran in minutes 1 and 2: the question
    // waits for minute 3, the first without torpedoes, and the battle ends at the start of
    // minute 4.
    EXPECT_EQ(s.battleTime, 3);
    const std::vector<float> expected = {4, 5, 6};
    EXPECT_EQ(quiet, expected);
    EXPECT_EQ(backend.keysLeft(), 0u);
}

TEST_F(GameCycleTest, ASideWithNoActiveShipEndsTheBattleBeforeAnyOrder) {
    addShip(ship("Alpha", 0));
    addShip(ship("Bravo", 1, 30, 100));   // 100 percent: out of action
    addShip(ship("Charlie", 1, 0, 10));   // sunk
    rnd.push(0.0f);
    backend.typeLine("r");
    EXPECT_EQ(runGameCycle(g, loggingPhases()), BattleEnd::Quit);
    EXPECT_TRUE(log.empty());

    // A spread loaded with the battle keeps it going until a torpedo phase finds none.
    log.clear();
    s.spreads[7].countAndDiameter = 2.21f;
    s.torpedoesRunning = 0;
    rnd.push(0.0f);
    backend.typeLine("r");
    EXPECT_EQ(runGameCycle(g, loggingPhases()), BattleEnd::Quit);
    EXPECT_EQ(s.battleTime, 1);
    EXPECT_EQ(log.back(), "torpedoes");

    Ship aground = ship("Delta", 1, 1000, 40);  // aground keeps its side in the battle
    s.ship(3) = aground;
    EXPECT_FALSE(aSideHasNoActiveShip(s));
}

TEST_F(GameCycleTest, ABattleLoadedWithASpreadInTheWaterEndsWithTheRealPhases) {
    // Bravo's side is sunk, but the file holds a spread aimed at it: the battle runs until a
    // torpedo phase has found no spread left, then ends.
    addShip(ship("Alpha", 0));
    addShip(ship("Bravo", 1, 0));
    TorpedoSpread& sp = s.spreads[1];
    sp.target = 2;
    sp.countAndDiameter = 3.21f;
    sp.speed = 36;
    sp.endTime = 10;
    sp.warhead = 700;
    writeScenario("TORP.KV");
    clearBattleState(s);
    std::string error;
    ASSERT_TRUE(loadScenario(s, "TORP", error)) << error;
    ASSERT_TRUE(s.spreads[1].inUse());
    setDisplayMode(2);
    s.visibility = 10;
    for (int i = 0; i < 20; ++i) rnd.push(0.5f);
    backend.pushChar('0');  // Alpha's turn in minute 1
    backend.pushChar('0');  // and in minute 2
    backend.typeLine("r");
    EXPECT_EQ(runGameCycle(g), BattleEnd::Quit);
    EXPECT_EQ(s.battleTime, 2);  // the spread ran in minute 1; minute 2 found none
    EXPECT_EQ(s.spreads[1].countAndDiameter, 0);
    EXPECT_EQ(s.torpedoesRunning, 0);
    EXPECT_EQ(backend.keysLeft(), 0u);
}

TEST_F(GameCycleTest, PlayersStoppingAfterASaveGoStraightToThePlayAgainChoice) {
    twoShips();
    turn = [](Game& gg) { gg.s.endAfterSave = true; };
    rnd.push(0.0f);
    backend.typeLine("p");
    EXPECT_EQ(runGameCycle(g, loggingPhases()), BattleEnd::PlayAgain);
    EXPECT_EQ(log.back(), "turn 1 t1");  // ship 2 gets no turn
    EXPECT_EQ(screen().find("Final damage"), std::string::npos);
}

TEST(QuietMinutesTest, CounterRule) {
    const struct { float before, fire, after; } cases[] = {
        {0, 0, 0}, {0, 1, -1}, {-1, 0, 1}, {3, 0, 4}, {3, 1, -1}, {-1, 1, -1},
    };
    for (const auto& c : cases) {
        BattleState st;
        st.quietMinutes = c.before;
        st.gunfireThisMinute = c.fire;
        countQuietMinutes(st);
        EXPECT_EQ(st.quietMinutes, c.after) << c.before << " / " << c.fire;
    }
}

}  // namespace
}  // namespace kvtest
