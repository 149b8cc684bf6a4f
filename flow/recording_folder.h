#pragma once
// Every battle kept: a folder of recordings named by the date and time the game started and the
// scenario of its first battle ("2026-12-13-031500-RIVPLATE.kvr"), the most recent kept and the
// oldest removed.

#include <cstddef>
#include <ctime>
#include <string>

#include "flow/program.h"
#include "flow/recording.h"

namespace kv {

inline constexpr size_t KEPT_RECORDINGS = 50;

// "YYYY-MM-DD-HHMMSS" of local time t.
std::string recordingStamp(std::time_t t);
// Whether `name` is a recording the folder made (and may remove): a stamp, then anything, ".kvr".
bool isFolderRecording(const std::string& name);
// Removes the oldest of the folder's recordings (by the stamp of their names) so that at most
// `keep` are left; other files are never touched. Returns the number removed.
size_t pruneRecordings(const std::string& dir, size_t keep);

// Records the program into a new file of `dir`; the file gains the scenario's name when the
// first battle begins.
class RecordingFolder final : public ProgramObserver {
public:
    explicit RecordingFolder(Recorder& r) : rec_(r) {}
    // Makes the folder when missing, removes the oldest recordings so that with the new one
    // KEPT_RECORDINGS are left, and starts the recorder on the new file. With onlyBattles the
    // recorder holds the recording until the first battle begins, and only then is the file
    // made (and the oldest removed): a run that starts no battle leaves nothing.
    bool start(const std::string& dir, std::time_t now, std::string& error,
               bool onlyBattles = false);
    const std::string& path() const { return path_; }

    uint64_t battleSeed(uint64_t seed) override { return rec_.battleSeed(seed); }
    void cyclePoint(Game& g, CyclePoint p) override;

private:
    Recorder& rec_;
    std::string path_;
    std::string dir_;
    bool named_ = false;
};

}  // namespace kv
