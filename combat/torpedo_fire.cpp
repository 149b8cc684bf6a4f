// Not yet built: placeholder bodies so the program links; the rules arrive with their own change.
#include "combat/torpedo_fire.h"

namespace kv {

void fireTorpedoes(Game& /*g*/) {}

}  // namespace kv
