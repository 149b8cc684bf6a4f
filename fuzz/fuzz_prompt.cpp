// The line inputs of the prompts: any keys typed give a line within its length, or a number.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/console.h"
#include "platform/display.h"
#include "platform/headless/headless_backend.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    kv::Display display;
    kv::HeadlessBackend backend;
    // The first byte picks the prompt; the rest are keys, a byte of 0 followed by one more
    // byte being an extended key (arrows, Home, Del...). Keys after the fourth Enter are left
    // out: each refused answer asks again the same way, and scrolls the whole screen to do it.
    int enters = 0;
    for (size_t k = 1; k < size && enters < 4; ++k) {
        enters += data[k] == 13;
        if (data[k] == 0 && k + 1 < size) {
            backend.pushExt(data[++k]);
        } else {
            backend.pushChar(data[k]);
        }
    }
    backend.pushChar(13);
    kv::Console con(display, backend);
    try {
        if (data[0] & 1) {
            const double v = con.inputNumber("Enter Range: ", false);
            if (std::isnan(v)) std::abort();
        } else {
            const size_t most = 1 + data[0] % 40;
            const std::string line = con.inputLine("Enter Target: ", data[0] & 2, most);
            if (line.size() > most * 4) std::abort();
        }
    } catch (const kv::ScriptExhausted&) {
        // Keys ran out before a valid answer ("Redo from start").
    }
    return 0;
}
