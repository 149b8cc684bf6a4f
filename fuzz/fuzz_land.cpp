// Land files: refused with one line naming the file and line, or loaded within the tables.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "core/land_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto s = std::make_unique<kv::BattleState>();
    std::string error, redirect;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!kv::parseLandText(text, "FUZZ.LND", *s, error, &redirect)) {
        if (error.rfind("FUZZ.LND: ", 0) != 0 || error.find('\n') != std::string::npos) std::abort();
        return 0;
    }
    if (s->coastPointCount < 0 || s->coastPointCount > kv::MAX_COAST_POINTS) std::abort();
    if (s->shoalCount < 0 || s->shoalCount > kv::MAX_SHOALS) std::abort();
    return 0;
}
