// Not yet built: placeholder bodies so the program links; the rules arrive with their own change.
#include "ui/torpedo_data.h"

namespace kv {

void showTorpedoData(Game& /*g*/, char /*kind*/) {}

}  // namespace kv
