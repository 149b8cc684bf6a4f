// Not yet built: placeholder bodies so the program links; the rules arrive with their own change.
#include "core/land_file.h"

namespace kv {

bool parseLandText(std::string_view /*text*/, const std::string& /*label*/, BattleState& /*out*/, std::string& /*error*/) { return false; }
void loadLandFile(BattleState& /*s*/, const std::string& /*name*/, std::string& /*message*/) {}

}  // namespace kv
