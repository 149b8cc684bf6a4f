// The settings file of a scenario: refused with one line, or read and tied to the ships of a
// small scenario (or refused there, with one line).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/scenario_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    kv::ScenarioSettings settings;
    std::string error;
    const auto oneLine = [&] {
        if (error.empty() || error.find('\n') != std::string::npos) std::abort();
    };
    if (!kv::parseScenarioSettings(text, "FUZZ.KVS", settings, error)) {
        oneLine();
        return 0;
    }
    static kv::BattleState s = [] {
        kv::BattleState b;
        kv::clearBattleState(b);
        b.shipCount = 3;
        b.ship(1).name = "HOOD";
        b.ship(2).name = "BISMARCK";
        b.ship(3).name = "5TH BATTLE SQUADRON";
        b.ship(2).side = 1;
        for (int k = 1; k <= 3; ++k) b.ship(k).flotation = 5;
        return b;
    }();
    if (!kv::matchSettingsToScenario(settings, s, "FUZZ.KVS", error)) oneLine();
    return 0;
}
