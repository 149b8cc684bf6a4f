// "KV.CFG": any text gives a display mode of 1 to 4, or 0.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int mode = kv::configModeFromText(std::string_view(reinterpret_cast<const char*>(data), size));
    if (mode < 0 || mode > 4) std::abort();
    return 0;
}
