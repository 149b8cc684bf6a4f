// A ship's turn: the checks at its start (with scripted draws for the sinking roll), the end of
// the turn, the key table, the help pages, the surprise entry, the save, and the return from an
// information screen.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "screen/layout.h"
#include "tests/support/headless_game.h"
#include "ui/command_loop.h"
#include "ui/battle_log.h"
#include "ui/status.h"

namespace kv {
namespace {

struct Turn : kvtest::HeadlessGame {
    Turn() {
        newBattle(2);
        s.currentShip = 1;
        addShip("Valkyrie", 0);
        addShip("Hydra", 1);
        for (int i : {1, 2}) {
            s.ship(i).maxSpeed = 30;
            s.ship(i).turnRate = 20;
        }
    }
    Ship& ship() { return s.ship(1); }
    // Beeps, tones and pauses, without the screen updates between them.
    std::vector<HeadlessBackend::Event> sounds() const {
        std::vector<HeadlessBackend::Event> out;
        for (const auto& e : backend.events()) {
            if (e.kind != HeadlessBackend::Event::Kind::Present) out.push_back(e);
        }
        return out;
    }
    std::string screen() const { return screenText(display); }
    bool shows(const std::string& text) const { return screen().find(text) != std::string::npos; }
    int count(const std::string& text) const {
        const std::string all = screen();
        int n = 0;
        for (size_t p = all.find(text); p != std::string::npos; p = all.find(text, p + 1)) ++n;
        return n;
    }
    // The text of a row from column 54 on, trailing blanks removed.
    std::string panel(int row) const {
        std::string t = rowText(display, row).substr(53);
        return t.substr(0, t.find_last_not_of(' ') + 1);
    }
    // A mark in an empty row of the panel that only a status display (which clears the screen)
    // removes; a map redrawn alone keeps it.
    void mark() {
        con.resetTextWindow();
        con.locate(3, 54);
        con.print("MARK");
        con.setTextWindow(23, 25);
    }
    bool marked() const { return rowText(display, 3).substr(53, 4) == "MARK"; }
};

// ---- start and end of a turn ----

TEST(ShipTurn, SunkShipIsSkippedAndNotReportedAgain) {
    Turn t;
    t.ship().flotation = 0;
    t.s.pendingKey = Key::ch('H');
    runShipTurn(t.g);
    endOfTurnCheck(t.g);
    EXPECT_EQ(t.screen().find_first_not_of('\n'), std::string::npos);  // nothing shown
    EXPECT_TRUE(t.sounds().empty());
}

// Out of action (damage above 100): no orders, and an afloat wreck founders when r is below
// damage / 10000. One draw is taken either way.
TEST(ShipTurn, SinkingRollOfShipsOutOfAction) {
    struct Case {
        float damage, flotation, r;
        bool sinks;
    };
    const Case cases[] = {
        {150, 60, 0.0149f, true},
        {150, 60, 0.015f, false},   // r equal to the chance: afloat
        {400, 60, 0.039f, true},
        {150, 1000, 0.0f, false},   // aground: never sinks
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.r);
        Turn t;
        t.ship().damage = c.damage;
        t.ship().flotation = c.flotation;
        t.rnd.push(c.r);
        runShipTurn(t.g);
        EXPECT_EQ(t.rnd.used(), 1u);
        EXPECT_EQ(t.ship().maxSpeed, 0.0f);
        EXPECT_EQ(t.ship().flotation == 0, c.sinks);
        EXPECT_FALSE(t.shows("Enter Command"));
        endOfTurnCheck(t.g);
        EXPECT_EQ(t.shows("Valkyrie  sinks"), c.sinks);
        if (c.sinks) {
            const auto ev = t.sounds();
            ASSERT_EQ(ev.size(), 2u);
            EXPECT_EQ(ev[0].kind, HeadlessBackend::Event::Kind::Beep);
            EXPECT_EQ(ev[1].kind, HeadlessBackend::Event::Kind::Pause);
            EXPECT_EQ(ev[1].a, 2000);
        }
    }
}

TEST(ShipTurn, DamageOfExactly100StillGivesOrders) {
    Turn t;
    t.ship().damage = 100;
    t.backend.type("x");
    runShipTurn(t.g);  // no draw scripted: the roll would throw
    EXPECT_EQ(t.ship().maxSpeed, 30.0f);
    EXPECT_TRUE(t.shows("Enter Command"));
}

TEST(ShipTurn, HumanTurnStart) {
    Turn t;
    t.ship().guns[1].rateOfFire = -2;
    t.ship().guns[4].rateOfFire = 1.5f;
    t.s.pendingKey = Key::ch('H');  // emptied: never carried over from another ship
    t.s.computerJustMoved = 1;
    t.backend.type("x");
    runShipTurn(t.g);
    EXPECT_EQ(t.ship().guns[1].rateOfFire, 2.0f);
    EXPECT_EQ(t.ship().guns[4].rateOfFire, 1.5f);
    EXPECT_EQ(t.s.lastOrderedShip, 1);
    EXPECT_EQ(t.s.computerJustMoved, 0.0f);
    const auto ev = t.sounds();
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].kind, HeadlessBackend::Event::Kind::Pause);
    EXPECT_EQ(ev[0].a, 1000);
    EXPECT_EQ(t.panel(1), "Valkyrie          Time   0");
    EXPECT_FALSE(t.shows("Enter ordered course"));
    EXPECT_EQ(t.ship().side, 1.0f);  // "x" ended the turn
}

