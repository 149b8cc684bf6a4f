// Not yet built: placeholder bodies so the program links; the rules arrive with their own change.
#include "ui/map.h"

namespace kv {

void drawTacticalMap(Game& /*g*/) {}
void enterMapScale(Game& /*g*/) {}

}  // namespace kv
