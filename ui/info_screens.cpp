// Not yet built: placeholder bodies so the program links; the rules arrive with their own change.
#include "ui/info_screens.h"

namespace kv {

void showForceStatus(Game& /*g*/) {}
void showShipData(Game& /*g*/, int /*ship*/) {}

}  // namespace kv
