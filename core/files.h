#pragma once
// File names in the current directory, matched without regard to case on any disk.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

// ASCII upper case, and comparison without regard to ASCII case.
std::string upperCase(std::string_view s);
bool equalNoCase(std::string_view a, std::string_view b);
// True when the name stays inside its directory: not empty, not "." or "..", no path
// separator ('/' or '\\') and no control character.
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

// Told of every file readWholeFile has read in full: a recording keeps the scenario and land
// files a battle reads. Empty: nobody listens.
using FileReadObserver =
    std::function<void(const std::string& path, const std::vector<unsigned char>& bytes)>;
// Installs an observer; returns the one it replaces.
FileReadObserver setFileReadObserver(FileReadObserver observer);

}  // namespace kv
