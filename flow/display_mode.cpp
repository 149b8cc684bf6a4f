// The selection screen of the display mode: the four adapters, the choice kept in "KV.CFG".
#include "flow/display_mode.h"

#include <cmath>
#include <string>

#include "core/config.h"
#include "core/files.h"
#include "screen/layout.h"

namespace kv {

int selectGraphicsMode(Game& g) {
    Console& con = g.con;
    if (g.s.displayMode < 1 || g.s.displayMode > 4) g.s.displayMode = 1;
    con.resetTextWindow();
    con.setColour(7, 0);
    con.cls();
    con.printLine("Korvalis graphics selection");
    con.printLine();
    con.printLine("1   CGA");
    con.printLine("2   EGA");
    con.printLine("3   VGA");
    con.printLine("4   Hercules");
    con.printLine();
    const std::string answer = con.inputLine("Enter monitor type: ", false);
    const double choice = std::floor(numericValue(answer));
    if (choice < 1 || choice > 4) return 0;
    const int mode = static_cast<int>(choice);
    g.s.displayMode = static_cast<float>(mode);
    if (!writeConfig(mode)) {
        con.printLine("KV.CFG could not be written: the mode holds for this run only.");
        con.pause(2);
    }
    return mode;
}

void graphicsSelection(Game& g) { selectGraphicsMode(g); }

void enterGraphicsScreen(Game& g) {
    g.con.screen(screenModeFor(g.s.displayMode));
    // Each battle has a log of its own (Ctrl-P).
    g.con.startLog(promptTop(g.s), promptBottom(g.s), BATTLE_LOG_LINES);
}

}  // namespace kv
