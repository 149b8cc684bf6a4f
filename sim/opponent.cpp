/*
 * Picks the turn function of the opponent commanding side 1 and runs it for a ship.
 */
#include "sim/opponent.h"

#include "sim/computer.h"
#include "sim/tactician.h"

namespace kv {

ShipOrders opponentOrders(Opponent o) {
    // Any opponent value other than Tactician falls back to computerShipTurn.
    return o == Opponent::Tactician ? tacticianShipTurn : computerShipTurn;
}

void computerOrders(Game& g, int ship) { opponentOrders(g.opponent[1])(g, ship); }

}  // namespace kv
