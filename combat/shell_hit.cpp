// Not yet built: placeholder bodies so the program links; the rules arrive with their own change.
#include "combat/shell_hit.h"

namespace kv {

void resolveShellHit(Game& /*g*/) {}
int penetrationTest(Game& /*g*/, float /*armour*/) { return 0; }
void floodShip(Game& /*g*/) {}
void applyHullDamage(Game& /*g*/) {}

}  // namespace kv
