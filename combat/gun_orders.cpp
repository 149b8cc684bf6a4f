// Not yet built: placeholder bodies so the program links; the rules arrive with their own change.
#include "combat/gun_orders.h"

namespace kv {

int checkGroupReady(const BattleState& /*s*/, int /*ship*/, int /*position*/) { return 0; }
int checkTarget(BattleState& /*s*/, int /*ship*/, int /*target*/, int /*position*/) { return 0; }
void gunOrder(Game& /*g*/) {}
void fireAssignedGroups(Game& /*g*/) {}
void fireSalvo(Game& /*g*/) {}
float targetAspectOf(const BattleState& /*s*/, int /*firer*/, int /*target*/) { return 0; }
float salvoHitChance(const BattleState& /*s*/, int /*firer*/, int /*target*/, float /*range*/) { return 0; }

}  // namespace kv
