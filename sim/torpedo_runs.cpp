// Not yet built: placeholder bodies so the program links; the rules arrive with their own change.
#include "sim/torpedo_runs.h"

namespace kv {

void runTorpedoPhase(Game& /*g*/) {}

}  // namespace kv
