// Not yet built: placeholder bodies so the program links; the rules arrive with their own change.
#include "sim/movement.h"

namespace kv {

void resolveShipMovement(Game& /*g*/) {}
void advanceHalfMinute(Game& /*g*/, int /*ship*/) {}

}  // namespace kv
