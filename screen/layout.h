#pragma once
// The game's 80-column screen: where the map viewport, the status panel and the prompt window
// lie in each display mode, and the small print helpers every rule uses to write into them.
// Rules that print (gunnery, detection, torpedoes, the computer's salvos) use this module and
// never a screen of the command interface.

#include <string_view>

#include "core/game.h"

namespace kv {

// The status panel: columns 54 to 80.
inline constexpr int PANEL_COL = 54;
inline constexpr int PANEL_WIDTH = 27;
// A side name fills at most one row of the panel (and so fits the final report's header, where
// the two names start at columns 10 and 50).
inline constexpr int SIDE_NAME_MAX = PANEL_WIDTH;
// Lines kept in the battle log (Ctrl-P): a long battle of many ships fits.
inline constexpr int BATTLE_LOG_LINES = 20000;

// The VGA screen has 30 text rows; every other mode 25.
bool tallScreen(const BattleState& s);
// The 16-colour modes (EGA, VGA), the only ones where text colours are set.
bool colourMode(const BattleState& s);
// The last row of the status panel: 22, or 26 on the VGA screen.
int lastPanelRow(const BattleState& s);
// The prompt window: rows 23 to 25, or 27 to 30 on the VGA screen.
int promptTop(const BattleState& s);
int promptBottom(const BattleState& s);

// The map viewport of a display mode, in pixels (its border lies one pixel outside).
struct ViewportRect {
    int x1, y1, x2, y2;
};
ViewportRect mapViewport(float displayMode);

// Sets the text colour in the 16-colour modes (EGA, VGA) only.
void setTextColour(Game& g, int c);
// Blanks columns 54 to 80 from row 9 (fromRow9 > 0) or row 16 down to the last panel row, then
// makes the prompt rows the text window.
void clearStatusPanel(Game& g, int fromRow9);
// Sets the text window to the prompt rows without clearing them; the cursor goes to the
// window's first row.
void usePromptWindow(Game& g);
// The prompt rows become the text window and are cleared.
void clearPromptWindow(Game& g);
// Ends the present line first when the cursor is not in column 1.
void startOwnLine(Game& g);
// Prints a line of its own: ends the present line first when the cursor is not in column 1.
void printOwnLine(Game& g, std::string_view text);
// The same for a prompt that asks for a key ("Enter Command"): the battle log shows it dimmed.
void printPromptLine(Game& g, std::string_view text);

}  // namespace kv
