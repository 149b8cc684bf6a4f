#pragma once
// A whole replay: a recording played through the program, checked minute by minute.

#include <cstddef>
#include <cstdint>
#include <string>

#include "flow/program.h"
#include "flow/recording_text.h"
#include "platform/backend.h"
#include "platform/display.h"

namespace kv {


struct ReplayOptions {
    bool fast = true;            // pauses and tones take no time
    int keyDelayMs = 0;          // time before each recorded key is typed
    bool checkSums = true;
    std::string rerecordTo;      // write the replayed battle to this recording (regold)
    ProgramObserver* watcher = nullptr;  // also hears the seeds and points (after the check)
};

struct ReplayOutcome {
    enum class End { Finished, RecordingEnds, Mismatch, Interrupted, Failed, Refused };
    End end = End::Finished;
    std::string message;         // one line; for Finished "replay complete (N keys)"
    size_t keysUsed = 0;
    uint64_t finalChecksum = 0;  // the state at the last checkpoint reached
};

// Plays a recording through the whole program on `display`, with the recorded keys fed through
// a KeyReplayBackend over `screen`, in a ReplayDirectory. Never throws for a fault of the
// recording: the outcome says what happened and where.
ReplayOutcome replayRecording(const Recording& r, Display& display, Backend& screen,
                              const ReplayOptions& opts);


}  // namespace kv
