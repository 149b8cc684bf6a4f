#pragma once
// Resuming a battle that was cut off (a kill, a closed terminal or window, a lost connection):
// its recording is played headless at full speed up to its last key, checked minute by minute as
// a replay is, then the screen is handed to the player, who goes on typing; the battle goes on
// being recorded into the same file.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "flow/program.h"
#include "flow/recorder.h"
#include "flow/recording_text.h"
#include "flow/replay_directory.h"
#include "flow/replayer.h"
#include "platform/backend.h"
#include "platform/console.h"

namespace kv {

// A recording cut off, with what the player is told of it.
struct CutOffBattle {
    std::string path;
    Recording rec;
    std::string scenario;  // empty when the recording does not say
    int battle = 1;        // the battle and minute reached
    int minute = 0;
};

// Reads `path` for resuming. False and one line naming the file and the fault when it cannot be
// read, is damaged, or ended normally.
bool readCutOff(const std::string& path, CutOffBattle& out, std::string& error);

// The most recent recording of the recording folder `dir` that was cut off after a key. False
// and one line when there is none or it cannot be read.
bool latestCutOff(const std::string& dir, CutOffBattle& out, std::string& error);

// The newest recording of `dir` when it was cut off after a key; nothing when the newest ended
// normally, holds no key, cannot be read, or the folder has no recording.
std::optional<CutOffBattle> newestCutOff(const std::string& dir);

// Asks before the title screen whether to continue `b`: true for "Y", false for "N".
bool offerResume(Console& con, const CutOffBattle& b);

// Brings a battle back: give backend() to the program's Console and the Resumption to
// ProgramOptions::observer, then run the program. The keys the live backend returns must reach
// the recorder (a KeyRecordingBackend). A recording that no longer replays stops the program with
// ReplayStop; refusal() words it.
class Resumption final : public ProgramObserver {
public:
    Resumption(const CutOffBattle& b, Recorder& recorder);
    ~Resumption() override;
    Resumption(const Resumption&) = delete;
    Resumption& operator=(const Resumption&) = delete;

    // Enters a directory of the recording's files for the catching up and opens the recording to
    // go on writing it. False and a reason on a fault.
    bool start(std::string& error);
    // The recorded keys while they last (nothing shown, pauses take no time), then `live`.
    Backend& backend(Backend& live);
    // Call when the program has ended, before the recorder's finish(): a battle cut off after
    // its last key ends during the catching up, and its recording is finished all the same.
    void programEnded();
    // Whether the battle has come back to where it stopped and the player has it.
    bool caughtUp() const { return live_ != nullptr && handedOver_; }
    // "FILE: replay no longer matches the recording at minute 12 (...)"
    std::string refusal(const ReplayStop& e) const;

    uint64_t battleSeed(uint64_t seed) override;
    void cyclePoint(Game& g, CyclePoint p) override;

private:
    class CatchUp;
    const CutOffBattle& battle_;
    Recorder& recorder_;
    Replayer replayer_;
    std::unique_ptr<ReplayDirectory> dir_;
    std::unique_ptr<CatchUp> backend_;
    Backend* live_ = nullptr;
    bool handedOver_ = false;
    // The recorded battle is used up: the player's backend shows the screen and takes the keys,
    // the recorder writes, the program runs in the player's directory again.
    void handOver();
    friend class CatchUp;
};

}  // namespace kv
