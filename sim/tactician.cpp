// The tactician: for now it gives the same orders as the classic opponent.
#include "sim/tactician.h"

#include "sim/computer.h"

namespace kv {

void tacticianShipTurn(Game& g, int ship) { computerShipTurn(g, ship); }

}  // namespace kv
