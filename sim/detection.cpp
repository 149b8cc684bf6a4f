// Not yet built: placeholder bodies so the program links; the rules arrive with their own change.
#include "sim/detection.h"

namespace kv {

void detectContacts(Game& /*g*/) {}
bool sightLineCrosses(float /*x1*/, float /*y1*/, float /*x2*/, float /*y2*/, float /*x3*/, float /*y3*/, float /*x4*/, float /*y4*/) { return false; }

}  // namespace kv
