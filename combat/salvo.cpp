// Not yet built: placeholder bodies so the program links; the rules arrive with their own change.
#include "combat/salvo.h"

namespace kv {

void resolveSalvo(Game& /*g*/) {}

}  // namespace kv
