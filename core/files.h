#pragma once
// File names in the current directory, matched without regard to case on any disk.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/text.h"

namespace kv {

// The one rule for a name typed or read from a file that names a file of the current
// directory (a scenario, a save, a land file, a recorded file): true when the name stays inside
// its directory: not empty, not "." or "..", no path separator ('/' or '\\') and no control
// character.
bool isPlainFileName(std::string_view name);

// The name of an existing regular file in `dir` equal to `name` ignoring case (the exact name
// first if it exists), else nothing.
std::optional<std::string> findFileNoCase(const std::string& dir, const std::string& name);
// Base names (without extension, upper case, each once, sorted) of the files in `dir` whose
// extension equals `ext` ignoring case.
std::vector<std::string> listByExtension(const std::string& dir, const std::string& ext);
// Reads a whole file, refusing one larger than maxBytes. False and a reason on failure.
bool readWholeFile(const std::string& path, size_t maxBytes, std::vector<unsigned char>& out,
                   std::string& error);

// Writes bytes to path without ever destroying the old file first: a temporary file in the same
// directory, flushed to the disk, then renamed over the old name. False and a reason on failure.
bool writeFileAtomically(const std::string& path, std::span<const uint8_t> bytes,
                         std::string& error);

// The start of the temporary files writeFileAtomically makes: ".kvtmp-PID-N".
inline constexpr const char* TEMP_PREFIX = ".kvtmp-";

// True when no process has the id `pid` (a process of another user still counts as there).
bool processIsGone(long pid);
// Removes from `dir` the temporary files a save left behind when its process was ended midway
// (".kvtmp-PID-N", and ".NAME.tmpPID-N" of earlier versions), only those whose process is gone.
// Returns how many were removed.
int removeLeftTemporaries(const std::string& dir);

// A file being written for as long as it is open (a recording of a running game) holds an
// exclusive flock on its open file, which ends when the file is closed or its process ends;
// fileInUse is true while some open file holds that lock, so that nobody removes it.
bool fileInUse(const std::string& path);

// Whether a new file can be made in `dir` (tried with a temporary file, removed at once): not
// in a read-only folder, as a game installed for the whole system may be started from.
bool canCreateFilesIn(const std::string& dir);
// The player's own folder for saves: $XDG_DATA_HOME/korvalis, else ~/.local/share/korvalis;
// empty when neither is known.
std::string playerDataDir();

// Test seam: the rename used by writeFileAtomically (std::rename when null). Returns the
// previous one.
using RenameFunction = int (*)(const char* from, const char* to);
RenameFunction setRenameFunction(RenameFunction f);

// Told of every file readWholeFile has read in full: a recording keeps the scenario and land
// files a battle reads. Empty: nobody listens.
using FileReadObserver =
    std::function<void(const std::string& path, const std::vector<unsigned char>& bytes)>;
// Installs an observer; returns the one it replaces.
FileReadObserver setFileReadObserver(FileReadObserver observer);

}  // namespace kv
