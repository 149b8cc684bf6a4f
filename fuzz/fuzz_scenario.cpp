// Scenario files: refused with one line naming the file, or loaded within the tables; what loads
// saves again and loads back.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/scenario_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto s = std::make_unique<kv::BattleState>();
    std::string error;
    if (!kv::decodeScenario(std::span(data, size), "FUZZ.KV", *s, error)) {
        if (error.rfind("FUZZ.KV: ", 0) != 0 || error.find('\n') != std::string::npos) std::abort();
        return 0;
    }
    if (s->count() < 1 || s->count() > kv::MAX_SHIPS) std::abort();
    const std::vector<uint8_t> again = kv::encodeScenario(*s, nullptr);
    auto t = std::make_unique<kv::BattleState>();
    if (!kv::decodeScenario(again, "AGAIN.KV", *t, error)) std::abort();
    return 0;
}