TEST(ShipTurn, ComputerSideIsHandedOver) {
    Turn t;
    t.s.computerOpponent = 1;
    t.s.currentShip = 2;
    t.s.ship(2).guns[2].rateOfFire = -3;
    for (int k = 0; k < 4; ++k) t.rnd.push(0.5f);  // the computer's shell count of each group
    runShipTurn(t.g);  // no keys scripted: any prompt would throw
    EXPECT_EQ(t.s.ship(2).guns[2].rateOfFire, 3.0f);
    EXPECT_FALSE(t.shows("Enter Command"));
    EXPECT_EQ(t.s.lastOrderedShip, 2);
    EXPECT_EQ(t.s.computerJustMoved, 1.0f);
    EXPECT_EQ(t.s.ship(2).orderedSpeed, 30.0f);  // the computer's order: full speed
    EXPECT_EQ(t.rnd.remaining(), 0u);

    // Surprised: the computer gives no orders but keeps clear of the shoals.
    Turn u;
    u.s.computerOpponent = 1;
    u.s.surpriseMinutes = 1;
    u.s.currentShip = 2;
    runShipTurn(u.g);
    EXPECT_EQ(u.s.ship(2).orderedSpeed, 0.0f);
    EXPECT_EQ(u.s.computerJustMoved, 0.0f);
}

TEST(ShipTurn, EndOfTurnReportsAShipSunkDuringItsTurn) {
    Turn t;
    t.backend.type("x");
    runShipTurn(t.g);
    t.ship().flotation = -3;
    endOfTurnCheck(t.g);
    EXPECT_TRUE(t.shows("Valkyrie  sinks"));
    EXPECT_EQ(t.ship().flotation, 0.0f);
}

TEST(ShipTurn, SwitchSidesFlipsEveryShip) {
    BattleState s;
    clearBattleState(s);
    s.shipCount = 3;
    s.ship(1).side = 0;
    s.ship(2).side = 1;
    s.ship(3).side = 0;
    switchSides(s);
    EXPECT_EQ(s.ship(1).side, 1.0f);
    EXPECT_EQ(s.ship(2).side, 0.0f);
    EXPECT_EQ(s.ship(3).side, 1.0f);
}

// ---- the prompt and its key table ----

