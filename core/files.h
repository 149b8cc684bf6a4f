#pragma once
// File names in the current directory, matched without regard to case on any disk.

#include <optional>
#include <string>
#include <vector>

namespace kv {

// The name of an existing regular file in `dir` equal to `name` ignoring case (the exact name
// first if it exists), else nothing.
std::optional<std::string> findFileNoCase(const std::string& dir, const std::string& name);
// Base names (without extension, upper case, each once, sorted) of the files in `dir` whose
// extension equals `ext` ignoring case.
std::vector<std::string> listByExtension(const std::string& dir, const std::string& ext);
// Reads a whole file, refusing one larger than maxBytes. False and a reason on failure.
bool readWholeFile(const std::string& path, size_t maxBytes, std::vector<unsigned char>& out,
                   std::string& error);

}  // namespace kv
