#pragma once
// Feeding a recording back to the program and comparing its state at every checkpoint.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "flow/play_position.h"
#include "flow/program.h"
#include "flow/recorder.h"
#include "flow/recording_text.h"
#include "platform/backend.h"

namespace kv {

// Why a replay stopped before the program ended normally.
struct ReplayStop : std::runtime_error {
    enum class Reason { RecordingEnds, Mismatch };
    Reason reason;
    ReplayStop(Reason r, const std::string& what) : std::runtime_error(what), reason(r) {}
};

// Feeds a recording back: keys through nextKey() (for a KeyReplayBackend), seeds through
// battleSeed, and compares the state at every checkpoint. Throws ReplayStop when the keys run
// out or a checkpoint differs. `rerecord` (optional) hears of everything, to write the same
// battle anew (with checkSums false: the state as the program now makes it).
class Replayer final : public ProgramObserver {
public:
    explicit Replayer(const Recording& r, bool checkSums = true, Recorder* rerecord = nullptr)
        : rec_(r), checkSums_(checkSums), rerecord_(rerecord) {}

    Key nextKey();
    // After the program ended: throws when the recording holds more than was used.
    void programEnded();
    size_t keysUsed() const { return nextKey_; }
    size_t keysLeft() const { return rec_.keys.size() - nextKey_; }
    size_t checkpointsLeft() const { return rec_.checkpoints.size() - nextCheckpoint_; }
    uint64_t lastChecksum() const { return lastSum_; }
    const PlayPosition& position() const { return pos_; }
    // "at key 214, in the minute 12 order phase"
    std::string where() const;
    // Why a whole recording no longer matches: made by another version, the rules changed; made
    // by this one, it was edited (or the program built otherwise).
    std::string cause() const;

    uint64_t battleSeed(uint64_t seed) override;
    void cyclePoint(Game& g, CyclePoint p) override;

private:
    const Recording& rec_;
    bool checkSums_;
    Recorder* rerecord_;
    size_t nextKey_ = 0;
    size_t nextCheckpoint_ = 0;
    PlayPosition pos_;
    uint64_t lastSum_ = 0;
    void check(const Checkpoint& got);
};


}  // namespace kv
