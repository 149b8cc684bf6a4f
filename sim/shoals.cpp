// Not yet built: placeholder bodies so the program links; the rules arrive with their own change.
#include "sim/shoals.h"

namespace kv {

void shoalTest(Game& /*g*/, int /*ship*/) {}

}  // namespace kv
