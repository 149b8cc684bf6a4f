#pragma once
// Recorded battles. Given the seed, the scenario and land files and the keys typed, a battle is
// fully determined; a recording stores exactly that, one entry a line, and a replay plays it back
// in a fresh temporary directory.
//
// The text form ("korvalis-recording 1 2.54" first), each line ending in " #xxxxxxxx", a check
// over the line and the check of the line before it, so that an edited, dropped or moved line is
// found by its number:
//   config N                 the display mode "KV.CFG" held at the start (0: none or invalid)
//   name NAME                a scenario or land file present in the directory at the start
//   file NAME SIZE BASE64    the contents of such a file, the first time the program read it
//   seed N                   the seed of the next battle
//   key C N / key X N        a character key (its code) / an extended key (its scan code)
//   sum B M XXXXXXXXXXXXXXXX the state of battle B at the start of minute M's order phase
//   over B M XXXXXXXXXXXXXXXX the state of battle B when it ended, in minute M
//   end                      the program ended normally
// Every line is written and flushed as it happens, so a recording survives a crash or Ctrl-C up
// to the last key.

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/files.h"
#include "flow/program.h"
#include "platform/backend.h"

namespace kv {

inline constexpr int RECORDING_FORMAT = 1;
inline constexpr size_t MAX_RECORDING_BYTES = size_t{64} << 20;
inline constexpr size_t MAX_RECORDED_FILE_BYTES = size_t{4} << 20;
inline constexpr size_t MAX_RECORDED_FILES = 4096;

// ---- checks ----

// FNV-1a, 64 bits, over the stored and run-time fields of the battle in a fixed order (values,
// never raw struct bytes), and the generator's state and number of draws when `rnd` is a Random.
uint64_t battleChecksum(const BattleState& s, const RandomSource* rnd);

// The check that ends a line of the text form: over the previous line's check (0 before the
// first line) and the line's text without its check.
uint32_t recordingLineCheck(uint32_t previous, std::string_view body);

std::string base64Encode(const std::vector<unsigned char>& bytes);
// False on a character outside the alphabet or a wrong length.
bool base64Decode(std::string_view text, std::vector<unsigned char>& out);

// ---- the recording read back ----

struct RecordedFile {
    std::string name;
    bool hasContents = false;  // false: only present, never read (an empty file stands in)
    std::vector<unsigned char> bytes;
};

// A seed, a minute's state or a battle's final state, in the order the program reached them.
struct Checkpoint {
    enum class Kind { Seed, Minute, Over };
    Kind kind = Kind::Seed;
    int battle = 0;
    int minute = 0;
    uint64_t value = 0;
};

struct Recording {
    std::string programVersion;
    int configMode = 0;
    std::vector<RecordedFile> files;
    std::vector<Key> keys;
    std::vector<Checkpoint> checkpoints;
    bool complete = false;  // ends with "end": the program ended normally
    bool cutShort = false;  // the last line was cut off in the middle (dropped)
};

// Reads the text form. On a fault: false, and one line saying which line and what is wrong
// ("line 57: damaged or edited (its check does not match)").
bool parseRecording(std::string_view text, Recording& out, std::string& error);
// As parseRecording, from a file; the error line starts with the file's name.
bool loadRecording(const std::string& path, Recording& out, std::string& error);

// ---- where a battle stands ----

// Kept up to date from the cycle's points: "title and setup", "minute 12 order phase", "minute
// 12 resolution", "final report"; with "battle 2, " in front from the second battle on.
class PlayPosition {
public:
    void newBattle();
    void reached(const BattleState& s, CyclePoint p);
    int battle() const { return battle_; }
    int minute() const { return minute_; }
    std::string label() const;

private:
    int battle_ = 0;
    int minute_ = 0;
    CyclePoint point_ = CyclePoint::Setup;
};

// ---- recording ----

// Writes a recording as the program runs: create with start(), then attach key() to a
// KeyRecordingBackend and the recorder to ProgramOptions::observer; finish() when the program
// ends normally. While it lives it hears of every file read (core/files).
class Recorder final : public ProgramObserver {
public:
    Recorder() = default;
    ~Recorder() override;
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Creates the file and writes the header, "KV.CFG"'s mode and the scenario and land files of
    // the current directory. False and a reason when the file cannot be written.
    bool start(const std::string& path, std::string& error);
    // As start, but holds the recording in memory, with no file, until release() names one.
    void startHeld();
    // Creates the file of a held recording and writes what it holds; from then on as start.
    bool release(const std::string& path, std::string& error);
    bool held() const { return holding_; }
    void key(const Key& k);
    void finish();
    // The state checksum at the last checkpoint.
    uint64_t lastChecksum() const { return lastSum_; }
    size_t keys() const { return keys_; }

    uint64_t battleSeed(uint64_t seed) override;
    void cyclePoint(Game& g, CyclePoint p) override;

private:
    std::FILE* out_ = nullptr;
    bool holding_ = false;
    std::string heldText_;  // the lines of a held recording
    uint32_t chain_ = 0;
    std::set<std::string> present_;  // names present at the start (upper case)
    std::set<std::string> kept_;     // names whose contents are in the recording (upper case)
    PlayPosition pos_;
    uint64_t lastSum_ = 0;
    size_t keys_ = 0;
    FileReadObserver previous_;
    bool observing_ = false;
    void line(const std::string& body);
    bool openFile(const std::string& path, std::string& error);
    void writeHeader();
    void fileRead(const std::string& path, const std::vector<unsigned char>& bytes);
};

// ---- replay ----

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
    uint64_t lastChecksum() const { return lastSum_; }
    const PlayPosition& position() const { return pos_; }
    // "at key 214, in the minute 12 order phase"
    std::string where() const;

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

// A fresh temporary directory holding the recording's files (and "KV.CFG"), made the current
// directory for its lifetime; the old current directory comes back and the directory and all
// that the replay saved in it are removed at the end.
class ReplayDirectory {
public:
    ReplayDirectory() = default;
    ~ReplayDirectory();
    ReplayDirectory(const ReplayDirectory&) = delete;
    ReplayDirectory& operator=(const ReplayDirectory&) = delete;
    bool enter(const Recording& r, std::string& error);
    const std::string& path() const { return dir_; }

private:
    std::string dir_, oldDir_;
};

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
