// Not yet built: placeholder bodies so the program links; the rules arrive with their own change.
#include "ui/command_loop.h"

namespace kv {

void runShipTurn(Game& /*g*/) {}
void commandPrompt(Game& /*g*/) {}
void waitForCommandKey(Game& /*g*/) {}
void returnFromInfoScreen(Game& /*g*/) {}
void switchSides(BattleState& /*s*/) {}

}  // namespace kv
