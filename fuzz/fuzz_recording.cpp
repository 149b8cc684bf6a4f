// Recordings: refused with one line, or read with every named file a plain name.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/files.h"
#include "flow/program.h"
#include "flow/recording.h"

// The recording parser does not play: the program a replay would run is not part of this build.
int kv::runProgram(Console&, const ProgramOptions&) { std::abort(); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kv::Recording r;
    std::string error;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!kv::parseRecording(text, r, error)) {
        if (error.empty() || error.find('\n') != std::string::npos) std::abort();
        return 0;
    }
    for (const auto& f : r.files)
        if (!kv::isPlainFileName(f.name)) std::abort();
    return 0;
}
