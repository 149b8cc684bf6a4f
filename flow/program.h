#pragma once
// The whole program: start-up, battles, the final report and the choice of another battle.

#include <cstdint>
#include <optional>

#include "platform/console.h"

namespace kv {

struct ProgramOptions {
    std::optional<uint64_t> seed;  // --seed; otherwise the time of day
    bool fast = false;             // --fast: pauses and tones take no time
};

// Runs Korvalis on the console until the player ends it; returns the exit status.
int runProgram(Console& con, const ProgramOptions& opts);

}  // namespace kv
