// Not yet built: placeholder bodies so the program links; the rules arrive with their own change.
#include "core/config.h"

namespace kv {

int readConfig() { return 0; }
bool writeConfig(int /*mode*/) { return false; }
void graphicsSelection(Game& /*g*/) {}

}  // namespace kv
