// The game's 80-column screen and the print helpers shared by every rule.
#include "screen/layout.h"

#include <string>

namespace kv {

bool tallScreen(const BattleState& s) { return s.displayMode == 3.0f; }
bool colourMode(const BattleState& s) { return s.displayMode == 2.0f || s.displayMode == 3.0f; }
// In mode 3 the panel runs to row 26 instead of 22, and the prompt window moves from rows 23–25 to
// rows 27–30.
int lastPanelRow(const BattleState& s) { return tallScreen(s) ? 26 : 22; }
int promptTop(const BattleState& s) { return tallScreen(s) ? 27 : 23; }
int promptBottom(const BattleState& s) { return tallScreen(s) ? 30 : 25; }

// Any mode other than 2, 3 or 4 falls through to the 413 by 173 viewport.
ViewportRect mapViewport(float displayMode) {
    if (displayMode == 2.0f) return {1, 1, 413, 302};
    if (displayMode == 3.0f) return {1, 1, 413, 413};
    if (displayMode == 4.0f) return {1, 1, 464, 300};
    return {1, 1, 413, 173};
}

void setTextColour(Game& g, int c) {
    // Outside modes 2 and 3 the colour is dropped, so callers can set colours in any mode.
    if (colourMode(g.s)) g.con.setColour(c);
}

void clearStatusPanel(Game& g, int fromRow9) {
    Console& con = g.con;
    // The text window is reset so that locate can reach the panel rows; the prompt window is set
    // again at the end.
    con.resetTextWindow();
    // Any positive fromRow9 clears from row 9; zero or a negative value leaves rows 9 to 15 as
    // they are.
    const int first = fromRow9 > 0 ? 9 : 16;
    const std::string blanks(PANEL_WIDTH, ' ');
    for (int row = first; row <= lastPanelRow(g.s); ++row) {
        con.locate(row, PANEL_COL);
        con.print(blanks);
    }
    con.setTextWindow(promptTop(g.s), promptBottom(g.s));
}

void usePromptWindow(Game& g) { g.con.setTextWindow(promptTop(g.s), promptBottom(g.s)); }

void clearPromptWindow(Game& g) {
    usePromptWindow(g);
    g.con.clearTextWindow();
}

void startOwnLine(Game& g) {
    // Ends a line only when text is already on it, so no blank line appears when the cursor stands
    // at column 1.
    if (g.con.col() != 1) g.con.newline();
}

void printOwnLine(Game& g, std::string_view text) {
    startOwnLine(g);
    g.con.printLine(text);
}

void printPromptLine(Game& g, std::string_view text) {
    startOwnLine(g);
    g.con.markPromptLine();
    g.con.printLine(text);
}

}  // namespace kv
