#pragma once
// The text form of a recording. Given the seed, the scenario and land files and the keys typed,
// a battle is fully determined; a recording stores exactly that, one entry a line.
//
// The text form ("korvalis-recording 1 2.54" first), each line ending in " #xxxxxxxx", a check
// over the line and the check of the line before it, so that an edited, dropped or moved line is
// found by its number:
//   config N                 the display mode "KV.CFG" held at the start (0: none or invalid)
//   opponent NAME            the computer's opponent, when not the classic one
//   name NAME                a scenario, settings or land file present in the directory at the start
//   file NAME SIZE BASE64    the contents of such a file, the first time the program read it
//   seed N                   the seed of the next battle
//   key C N / key X N        a character key (its code) / an extended key (its scan code)
//   sum B M XXXXXXXXXXXXXXXX the state of battle B at the start of minute M's order phase
//   over B M XXXXXXXXXXXXXXXX the state of battle B when it ended, in minute M
//   end                      the program ended normally
// Every line is written and flushed as it happens, so a recording survives a crash or Ctrl-C up
// to the last key.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/game.h"
#include "platform/backend.h"

namespace kv {

inline constexpr std::string_view RECORDING_MAGIC = "korvalis-recording";
inline constexpr int RECORDING_FORMAT = 1;
inline constexpr size_t MAX_RECORDING_BYTES = size_t{64} << 20;
inline constexpr size_t MAX_RECORDED_FILE_BYTES = size_t{4} << 20;
inline constexpr size_t MAX_RECORDED_FILES = 4096;

// The check that ends a line of the text form: over the previous line's check (0 before the
// first line) and the line's text without its check.
uint32_t recordingLineCheck(uint32_t previous, std::string_view body);

// `v` as `digits` lower-case hexadecimal digits, leading zeros kept.
std::string hexDigits(uint64_t v, int digits);

// The text of a key entry: "key C 13", "key X 72".
std::string recordingKeyText(const Key& k);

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
    Opponent opponent = Opponent::Classic;  // "opponent NAME" (none: the classic one)
    bool complete = false;  // ends with "end": the program ended normally
    bool cutShort = false;  // the last line was cut off in the middle (dropped)
    size_t wholeBytes = 0;  // the length of the whole lines (all but a line cut short)
    uint32_t lastCheck = 0; // the check of the last whole line, which the next line goes on from
};

// Reads the text form. On a fault: false, and one line saying which line and what is wrong
// ("line 57: damaged or edited (its check does not match)").
bool parseRecording(std::string_view text, Recording& out, std::string& error);
// As parseRecording, from a file; the error line starts with the file's name.
bool loadRecording(const std::string& path, Recording& out, std::string& error);

}  // namespace kv
