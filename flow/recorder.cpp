// The recorder: each entry a line, written and flushed as it happens.
#include "flow/recorder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/config.h"
#include "flow/base64.h"
#include "flow/battle_checksum.h"
#include "flow/recording_text.h"

namespace kv {

namespace fs = std::filesystem;

Recorder::~Recorder() {
    if (observing_) setFileReadObserver(std::move(previous_));
    if (out_) std::fclose(out_);
}

void Recorder::line(const std::string& body) {
    if (!holding_ && (!out_ || !writing_)) return;
    if (!holding_ && truncateTo_ >= 0) {
        // A line cut off by the end of the earlier run goes; the new lines follow the last whole one.
        if (::ftruncate(::fileno(out_), static_cast<off_t>(truncateTo_)) != 0) {
        }
        truncateTo_ = -1;
    }
    chain_ = recordingLineCheck(chain_, body);
    const std::string text = body + " #" + hexDigits(chain_, 8) + "\n";
    if (holding_) {  // kept until release() names the file
        heldText_ += text;
        return;
    }
    // One write a line: a kill between two writes never leaves half a line.
    std::fwrite(text.data(), 1, text.size(), out_);
    std::fflush(out_);
}

bool Recorder::open(const std::string& path, int flags, std::string& error) {
    // Only a regular file is written: a pipe with no reader would wait for ever, and a device
    // is not a recording.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        error = path + ": not a regular file";
        return false;
    }
    const int fd = ::open(path.c_str(), (flags & ~O_TRUNC) | O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY,
                          0666);
    if (fd < 0) {
        const int err = errno;
        error = path + ": cannot be written (" + std::strerror(err) + ")";
        errno = err;
        return false;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = path + ": not a regular file";
        return false;
    }
    // Held while the game writes, so that no other game resumes, prunes or writes over a battle in
    // play (fileInUse tells).
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        error = path + ": in use by a game still running";
        return false;
    }
    if ((flags & O_TRUNC) != 0 && ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        error = path + ": cannot be written (" + std::strerror(errno) + ")";
        return false;
    }
    (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    out_ = ::fdopen(fd, (flags & O_APPEND) != 0 ? "ab" : "wb");
    if (!out_) {
        ::close(fd);
        error = path + ": cannot be written (" + std::strerror(errno) + ")";
        return false;
    }
    return true;
}

void Recorder::observeFiles() {
    previous_ = setFileReadObserver(
        [this](const std::string& p, const std::vector<unsigned char>& bytes) { fileRead(p, bytes); });
    observing_ = true;
}

bool Recorder::resume(const std::string& path, const Recording& r, std::string& error) {
    if (!open(path, O_APPEND, error)) return false;
    chain_ = r.lastCheck;
    if (r.cutShort) truncateTo_ = static_cast<long>(r.wholeBytes);
    for (const RecordedFile& f : r.files) {
        present_.insert(upperCase(f.name));
        if (f.hasContents) kept_.insert(upperCase(f.name));
    }
    keys_ = r.keys.size();
    writing_ = false;
    observeFiles();
    return true;
}

bool Recorder::start(const std::string& path, std::string& error, bool fresh) {
    if (!open(path, O_CREAT | (fresh ? O_EXCL : O_TRUNC), error)) return false;
    writeHeader();
    return true;
}

void Recorder::startHeld() {
    holding_ = true;
    heldText_.clear();
    writeHeader();
}

bool Recorder::release(const std::string& path, std::string& error) {
    if (!holding_) return out_ != nullptr;
    if (!open(path, O_CREAT | O_EXCL, error)) return false;
    holding_ = false;
    std::fwrite(heldText_.data(), 1, heldText_.size(), out_);
    std::fflush(out_);
    if (durable_ && ::fdatasync(::fileno(out_)) != 0) {
    }
    heldText_.clear();
    heldText_.shrink_to_fit();
    return true;
}

void Recorder::writeHeader() {
    line(std::string(RECORDING_MAGIC) + " " + std::to_string(RECORDING_FORMAT) + " " + KV_VERSION);
    line("config " + std::to_string(readConfig()));
    if (opponent_ != Opponent::Classic) line("opponent " + std::string(opponentName(opponent_)));
    // Every scenario, settings and land file of the directory is named, so that the replay's
    // directory lists the same files; their contents follow when the program reads them.
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(".", ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code ec2;
        if (!it->is_regular_file(ec2)) continue;
        const std::string name = it->path().filename().string();
        const std::string upper = upperCase(name);
        if (!isPlainFileName(name) || name.find(' ') != std::string::npos) continue;
        if (!upper.ends_with(".KV") && !upper.ends_with(".LND") && !upper.ends_with(".KVS"))
            continue;
        if (present_.size() >= MAX_RECORDED_FILES || !present_.insert(upper).second) continue;
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) line("name " + n);
    observeFiles();
}

void Recorder::fileRead(const std::string& path, const std::vector<unsigned char>& bytes) {
    const fs::path p(path);
    const fs::path parent = p.parent_path();
    if (!parent.empty() && parent != ".") return;
    const std::string name = p.filename().string();
    const std::string upper = upperCase(name);
    // A file made during the recording (a save) is made again by the replay; a file already
    // kept holds what the replay starts from.
    if (!present_.count(upper) || !kept_.insert(upper).second) return;
    if (bytes.size() > MAX_RECORDED_FILE_BYTES) return;
    line("file " + name + " " + std::to_string(bytes.size()) + " " +
         (bytes.empty() ? std::string("-") : base64Encode(bytes)));
}

void Recorder::key(const Key& k) {
    ++keys_;
    line(recordingKeyText(k));
    if (durable_ && out_ && writing_ && ::fdatasync(::fileno(out_)) != 0) {
    }
}

void Recorder::finish() {
    line("end");
    if (observing_) setFileReadObserver(std::move(previous_));
    observing_ = false;
}

uint64_t Recorder::battleSeed(uint64_t seed) {
    pos_.newBattle();
    line("seed " + std::to_string(seed));
    return seed;
}

void Recorder::cyclePoint(Game& g, CyclePoint p) {
    pos_.reached(g.s, p);
    if (!writing_) return;
    if (p == CyclePoint::OrderPhase) {
        lastSum_ = battleChecksum(g.s, &g.rnd);
        line("sum " + std::to_string(pos_.battle()) + " " + std::to_string(pos_.minute()) + " " +
             hexDigits(lastSum_, 16));
    } else if (p == CyclePoint::BattleOver) {
        lastSum_ = battleChecksum(g.s, &g.rnd);
        line("over " + std::to_string(pos_.battle()) + " " + std::to_string(pos_.minute()) + " " +
             hexDigits(lastSum_, 16));
    }
}

}  // namespace kv
