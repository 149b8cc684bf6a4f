// A fresh temporary directory for each replay; those left by replays killed by a signal are
// cleared.
#include "flow/replay_directory.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/files.h"

namespace kv {

namespace fs = std::filesystem;

// Does nothing unless enter made the directory. The old directory is restored before the removal,
// so the process is not left inside a deleted directory. Errors go into `ec`, so the destructor
// never throws. If enter failed after mkdtemp, the directory is still removed.
ReplayDirectory::~ReplayDirectory() {
    if (dir_.empty()) return;
    std::error_code ec;
    if (!oldDir_.empty()) fs::current_path(oldDir_, ec);
    fs::remove_all(dir_, ec);
}

namespace {

constexpr std::string_view kReplayPrefix = "korvalis-replay-";

// Folders of replays whose process was ended by a signal ("korvalis-replay-PID-XXXXXX"): only
// this user's, only those whose process is gone.
void removeLeftReplayDirectories(const fs::path& base) {
    std::error_code ec;
    fs::directory_iterator it(base, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(kReplayPrefix)) continue;
        const std::string_view rest = std::string_view(name).substr(kReplayPrefix.size());
        const size_t dash = rest.find('-');
        // `rest` must be "PID-XXXXXX": a non-empty number before the dash and exactly six
        // characters after it, seven with the dash. Example: "4242-a1B2c3" has its dash at 4 and
        // size 11, and 11 - 4 = 7.
        if (dash == 0 || dash == std::string_view::npos || rest.size() - dash != 7) continue;
        long pid = 0;
        bool digits = true;
        for (char c : rest.substr(0, dash)) {
            digits = digits && c >= '0' && c <= '9';
            // The cap of 1<<27 (134217728) keeps a long run of digits from overflowing. A
            // non-digit still feeds the sum, but `digits` then rejects the name.
            pid = std::min(pid * 10 + (c - '0'), 1L << 27);  // a long of 32 bits holds it
        }
        struct stat st {};
        // lstat does not follow a symbolic link, so a link with a replay's name is skipped. Only a
        // real directory owned by this user, whose process is gone, is removed.
        if (!digits || ::lstat(it->path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
            st.st_uid != ::getuid() || !processIsGone(pid))
            continue;
        std::error_code ec2;
        fs::remove_all(it->path(), ec2);
    }
}

}  // namespace

bool ReplayDirectory::enter(const Recording& r, std::string& error) {
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    // If the temporary directory cannot be found, /tmp serves both for the sweep and for the new
    // directory.
    removeLeftReplayDirectories(ec ? fs::path("/tmp") : base);
    // The pid in the name is what a later sweep checks. mkdtemp replaces "XXXXXX" in place through
    // pattern.data(), so `pattern` becomes the real path.
    std::string pattern = ((ec ? fs::path("/tmp") : base) /
                           (std::string(kReplayPrefix) + std::to_string(::getpid()) + "-XXXXXX"))
                              .string();
    if (mkdtemp(pattern.data()) == nullptr) {
        error = "cannot make a directory for the replay (" + std::string(std::strerror(errno)) + ")";
        return false;
    }
    // dir_ is set right after creation, so the destructor removes the directory even if a later
    // step fails.
    dir_ = pattern;
    auto write = [&](const std::string& name, const std::vector<unsigned char>& bytes) {
        std::ofstream out(fs::path(dir_) / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (out) return true;
        error = "cannot write " + name + " for the replay";
        return false;
    };
    for (const RecordedFile& f : r.files)
        if (!write(f.name, f.bytes)) return false;
    // Only modes 1 to 4 are written out; 0 or any other value leaves no KV.CFG in the directory.
    if (r.configMode >= 1 && r.configMode <= 4) {
        const std::string text = std::to_string(r.configMode) + "\n";
        if (!write("KV.CFG", std::vector<unsigned char>(text.begin(), text.end()))) return false;
    }
    // The old directory is remembered before leaving it; if it cannot be read, the destructor only
    // removes the directory.
    oldDir_ = fs::current_path(ec).string();
    if (ec) oldDir_.clear();
    // The current directory changes last, after every file is written.
    fs::current_path(dir_, ec);
    if (ec) {
        error = "cannot enter the replay's directory (" + ec.message() + ")";
        return false;
    }
    return true;
}

}  // namespace kv
