#pragma once
// Writing a recording as the program runs.

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "core/files.h"
#include "flow/play_position.h"
#include "flow/program.h"
#include "flow/recording_text.h"
#include "platform/backend.h"

namespace kv {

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
    // the current directory. False and a reason when the file cannot be written. A new file
    // (`fresh`) must not exist yet: when it does, false with errno EEXIST. The file is locked
    // while the recorder has it (fileInUse tells), and so is a resumed one: a file another game
    // holds is refused.
    bool start(const std::string& path, std::string& error, bool fresh = false);
    // As start, but holds the recording in memory, with no file, until release() names one.
    void startHeld();
    // Creates the file of a held recording (it must not exist yet: errno EEXIST when it does)
    // and writes what it holds; from then on as start.
    bool release(const std::string& path, std::string& error);
    bool held() const { return holding_; }
    // Opens `path`, a recording cut off and read back as `r`, to go on writing it where it
    // stops (a last line cut off in the middle is dropped before the first new line). Nothing is
    // written until setWriting(true): the battle is first brought back to where it stopped.
    // False and a reason when the file cannot be written.
    bool resume(const std::string& path, const Recording& r, std::string& error);
    // While false, the recorder follows the battle without writing (a resumed battle catching up).
    void setWriting(bool on) { writing_ = on; }
    // Each key is also forced to the disk (fdatasync) before the program acts on it, so that not
    // even a power loss takes it.
    void setDurable(bool on) { durable_ = on; }
    void key(const Key& k);
    void finish();
    // The computer's opponent, named by the recordings started from now on.
    void setOpponent(Opponent o) { opponent_ = o; }
    // The state checksum at the last checkpoint.
    uint64_t lastChecksum() const { return lastSum_; }
    size_t keys() const { return keys_; }

    uint64_t battleSeed(uint64_t seed) override;
    void cyclePoint(Game& g, CyclePoint p) override;

private:
    std::FILE* out_ = nullptr;
    uint32_t chain_ = 0;
    std::set<std::string> present_;  // names present at the start (upper case)
    std::set<std::string> kept_;     // names whose contents are in the recording (upper case)
    PlayPosition pos_;
    uint64_t lastSum_ = 0;
    size_t keys_ = 0;
    Opponent opponent_ = Opponent::Classic;
    FileReadObserver previous_;
    bool observing_ = false;
    bool writing_ = true;
    bool holding_ = false;
    std::string heldText_;  // the lines of a held recording
    bool durable_ = false;
    long truncateTo_ = -1;  // where the whole lines end, before the first line of a resumption
    void line(const std::string& body);
    void writeHeader();
    bool open(const std::string& path, int flags, std::string& error);
    void observeFiles();
    void fileRead(const std::string& path, const std::vector<unsigned char>& bytes);
};

}  // namespace kv
