// Not yet built: placeholder bodies so the program links; the rules arrive with their own change.
#include "combat/ship_loss.h"

namespace kv {

void loseShipFromGroup(Game& /*g*/, int /*t*/) {}

}  // namespace kv
