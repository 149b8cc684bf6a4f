// Not yet built: placeholder bodies so the program links; the rules arrive with their own change.
#include "core/scenario_file.h"

namespace kv {

bool decodeScenario(std::span<const uint8_t> /*bytes*/, const std::string& /*fileLabel*/, BattleState& /*out*/, std::string& /*error*/) { return false; }
std::vector<uint8_t> encodeScenario(const BattleState& /*s*/, std::vector<std::string>* /*warnings*/) { return {}; }
bool loadScenario(BattleState& /*s*/, const std::string& /*name*/, std::string& /*error*/) { return false; }
bool writeFileAtomically(const std::string& /*path*/, std::span<const uint8_t> /*bytes*/, std::string& /*error*/) { return false; }
void saveGame(Game& /*g*/) {}

}  // namespace kv
