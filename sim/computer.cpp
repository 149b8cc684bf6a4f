// Not yet built: placeholder bodies so the program links; the rules arrive with their own change.
#include "sim/computer.h"

namespace kv {

void computerShipTurn(Game& /*g*/, int /*ship*/) {}

}  // namespace kv
