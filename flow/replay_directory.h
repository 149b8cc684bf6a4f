#pragma once
// The replay's own directory: the recorded files written out, your files never touched.

#include <string>

#include "flow/recording_text.h"

namespace kv {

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

}  // namespace kv
