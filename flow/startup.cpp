// Start of a battle: the display mode, the title screen and the scenario prompt, loading the
// scenario, the setup dialogue, and the switch to the graphics screen.
#include "flow/startup.h"

#include <cmath>
#include <string_view>

#include "core/config.h"
#include "flow/display_mode.h"
#include "core/files.h"
#include "core/land_file.h"
#include "core/scenario_file.h"
#include "core/scenario_settings.h"
#include "flow/selector.h"
#include "screen/layout.h"
#include "ui/command_loop.h"

namespace kv {

namespace {

// A name typed at the prompt names a file of the current directory only; any other name is
// treated like a name that has no file.
bool scenarioExists(const std::string& name) {
    return isPlainFileName(name) && findFileNoCase(".", name + ".KV").has_value();
}

void printAt(Console& con, int row, int col, std::string_view text) {
    con.locate(row, col);
    con.print(text);
}

}  // namespace

void drawTitle(Game& g) {
    Console& con = g.con;
    con.resetTextWindow();
    con.setColour(7, 0);
    con.cls();
    printAt(con, 7, 38, "KORVALIS");
    printAt(con, 8, 37, "Version " KV_VERSION);
    printAt(con, 10, 31, "Surface naval battles");
    printAt(con, 11, 36, "written by");
    printAt(con, 12, 32, "the Korvalis developers");
    printAt(con, 14, 8,
            "A tactical simulation of battleships, cruisers and destroyers at sea.");
    static constexpr std::string_view kModeNames = "CGA EGA VGA Herc";
    int mode = static_cast<int>(g.s.displayMode);
    if (mode < 1 || mode > 4) mode = 1;
    con.locate(16, 21);
    con.print("Graphics mode ");
    con.print(kModeNames.substr(static_cast<size_t>(4 * mode - 4), 4));
    con.printLine("  Press ENTER to change.");
}

void chooseScenario(Game& g, ScenarioSettings* settings) {
    Console& con = g.con;
    BattleState& s = g.s;
    std::string refusal;  // why the last file could not be loaded, shown once on the title
    for (;;) {
        drawTitle(g);
        if (s.scenarioName.empty()) {
            if (!refusal.empty()) {
                con.setColour(12);
                printAt(con, 20, 5, refusal);
                con.setColour(7);
                refusal.clear();
            }
            con.locate(18, 5);
            s.scenarioName = upperCase(con.inputLine("Enter Scenario: ", false));
            if (s.scenarioName.empty()) {
                graphicsSelection(g);
            } else if (!scenarioExists(s.scenarioName)) {
                s.scenarioName = selectScenario(g, "kv");
            }
            continue;
        }
        con.locate(18, 5);
        con.printLine("Enter Scenario: " + s.scenarioName);
        std::string error;
        if (loadScenario(s, s.scenarioName, error)) {
            // The action's situation beside the scenario, when there is one; a bad one refuses
            // the scenario as a bad scenario file would.
            ScenarioSettings read;
            bool found = false;
            if (loadScenarioSettings(".", s.scenarioName, s, read, found, error)) {
                if (settings) *settings = std::move(read);
                return;
            }
        }
        refusal = error.empty() ? s.scenarioName + ".KV cannot be loaded" : error;
        s.scenarioName.clear();
    }
}

void setupDialogue(Game& g) {
    Console& con = g.con;
    BattleState& s = g.s;

    s.visibility = static_cast<float>(con.inputNumber("    Enter Visibility: ", false));
    if (s.visibility <= 0) s.visibility = 999;

    const std::string land = trimRight(s.landFileName, std::string_view(" \0", 2));
    s.coastPointCount = 0;
    s.shoalCount = 0;
    if (!land.empty()) {
        std::string message;
        loadLandFile(s, land, message);
        if (!message.empty()) {
            con.setColour(12);
            con.printLine(message);
            con.setColour(7);
        }
    }
    if (s.coastPointCount < 2) {
        s.landFileName.clear();
        s.coastPointCount = 0;
        s.shoalCount = 0;
    }

    double players = 0;
    do {
        players = std::floor(
            con.inputNumber("    Do you want to play against me (1) or another player (2)? ", false));
    } while (players < 1 || players > 2);
    s.computerOpponent = static_cast<float>(2 - players);

    for (int side = 1; side <= 2; ++side) {
        con.newline();
        con.print("Side");
        con.printNumber(static_cast<float>(side));
        con.locate(con.row(), con.col() - 1);
        con.print(":  ");
        // Where the closing period goes: over the last comma, or over the blank after the colon
        // when the side has no ship. The blank after a comma is printed only when another name
        // follows, so that a comma in the last column cannot push the period onto a new row.
        int endRow = con.row(), endCol = con.col() - 2;
        bool blankPending = false;
        for (int k = 1; k <= s.count(); ++k) {
            if (s.ship(k).sideIndex() != side - 1) continue;
            if (blankPending) con.print(" ");
            if (con.col() > 60) {
                con.newline();
                con.print("         ");
            }
            con.print(s.ship(k).name);
            con.print(",");
            endRow = con.row();
            endCol = con.col() - 1;
            blankPending = true;
        }
        con.locate(endRow, endCol);
        con.print(".");
        con.newline();
    }
    con.newline();

    if (s.computerOpponent == 0) {
        for (int side = 1; side <= 2; ++side) {
            con.print("Enter name of side");
            con.printNumber(static_cast<float>(side));
            s.sideName[static_cast<size_t>(side)] = con.inputLine(": ", false, SIDE_NAME_MAX);
        }
    } else {
        const double side = con.inputNumber("Which side do you want to play? ", false);
        if (std::nearbyint(side) == 2) {
            switchSides(s);
            if (g.events) g.events->sidesSwitched(s);
        }
    }
}

void startProgram(Game& g, Situation* situation) {
    Console& con = g.con;
    BattleState& s = g.s;
    con.screen(ScreenMode::Text);
    con.setColour(7, 0);

    // The display mode: the selection screen until a valid mode is chosen when "KV.CFG" is
    // missing or holds no valid mode.
    int mode = readConfig();
    while (mode == 0) mode = selectGraphicsMode(g);
    s.displayMode = static_cast<float>(mode);
    s.positionName = {"", "Fwd", "Aft", "Stbd", "Port"};
    s.mapScale = 10;

    ScenarioSettings settings;
    chooseScenario(g, &settings);
    const int firstSide = s.count() > 0 ? s.ship(1).sideIndex() : 0;
    setupDialogue(g);
    if (situation) {
        *situation = Situation(std::move(settings));
        // The surprise is the computer's, as if the surprise entry had been given for the
        // surprised side: a side a player commands cannot be kept from giving orders.
        const bool exchanged = s.count() > 0 && s.ship(1).sideIndex() != firstSide;
        const int surprised = situation->settings().surprisedSide;
        if (s.computerOpponent == 1 && surprised >= 0 && (exchanged ? 1 - surprised : surprised) == 1)
            situation->drawSurprise(g);
        situation->holdLateShips(g);
    }
    enterGraphicsScreen(g);
}

}  // namespace kv