// Each row: the keys typed (a turn always ends with "x" or "0"), and what must be seen.
TEST(CommandPrompt, KeyTableRoutesEveryKey) {
    struct Case {
        const char* name;
        std::function<void(HeadlessBackend&)> keys;
        std::function<void(Turn&)> check;
    };
    auto chars = [](std::string k) { return [k](HeadlessBackend& b) { b.type(k); }; };
    // The closing "x" was read at the prompt: the command came back to it.
    auto backToPrompt = [](Turn& t) { EXPECT_EQ(t.ship().side, 1.0f); };
    const Case cases[] = {
        {"H asks for a course", chars("h\rx"),
         [](Turn& t) { EXPECT_TRUE(t.shows("Enter ordered course:")); }},
        {"E asks for a speed", chars("E\rx"),
         [](Turn& t) { EXPECT_TRUE(t.shows("Enter ordered speed:")); }},
        {"8 forward", chars("8x"), [](Turn& t) { EXPECT_EQ(t.s.salvo.fireDirection, 1); }},
        {"2 aft", chars("2x"), [](Turn& t) { EXPECT_EQ(t.s.salvo.fireDirection, 2); }},
        {"6 starboard", chars("6x"), [](Turn& t) { EXPECT_EQ(t.s.salvo.fireDirection, 3); }},
        {"4 port", chars("4x"), [](Turn& t) { EXPECT_EQ(t.s.salvo.fireDirection, 4); }},
        {"up arrow", [](HeadlessBackend& b) { b.pushExt(scan::Up); b.type("x"); },
         [](Turn& t) { EXPECT_EQ(t.s.salvo.fireDirection, 1); }},
        {"down arrow", [](HeadlessBackend& b) { b.pushExt(scan::Down); b.type("x"); },
         [](Turn& t) { EXPECT_EQ(t.s.salvo.fireDirection, 2); }},
        {"right arrow", [](HeadlessBackend& b) { b.pushExt(scan::Right); b.type("x"); },
         [](Turn& t) { EXPECT_EQ(t.s.salvo.fireDirection, 3); }},
        {"left arrow", [](HeadlessBackend& b) { b.pushExt(scan::Left); b.type("x"); },
         [](Turn& t) { EXPECT_EQ(t.s.salvo.fireDirection, 4); }},
        {"G then arrow assigns; assign mode lasts to the next Enter Command",
         [](HeadlessBackend& b) { b.type("g"); b.pushExt(scan::Up); b.type("gx"); },
         [](Turn& t) {
             EXPECT_TRUE(t.shows("Press arrow key for turrets to assign:"));
             EXPECT_EQ(t.s.salvo.fireDirection, 1);
             EXPECT_EQ(t.s.assignMode, 1.0f);  // "x" came straight after the second "G"
         }},
        {"G then H: dispatched without Enter Command", chars("gh\rx"),
         [](Turn& t) {
             EXPECT_TRUE(t.shows("Enter ordered course:"));
             EXPECT_EQ(t.s.assignMode, 0.0f);
         }},
        {"F fires and the prompt goes on", chars("fx"), backToPrompt},
        {"0 ends the turn without switching", chars("0"),
         [](Turn& t) { EXPECT_EQ(t.ship().side, 0.0f); }},
        {"Ins ends the turn", [](HeadlessBackend& b) { b.pushExt(scan::Ins); },
         [](Turn& t) { EXPECT_EQ(t.ship().side, 0.0f); }},
        {"X switches sides and ends", chars("x"),
         [](Turn& t) {
             EXPECT_EQ(t.ship().side, 1.0f);
             EXPECT_EQ(t.s.ship(2).side, 0.0f);
         }},
        {"T and B return to the prompt", chars("tbx"), backToPrompt},
        {"S redraws the status display", chars("sx"),
         [](Turn& t) { EXPECT_FALSE(t.marked()); }},
        {"* returns to the prompt", chars("*x"), backToPrompt},
        {"+ enlarges the scale, panel kept", chars("+x"),
         [](Turn& t) {
             EXPECT_FLOAT_EQ(t.s.mapScale, 14.0f);
             EXPECT_TRUE(t.marked());
         }},
        {"- reduces the scale", chars("-x"),
         [](Turn& t) { EXPECT_FLOAT_EQ(t.s.mapScale, 10.0f / 1.4f); }},
        {"N then status display", chars("n5\rx"), [](Turn& t) { EXPECT_FALSE(t.marked()); }},
        {"M outside CGA only redisplays", chars("mx"),
         [](Turn& t) {
             EXPECT_FALSE(t.marked());
             EXPECT_EQ(t.s.displayMode, 2.0f);
         }},
        {"I asks for the surprise", chars("i5\r5\rx"),
         [](Turn& t) { EXPECT_EQ(t.s.surpriseMinutes, 5.0f); }},
        {"U, W and 5 come back to the prompt", chars("uw5x"), backToPrompt},
        {"space does nothing", chars("  x"),
         [](Turn& t) { EXPECT_EQ(t.count("Enter Command"), 1); }},
        {"other extended key only repeats Enter Command",
         [](HeadlessBackend& b) { b.pushExt(scan::F1); b.type("x"); },
         [](Turn& t) {
             EXPECT_EQ(t.count("Enter Command"), 2);
             EXPECT_FALSE(t.shows("Press 'M' for more"));
         }},
        {"unknown key shows help, whose key is then executed", chars("zx"),
         [](Turn& t) {
             EXPECT_FALSE(t.marked());  // the status display after the help page
             EXPECT_EQ(t.ship().side, 1.0f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Turn t;
        t.s.surpriseMinutes = 0;
        t.rnd.push(0.5f);  // for "I"
        showStatus(t.g);
        t.mark();
        c.keys(t.backend);
        commandPrompt(t.g);
        EXPECT_EQ(t.backend.keysLeft(), 0u);
        c.check(t);
    }
}

TEST(CommandPrompt, SaveThenContinueOrEnd) {
    for (const char* answer : {"y", "Yes", "n", ""}) {
        SCOPED_TRACE(answer);
        Turn t;
        t.backend.type("q");
        t.backend.typeLine("");  // no save file name: nothing is written
        t.backend.typeLine(answer);
        const bool goesOn = answer[0] == 'y' || answer[0] == 'Y';
        if (goesOn) t.backend.type("x");
        commandPrompt(t.g);
        EXPECT_EQ(t.backend.keysLeft(), 0u);
        EXPECT_TRUE(t.shows("Continue game?"));
        EXPECT_EQ(t.s.endAfterSave, !goesOn);
        EXPECT_EQ(t.ship().side, goesOn ? 1.0f : 0.0f);
    }
}

// ---- the battle log (Ctrl-P) ----

// A log as the game keeps it: minutes 1 to 3, each with a salvo's worth of lines from Valkyrie's
// turn (the prompt window holds only the last three) and one from the computer's Hydra.
void writeBattle(Turn& t) {
    using Kind = Console::LogLine::Kind;
    t.con.startLog(23, 25, BATTLE_LOG_LINES);
    for (int m = 1; m <= 3; ++m) {
        const std::string minute = "Minute " + std::to_string(m);
        t.con.logHeading(minute, Kind::Minute);
        t.con.logHeading(minute + " - Valkyrie", Kind::Turn);
        t.con.logPromptWindowOnly(true);
        usePromptWindow(t.g);
        printPromptLine(t.g, "Enter Command");
        printPromptLine(t.g, "Enter Command");  // a key that printed nothing: shown once
        for (int i = 1; i <= 8; ++i) t.con.printLine("shell " + std::to_string(i) + " misses");
        t.con.logPromptWindowOnly(false);
        t.con.logHeading(minute + " - Hydra", Kind::Turn);
        t.con.resetTextWindow();
        t.con.cls();
        t.con.printLine(m == 2 ? "Valkyrie  HIT by Hydra" : "Hydra fires");
    }
    t.con.logPromptWindowOnly(true);
    showStatus(t.g);
}

// The rows 2 to 24 of the log's screen, trailing blanks removed.
std::vector<std::string> logRows(const Turn& t) {
    std::vector<std::string> out;
    for (int r = 2; r <= 24; ++r) {
        std::string s = rowText(t.display, r);
        out.push_back(s.substr(0, s.find_last_not_of(' ') + 1));
    }
    return out;
}

TEST(BattleLog, CtrlPShowsEveryLineUnderItsHeadingsNewestAtTheFoot) {
    Turn t;
    writeBattle(t);
    t.backend.pushChar(BATTLE_LOG_KEY);
    // The script ends while the log is shown: the screen is the log's.
    EXPECT_THROW(commandPrompt(t.g), ScriptExhausted);
    // 3 minutes of 2 headings, one prompt, 8 shells, a heading and the computer's line; then
    // the prompt of this turn.
    EXPECT_EQ(rowText(t.display, 1).rfind("Battle log: lines 18 to 40 of 40", 0), 0u);
    const std::vector<std::string> rows = logRows(t);
    EXPECT_EQ(rows[22], "Enter Command");
    EXPECT_EQ(rows[21], "Hydra fires");
    EXPECT_EQ(rows[20], "Minute 3 - Hydra");
    EXPECT_EQ(rows[9], "Minute 3");
    // Colours: a minute is a bar, the prompts dimmed, the turn headings bright.
    EXPECT_EQ(t.display.cell(11, 70).bg, 1);
    EXPECT_EQ(t.display.cell(24, 1).fg, 8);
    EXPECT_EQ(t.display.cell(22, 1).fg, 11);
}

TEST(BattleLog, MovesByMinuteFindsANameAndFoldsThePrompts) {
    struct Case {
        const char* name;
        std::vector<Key> keys;
        int top;        // the first line shown
        const char* row2;
    };
    const auto line = [](const char* s) {
        std::vector<Key> k;
        for (const char* p = s; *p; ++p) k.push_back(Key::ch(*p));
        k.push_back(Key::ch(13));
        return k;
    };
    std::vector<Key> find = {Key::ext(scan::Home), Key::ch('/')};
    for (const Key& k : line("hydra")) find.push_back(k);
    std::vector<Key> findAgain = find;  // the next line that names it
    findAgain.push_back(Key::ch('/'));
    findAgain.push_back(Key::ch(13));
    std::vector<Key> findBack = {Key::ch('?')};
    for (const Key& k : line("minute 1 -")) findBack.push_back(k);
    const Case cases[] = {
        {"< to the minute above the top line", {Key::ch('<')}, 14, "Minute 2"},
        {"< twice", {Key::ch('<'), Key::ch(',')}, 1, "Minute 1"},
        {"> after Home", {Key::ext(scan::Home), Key::ch('>')}, 14, "Minute 2"},
        {"/ finds a ship's name", find, 12, "Minute 1 - Hydra"},
        {"/ with no text looks again", findAgain, 13, "Hydra fires"},
        {"? looks back", findBack, 12, "Minute 1 - Hydra"},
        {"P folds the prompts", {Key::ch('p'), Key::ext(scan::Home)}, 1, "Minute 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Turn t;
        writeBattle(t);
        t.backend.pushChar(BATTLE_LOG_KEY);
        for (const Key& k : c.keys) t.backend.pushKey(k);
        EXPECT_THROW(commandPrompt(t.g), ScriptExhausted);
        const std::string title = rowText(t.display, 1);
        EXPECT_EQ(title.rfind("Battle log: lines " + std::to_string(c.top) + " to ", 0), 0u) << title;
        EXPECT_EQ(logRows(t)[0], c.row2);
    }
    // A text found is shown reversed (on the last page, where it cannot be the top line); one
    // not in the log is said so at the foot.
    Turn t;
    writeBattle(t);
    t.backend.pushChar(BATTLE_LOG_KEY);
    t.backend.pushChar('/');
    for (const Key& k : line("hit by")) t.backend.pushKey(k);
    EXPECT_THROW(commandPrompt(t.g), ScriptExhausted);
    EXPECT_EQ(logRows(t)[8], "Valkyrie  HIT by Hydra");
    EXPECT_EQ(t.display.cell(10, 1).bg, 7);
    Turn u;
    writeBattle(u);
    u.backend.pushChar(BATTLE_LOG_KEY);
    for (const Key& k : line("Zeus")) u.backend.pushKey(k.isChar('Z') ? Key::ch('/') : k);
    EXPECT_THROW(commandPrompt(u.g), ScriptExhausted);
    EXPECT_EQ(rowText(u.display, 25).rfind("\"eus\" is not in the log", 0), 0u);
}

TEST(BattleLog, AnyOtherKeyPutsTheScreenBackAndIsTheNextCommand) {
    struct Case { const char* name; Key closing; bool executed; };
    const Case cases[] = {{"Esc only closes", Key::ch(27), false},
                          {"Enter only closes", Key::ch(13), false},
                          {"X is carried out", Key::ch('x'), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Turn t;
        writeBattle(t);
        t.mark();
        const size_t logged = t.con.log().size();
        t.backend.pushChar(BATTLE_LOG_KEY);
        t.backend.pushKey(c.closing);
        if (!c.executed) t.backend.type("x");
        commandPrompt(t.g);
        EXPECT_EQ(t.backend.keysLeft(), 0u);
        EXPECT_TRUE(t.marked());  // the screen as it was, not a new status display
        EXPECT_EQ(t.count("Enter Command"), 1);  // and no second prompt line
        EXPECT_EQ(t.ship().side, 1.0f);
        EXPECT_EQ(t.con.log().size(), logged + 1);  // the log's own screen is not logged
    }
}

TEST(CommandPrompt, SurpriseIsUniformFromMinToMax) {
    struct Case {
        const char* min;
        const char* max;
        float r, expected;
    };
    const Case cases[] = {
        {"5", "5", 0.9f, 5},  {"0", "0", 0.3f, 0},  {"3", "5", 0.0f, 3},
        {"3", "5", 0.99f, 5}, {"3", "5", 0.5f, 4},  {"5", "3", 0.5f, 4},  // min above max
        {"-5", "-3", 0.5f, 0},                                            // negative: 0
        // Ranges beyond any whole-number type: still a number from min to max.
        {"0", "1E30", 0.5f, 5E29f}, {"-3E38", "3E38", 0.75f, 1.5E38f}, {"3E38", "-3E38", 0.5f, 0},
        {"0", "3.4E38", 0.999f, 3.3966E38f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.min) + ".." + c.max);
        Turn t;
        t.rnd.push(c.r);
        t.backend.type("i");
        t.backend.typeLine(c.min);
        t.backend.typeLine(c.max);
        t.backend.type("x");
        commandPrompt(t.g);
        EXPECT_FLOAT_EQ(t.s.surpriseMinutes, c.expected);
        EXPECT_EQ(t.rnd.remaining(), 0u);
    }
    Turn t;
    t.rnd.push(0);
    t.backend.type("i");
    t.backend.typeLine("abc");
    t.backend.typeLine("2");
    t.backend.typeLine("2");
    t.backend.type("x");
    commandPrompt(t.g);
    EXPECT_TRUE(t.shows("Redo from start"));
    EXPECT_TRUE(t.shows("Enter maximum number of minutes of suprise: 2"));
    EXPECT_EQ(t.s.surpriseMinutes, 2.0f);
}

// ---- help pages ----

TEST(HelpPages, PageOneThenPageTwo) {
    Turn t;
    t.backend.type("?");
    EXPECT_THROW(commandPrompt(t.g), ScriptExhausted);  // stops on help page 1
    const std::vector<std::string> page1 = {
        "H  Order new Course",   "E  Order new Speed",   "T  List of Targets",
        "B  List of friendly Ships", "S  Status Display", "+  Increase Map scale",
        "-  Decrease Map scale", "N  New Map Scale",     "0  Done",
        "X  Switch Sides",       "*  Fire Torpedoes",    "Arrow keys fire guns",
        "",                      "Press 'M' for more",
    };
    for (size_t i = 0; i < page1.size(); ++i) EXPECT_EQ(t.panel(9 + static_cast<int>(i)), page1[i]);

    t.backend.type("?m");
    EXPECT_THROW(commandPrompt(t.g), ScriptExhausted);  // "?" again, then "m": page 2
    const std::vector<std::string> page2 = {
        "I  Set Suprise",           "M  Map (CGA only)",     "A  Ship Data",
        "U  Friendly Torpedo Data", "W  Enemy Torpedo Data", "5  Ship Status (All)",
        "Q  Save Game",             "Press any key",         "",
    };
    for (size_t i = 0; i < page2.size(); ++i) EXPECT_EQ(t.panel(9 + static_cast<int>(i)), page2[i]);
}

TEST(HelpPages, KeyPressedOnAPageIsTheNextCommand) {
    {  // "H" on page 1: status display, then straight to the course order
        Turn t;
        t.backend.type("?h\rx");
        commandPrompt(t.g);
        EXPECT_TRUE(t.shows("Enter ordered course:"));
        EXPECT_FALSE(t.shows("Press 'M' for more"));
    }
    {  // Enter on page 2 is no command: page 1 again
        Turn t;
        t.backend.type("?M\r");
        EXPECT_THROW(commandPrompt(t.g), ScriptExhausted);
        EXPECT_EQ(t.panel(22), "Press 'M' for more");
    }
}

// ---- information screens ----

TEST(InfoScreens, ReturnFromInfoScreen) {
    struct Case {
        Key pending;
        bool dispatchNow, redrawn;
        Key left;
    };
    const Case cases[] = {
        {Key::ch('u'), true, false, Key::ch('U')},  {Key::ch('0'), true, false, Key::ch('0')},
        {Key::ch('g'), true, false, Key::ch('G')},  {Key::ch('F'), true, false, Key::ch('F')},
        {Key::ch('h'), false, true, Key::ch('H')},  {Key::ch('s'), false, true, Key::none()},
        {Key::ext(scan::Up), false, true, Key::ext(scan::Up)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pending.code);
        Turn t;
        t.mark();
        t.s.pendingKey = c.pending;
        returnFromInfoScreen(t.g);
        EXPECT_EQ(t.s.dispatchNow, c.dispatchNow);
        EXPECT_EQ(t.marked(), !c.redrawn);
        EXPECT_EQ(t.s.pendingKey, c.left);
    }
}

TEST(InfoScreens, WaitForCommandKeyKeepsAnyKey) {
    Turn t;
    t.con.locate(23, 1);
    t.backend.type(" ");
    waitForCommandKey(t.g);
    EXPECT_EQ(t.s.pendingKey, Key::ch(' '));
    EXPECT_EQ(rowText(t.display, 24).substr(0, 15), "Enter command: ");
}

// "A": the sheet, "Enter command:", then the key. "0" is carried out on the sheet itself; "H"
// first brings back the status display.
TEST(InfoScreens, KeyOnShipDataSheet) {
    {
        Turn t;
        t.backend.type("a\r0");  // Enter at "Ship: " shows ship 1
        commandPrompt(t.g);
        EXPECT_TRUE(t.shows("Enter command:"));  // the sheet was not replaced
        EXPECT_FALSE(t.shows("Enter Command"));
        EXPECT_EQ(t.ship().side, 0.0f);
    }
    {
        Turn t;
        t.backend.type("a\rh\rx");
        commandPrompt(t.g);
        EXPECT_FALSE(t.shows("Enter command:"));
        EXPECT_TRUE(t.shows("Enter ordered course:"));
    }
    {  // "S" on the sheet: one status display, and the prompt waits for a new key
        Turn t;
        t.backend.type("a\rsx");
        commandPrompt(t.g);
        EXPECT_EQ(t.ship().side, 1.0f);
        EXPECT_EQ(t.panel(1), "Valkyrie          Time   0");
    }
}

}  // namespace
}  // namespace kv
