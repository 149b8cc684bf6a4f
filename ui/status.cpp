// Not yet built: placeholder bodies so the program links; the rules arrive with their own change.
#include "ui/status.h"

namespace kv {

void showStatus(Game& /*g*/) {}
void redrawStatusPanel(Game& /*g*/) {}
void setTextColour(Game& /*g*/, int /*c*/) {}
void clearStatusPanel(Game& /*g*/, int /*fromRow9*/) {}

}  // namespace kv
