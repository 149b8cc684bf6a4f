#pragma once
// A scenario of the source tree read as korvalis-sim reads it: NAME.toml of a folder compiled,
// with its land file beside it, for the benchmarks that play whole battles.

#include <array>
#include <cstddef>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/land_file.h"
#include "core/scenario_file.h"
#include "core/scenario_text.h"

namespace kvbench {

inline std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The scenario NAME.toml of `folder` with the land file `land` (none when empty), or null when
// either is refused.
inline std::unique_ptr<kv::BattleState> scenario(const std::string& folder,
                                                 const std::string& name,
                                                 const std::string& land) {
    auto s = std::make_unique<kv::BattleState>();
    kv::clearBattleState(*s);
    std::vector<uint8_t> bytes;
    std::vector<kv::ScenarioNote> notes;
    std::string error;
    if (!kv::compileScenarioText(slurp(folder + "/" + name + ".toml"), bytes, notes) ||
        !kv::decodeScenario(bytes, name, *s, error))
        return nullptr;
    if (!land.empty() && !kv::parseLandText(slurp(folder + "/" + land), land, *s, error))
        return nullptr;
    return s;
}

// Keeps the first `perSide` ships of each side of `s`, in their order, and drops the others.
inline void keepFirstShipsOfEachSide(kv::BattleState& s, int perSide) {
    std::array<int, 2> taken{};
    int kept = 0;
    for (int k = 1; k <= s.count(); ++k) {
        const kv::Ship sh = s.ship(k);
        if (taken[static_cast<size_t>(sh.sideIndex())]++ >= perSide) continue;
        s.ship(++kept) = sh;
    }
    s.shipCount = static_cast<float>(kept);
}

}  // namespace kvbench
