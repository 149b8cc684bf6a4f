// The text form of a scenario: refused with notes, or compiled to a file that loads.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/scenario_file.h"
#include "core/scenario_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<uint8_t> bytes;
    std::vector<kv::ScenarioNote> notes;
    kv::ScenarioLines lines;
    if (!kv::compileScenarioText(text, bytes, notes, &lines)) {
        if (notes.empty()) std::abort();
        return 0;
    }
    auto s = std::make_unique<kv::BattleState>();
    std::string error;
    if (!kv::decodeScenario(bytes, "FUZZ.KV", *s, error)) std::abort();
    return 0;
}
