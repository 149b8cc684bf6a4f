// The display mode and "KV.CFG", the title screen and the scenario prompt, the setup dialogue.
#include <cerrno>
#include <filesystem>
#include <iterator>

#include "core/config.h"
#include "core/files.h"
#include "flow/display_mode.h"
#include "flow/startup.h"
#include "flow_fixture.h"
#include "ui/command_loop.h"

namespace kvtest {
namespace {

using StartupTest = FlowTest;

TEST_F(StartupTest, FirstRunRepeatsTheSelectionUntilAValidModeAndWritesTheFile) {
    backend.typeLine("x");  // no mode: the selection screen comes back
    backend.typeLine("3");
    EXPECT_THROW(startProgram(g), ScriptExhausted);  // waiting at the scenario prompt
    EXPECT_EQ(readFile("KV.CFG"), "3\n");
    EXPECT_EQ(s.displayMode, 3);
    EXPECT_EQ(at(7, 38), "KORVALIS");
    EXPECT_EQ(at(8, 37), "Version 2.54");
    EXPECT_EQ(at(16, 21), "Graphics mode VGA   Press ENTER to change.");
    EXPECT_EQ(at(18, 5), "Enter Scenario:");
    EXPECT_EQ(s.positionName[4], "Port");
    EXPECT_EQ(s.mapScale, 10);
}

TEST_F(StartupTest, ConfigWithAnInvalidModeCountsAsMissing) {
    writeFile("KV.CFG", "7\n");
    backend.typeLine("2");
    EXPECT_THROW(startProgram(g), ScriptExhausted);
    EXPECT_EQ(readFile("KV.CFG"), "2\n");
    EXPECT_EQ(at(16, 21), "Graphics mode EGA   Press ENTER to change.");
}

TEST_F(StartupTest, ReadConfigTakesTheFirstNumberAndRefusesOthers) {
    const struct { const char* text; int mode; } cases[] = {
        {"2\n", 2}, {"  4\r\n", 4}, {"1 3\n", 1}, {"3,9", 3}, {"5\n", 0}, {"0\n", 0},
        {"2.5\n", 0}, {"-1\n", 0}, {"abc\n", 0}, {"", 0},
        {"3\x1a", 3}, {"2\r\n\x1a\x1a", 2}, {"\x1a" "4\n", 0},  // the end-of-file mark
    };
    for (const auto& c : cases) {
        writeFile("KV.CFG", c.text);
        EXPECT_EQ(readConfig(), c.mode) << "file: " << c.text;
    }
    std::filesystem::remove("KV.CFG");
    EXPECT_EQ(readConfig(), 0);
    writeFile("kv.cfg", "4\n");  // the name is matched without regard to case
    EXPECT_EQ(readConfig(), 4);
}

TEST_F(StartupTest, GraphicsSelectionTakesTheWholePartOfAValidEntryOnly) {
    const struct { const char* entry; float mode; bool written; } cases[] = {
        {"2.9", 2, true}, {"4", 4, true}, {"0", 3, false}, {"5", 3, false},
        {"a", 3, false}, {"", 3, false}, {"-1", 3, false},
    };
    for (const auto& c : cases) {
        std::filesystem::remove("KV.CFG");
        s.displayMode = 3;
        backend.typeLine(c.entry);
        graphicsSelection(g);
        EXPECT_EQ(s.displayMode, c.mode) << "entry: " << c.entry;
        EXPECT_EQ(exists("KV.CFG"), c.written) << "entry: " << c.entry;
    }
    const std::string shown =
        "Korvalis graphics selection\n\n1   CGA\n2   EGA\n3   VGA\n4   Hercules\n\n"
        "Enter monitor type: -1";
    EXPECT_EQ(screen().substr(0, shown.size()), shown);
}

// "KV.CFG" is replaced only once the new one is on the disk, under the name it already has.
TEST_F(StartupTest, TheModeFileIsReplacedWholeOrNotAtAll) {
    writeFile("kv.cfg", "2\n");
    backend.typeLine("4");
    graphicsSelection(g);
    EXPECT_EQ(readFile("kv.cfg"), "4\n");
    EXPECT_FALSE(exists("KV.CFG.new"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."),
                            std::filesystem::directory_iterator()),
              1);  // no second file beside it

    const RenameFunction before = setRenameFunction([](const char*, const char*) {
        errno = ENOSPC;
        return -1;
    });
    backend.typeLine("3");
    graphicsSelection(g);
    setRenameFunction(before);
    EXPECT_EQ(s.displayMode, 3);  // the mode holds for this run
    EXPECT_EQ(readFile("kv.cfg"), "4\n");
    EXPECT_NE(screen().find("KV.CFG could not be written: the mode holds for this run only."),
              std::string::npos) << screen();
}

TEST_F(StartupTest, EnterAtTheEmptyPromptChangesTheModeShownOnTheTitle) {
    writeFile("KV.CFG", "1\n");
    backend.typeLine("");
    backend.typeLine("4");
    EXPECT_THROW(startProgram(g), ScriptExhausted);
    EXPECT_EQ(at(16, 21), "Graphics mode Herc  Press ENTER to change.");
    EXPECT_EQ(at(18, 5), "Enter Scenario:");
    EXPECT_EQ(readFile("KV.CFG"), "4\n");
}

TEST_F(StartupTest, TitleCreditsSayWhatTheGameIs) {
    s.displayMode = 2;
    drawTitle(g);
    EXPECT_EQ(at(10, 31).find("naval"), 8u);
    EXPECT_EQ(at(12, 32), "the Korvalis developers");
    EXPECT_EQ(at(14, 8).rfind("A tactical simulation", 0), 0u);
}

TEST_F(StartupTest, LowerCaseNameIsShownAgainInUpperCaseAndLoaded) {
    addShip(ship("Alpha", 0));
    addShip(ship("Bravo", 1));
    writeScenario("Alpha.kv");
    clearBattleState(s);
    s.displayMode = 2;
    backend.typeLine("alpha");
    chooseScenario(g);
    EXPECT_EQ(s.scenarioName, "ALPHA");
    EXPECT_EQ(s.count(), 2);
    EXPECT_EQ(s.ship(2).name, "Bravo");
    EXPECT_EQ(at(18, 5), "Enter Scenario: ALPHA");
    EXPECT_EQ(con.row(), 19);
    EXPECT_EQ(con.col(), 1);
}

TEST_F(StartupTest, UnknownNameOpensTheSelectorWhoseEscapeEmptiesThePrompt) {
    addShip(ship("Alpha", 0));
    addShip(ship("Bravo", 1));
    writeScenario("ALPHA.KV");
    clearBattleState(s);
    s.displayMode = 1;
    backend.typeLine("gamma");   // no such file: the selector
    backend.pushChar(27);        // Escape: the empty prompt again
    backend.typeLine("../alpha");  // a name outside the directory has no file either
    backend.pushChar(13);        // the selector's only name
    chooseScenario(g);
    EXPECT_EQ(s.scenarioName, "ALPHA");
    EXPECT_EQ(s.count(), 2);
    EXPECT_EQ(at(18, 5), "Enter Scenario: ALPHA");
}

TEST_F(StartupTest, RefusedFileIsNamedOnTheTitleAndThePromptEmptied) {
    writeFile("BAD.KV", "xyz");
    s.displayMode = 1;
    backend.typeLine("bad");
    EXPECT_THROW(chooseScenario(g), ScriptExhausted);
    EXPECT_NE(at(20, 5).find("BAD"), std::string::npos);
    EXPECT_EQ(at(18, 5), "Enter Scenario:");
    EXPECT_EQ(s.scenarioName, "");
}

// ---- setup dialogue ----

TEST_F(StartupTest, SetupWrapsALongSideListAndRepeatsTheOneOrTwoQuestion) {
    for (int k = 1; k <= 7; ++k) addShip(ship("Ship Name 0" + std::to_string(k), 0));
    s.landFileName = "NOWHERE ";
    s.coastPointCount = 5;
    backend.typeLine("7.5");
    backend.typeLine("3");
    backend.typeLine("0");
    backend.typeLine("1.9");  // counts as 1: against the computer
    backend.typeLine("1");
    setupDialogue(g);
    EXPECT_EQ(s.visibility, 7.5f);
    EXPECT_EQ(s.computerOpponent, 1);
    EXPECT_EQ(s.landFileName, "");
    EXPECT_EQ(s.coastPointCount, 0);
    EXPECT_EQ(s.ship(1).side, 0);
    EXPECT_EQ(s.sideName[1], "");
    const std::string q = "    Do you want to play against me (1) or another player (2)? ";
    EXPECT_EQ(row(1).rfind("    Enter Visibility: 7.5", 0), 0u);
    EXPECT_EQ(at(2, 1), q.substr(0, q.size() - 1) + " 3");
    EXPECT_EQ(at(3, 1), q.substr(0, q.size() - 1) + " 0");
    EXPECT_EQ(at(4, 1), q.substr(0, q.size() - 1) + " 1.9");
    EXPECT_EQ(at(5, 1), "");
    EXPECT_EQ(at(6, 1), "Side 1:  Ship Name 01, Ship Name 02, Ship Name 03, Ship Name 04,");
    EXPECT_EQ(at(7, 1), "         Ship Name 05, Ship Name 06, Ship Name 07.");
    EXPECT_EQ(at(8, 1), "");
    EXPECT_EQ(at(9, 1), "Side 2:.");
    EXPECT_EQ(at(10, 1), "");
    EXPECT_EQ(at(11, 1), "Which side do you want to play? 1");
}

TEST_F(StartupTest, SetupForTwoPlayersReadsSideNamesAndEndsAListOnTheLastColumn) {
    // The fourth name starts at column 60 and its comma stands in column 80.
    addShip(ship(std::string(20, 'A'), 0));
    addShip(ship(std::string(20, 'B'), 0));
    addShip(ship("Cccc", 0));
    addShip(ship(std::string(20, 'D'), 0));
    addShip(ship("Eagle", 1));
    backend.typeLine("-3");
    backend.typeLine("2");
    backend.typeLine("Blue Fleet");
    backend.typeLine("Red Fleet");
    setupDialogue(g);
    EXPECT_EQ(s.visibility, 999);
    EXPECT_EQ(s.computerOpponent, 0);
    EXPECT_EQ(s.sideName[1], "Blue Fleet");
    EXPECT_EQ(s.sideName[2], "Red Fleet");
    EXPECT_EQ(at(4, 1), "Side 1:  " + std::string(20, 'A') + ", " + std::string(20, 'B') +
                            ", Cccc, " + std::string(20, 'D') + ".");
    EXPECT_EQ(at(5, 1), "");
    EXPECT_EQ(at(6, 1), "Side 2:  Eagle.");
    EXPECT_EQ(at(8, 1), "Enter name of side 1 : Blue Fleet");
    EXPECT_EQ(at(9, 1), "Enter name of side 2 : Red Fleet");
}

TEST_F(StartupTest, ASideNameStopsAtTheWidthOfThePanel) {
    // 27 characters fill the panel's row from column 54 to 80; typing on is refused.
    addShip(ship("Eagle", 0));
    addShip(ship("Hawk", 1));
    backend.typeLine("5");
    backend.typeLine("2");
    backend.typeLine(std::string(100, 'N'));
    backend.typeLine(std::string(26, 'R') + "\xe9\xe9");  // characters, not bytes, are counted
    setupDialogue(g);
    EXPECT_EQ(s.sideName[1], std::string(27, 'N'));
    EXPECT_EQ(s.sideName[2].size(), 26u + 2u);
}

TEST_F(StartupTest, LandFileIsLoadedOrItsFaultShownAndTheBattleLandless) {
    addShip(ship("Alpha", 0));
    addShip(ship("Bravo", 1));
    writeFile("coast.lnd", "10, 20\n30, 40\n");
    writeFile("BROKEN.LND", "10, 20\n30, abc\n");
    const struct { const char* land; int points; const char* kept; bool message; } cases[] = {
        {"COAST   ", 2, "COAST   ", false},
        {"BROKEN  ", 0, "", true},
        {"NONE    ", 0, "", false},
    };
    for (const auto& c : cases) {
        con.cls();
        s.landFileName = c.land;
        backend.typeLine("10");
        backend.typeLine("2");
        backend.typeLine("");
        backend.typeLine("");
        setupDialogue(g);
        EXPECT_EQ(s.coastPointCount, c.points) << c.land;
        EXPECT_EQ(s.landFileName, c.kept) << c.land;
        // A fault is named on the line below the visibility, before the next question.
        EXPECT_EQ(at(2, 1).find("BROKEN") != std::string::npos, c.message) << c.land;
    }
}

TEST_F(StartupTest, PlayingSideTwoAgainstTheComputerExchangesTheSides) {
    addShip(ship("Alpha", 0));
    addShip(ship("Bravo", 1));
    backend.typeLine("10");
    backend.typeLine("1");
    backend.typeLine("2");
    setupDialogue(g);
    EXPECT_EQ(s.ship(1).side, 1);
    EXPECT_EQ(s.ship(2).side, 0);
}


// ---- the scenario's settings file ----

// The surprise is the computer's when it commands the surprised side, as if the surprise entry
// had been given for that side; a ship that comes later is out of the battle at the start.
TEST_F(StartupTest, SettingsSurpriseTheComputersSideAndHoldLateShips) {
    struct Case {
        const char* players;
        const char* answer;  // the side played, or the two side names
        float surprise;
    };
    const Case cases[] = {
        {"1", "1", 4},         // the computer commands side 2, the surprised one
        {"1", "2", 0},         // the player commands the surprised side
        {"2", "Red\rBlue", 0}, // two players: nobody is held
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.players) + " " + c.answer);
        clearBattleState(s);
        addShip(ship("Alpha", 0));
        addShip(ship("Bravo", 1));
        addShip(ship("Charlie", 1));
        s.ship(3).flotation = 2.5f;
        s.ship(3).course = 90;
        s.ship(3).speed = 15;
        writeScenario("ALPHA.KV");
        writeFile("alpha.kvs", "[surprise]\nside = 2\nminimum = 4\nmaximum = 4\n"
                               "[[arrival]]\nship = \"CHARLIE\"\nminute = 9\n");
        writeFile("KV.CFG", "2\n");
        clearBattleState(s);
        for (const char* line : {"alpha", "10", c.players, c.answer}) backend.typeLine(line);
        if (c.surprise > 0) rnd.push(0.99f);  // the one draw of the surprise, from 4 to 4
        Situation situation;
        startProgram(g, &situation);
        EXPECT_EQ(s.surpriseMinutes, c.surprise);
        EXPECT_EQ(s.ship(3).flotation, 0.0f);  // held out of the battle
        situation.admitShips(g, 8);
        EXPECT_EQ(s.ship(3).flotation, 0.0f);
        const float x = s.ship(3).x, y = s.ship(3).y;
        situation.admitShips(g, 9);
        EXPECT_EQ(s.ship(3).flotation, 2.5f);
        // Eight minutes on its course and speed: 090 at 15 knots.
        EXPECT_NEAR(s.ship(3).x - x, 2.0f, 1e-3f);
        EXPECT_NEAR(s.ship(3).y - y, 0.0f, 1e-3f);
    }
}

TEST_F(StartupTest, BadSettingsRefuseTheScenarioOnTheTitle) {
    addShip(ship("Alpha", 0));
    addShip(ship("Bravo", 1));
    writeScenario("ALPHA.KV");
    writeFile("ALPHA.KVS", "minutes = -3\n");
    clearBattleState(s);
    s.displayMode = 1;
    backend.typeLine("alpha");
    EXPECT_THROW(chooseScenario(g), ScriptExhausted);
    EXPECT_EQ(at(20, 5), "ALPHA.KVS:1: minutes must be a whole number from 1 to 100000");
    EXPECT_EQ(s.scenarioName, "");
}

}  // namespace
}  // namespace kvtest
