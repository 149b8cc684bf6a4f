// File names matched without regard to case, whole-file reads with a size bound, and writes
// that replace a file only once the new one is safely on disk.
#include "core/files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <set>
#include <system_error>
#include <utility>

namespace kv {

namespace fs = std::filesystem;

namespace {

FileReadObserver& fileReadObserver() {
    static FileReadObserver observer;
    return observer;
}

bool isRegularFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

}  // namespace

bool isPlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || u < 32 || u == 127) return false;
    }
    return true;
}

std::optional<std::string> findFileNoCase(const std::string& dir, const std::string& name) {
    if (!isPlainFileName(name)) return std::nullopt;
    const fs::path base = dir.empty() ? fs::path(".") : fs::path(dir);
    if (isRegularFile(base / name)) return name;
    // The directory's entries in a fixed order, so that two names differing only in case
    // always resolve to the same one.
    std::error_code ec;
    fs::directory_iterator it(base, ec);
    if (ec) return std::nullopt;
    std::optional<std::string> best;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const std::string entry = it->path().filename().string();
        if (!equalNoCase(entry, name) || !isRegularFile(it->path())) continue;
        if (!best || entry < *best) best = entry;
    }
    return best;
}

std::vector<std::string> listByExtension(const std::string& dir, const std::string& ext) {
    std::string want = ext;
    if (!want.empty() && want.front() == '.') want.erase(0, 1);
    std::set<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(dir.empty() ? fs::path(".") : fs::path(dir), ec);
    if (ec) return {};
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        if (!isRegularFile(it->path())) continue;
        const std::string entry = it->path().filename().string();
        const size_t dot = entry.rfind('.');
        if (dot == std::string::npos || dot == 0) continue;
        if (!equalNoCase(std::string_view(entry).substr(dot + 1), want)) continue;
        names.insert(upperCase(std::string_view(entry).substr(0, dot)));
    }
    return {names.begin(), names.end()};
}

bool readWholeFile(const std::string& path, size_t maxBytes, std::vector<unsigned char>& out,
                   std::string& error) {
    out.clear();
    std::error_code ec;
    const auto status = fs::status(path, ec);
    if (ec || !fs::exists(status)) {
        error = "no such file";
        return false;
    }
    // A pipe, a device or a folder is refused before it is opened (opening some of them waits
    // for a writer or has effects of its own); the check is made again on what was opened.
    if (!fs::is_regular_file(status)) {
        error = "not a regular file";
        return false;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = std::string("cannot be opened (") + std::strerror(errno) + ")";
        return false;
    }
    auto fail = [&](const std::string& why) {
        ::close(fd);
        out.clear();
        error = why;
        return false;
    };
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return fail("not a regular file");
    const std::string tooLarge =
        "file is too large (more than " + std::to_string(maxBytes) + " bytes)";
    if (static_cast<uint64_t>(st.st_size) > maxBytes) return fail(tooLarge);
    // Read in pieces until the end: the file may have changed size since it was measured.
    unsigned char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR) continue;
            return fail(std::string("read error (") + std::strerror(errno) + ")");
        }
        if (got == 0) break;
        if (out.size() + static_cast<size_t>(got) > maxBytes) return fail(tooLarge);
        out.insert(out.end(), chunk, chunk + got);
    }
    ::close(fd);
    if (fileReadObserver()) fileReadObserver()(path, out);
    return true;
}

FileReadObserver setFileReadObserver(FileReadObserver observer) {
    FileReadObserver old = std::move(fileReadObserver());
    fileReadObserver() = std::move(observer);
    return old;
}

// ---------------------------------------------------------------- safe writes

namespace {

RenameFunction renameFunction = nullptr;

std::string systemError(int err) { return std::strerror(err); }

bool writeAll(int fd, std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

RenameFunction setRenameFunction(RenameFunction f) {
    const RenameFunction old = renameFunction;
    renameFunction = f;
    return old;
}

bool writeFileAtomically(const std::string& path, std::span<const uint8_t> bytes,
                         std::string& error) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    static std::atomic<unsigned> serial{0};

    // Only a regular file is ever replaced: a pipe or a device of that name stays as it is.
    struct stat existing {};
    const bool existed = ::stat(path.c_str(), &existing) == 0;
    if (existed && !S_ISREG(existing.st_mode)) {
        error = "not a regular file";
        return false;
    }
    // A new temporary file beside the target (created with the usual permissions). Its name is
    // short whatever the target's, so that any name the disk allows can be saved.
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = (dir / (std::string(TEMP_PREFIX) + std::to_string(::getpid()) + "-" +
                       std::to_string(serial++)))
                   .string();
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        error = "cannot create a file here (" + systemError(errno) + ")";
        return false;
    }
    // A replaced file keeps its permissions.
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        (void)::fchmod(fd, old.st_mode & 07777);
    auto abandon = [&](const std::string& what, int err) {
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        error = what + " (" + systemError(err) + ")";
        return false;
    };
    if (!writeAll(fd, bytes)) return abandon("cannot write", errno);
    if (::fsync(fd) != 0) return abandon("cannot write", errno);
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0) return abandon("cannot write", errno);
    errno = 0;
    const int renamed = renameFunction ? renameFunction(temp.c_str(), path.c_str())
                                       : std::rename(temp.c_str(), path.c_str());
    if (renamed != 0) return abandon((existed ? "cannot replace " : "cannot create ") +
                                         target.filename().string(),
                                     errno != 0 ? errno : EIO);
    // Make the rename itself durable; a failure here leaves a complete file in either case.
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        (void)::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

namespace {

// The process id in a left-behind temporary name: ".kvtmp-PID-N", or ".NAME.tmpPID-N" as
// earlier versions named them. 0 when the name is neither.
long temporaryOwner(const std::string& name) {
    auto digitsThenDashNumber = [](std::string_view rest) -> long {
        const size_t dash = rest.find('-');
        if (dash == 0 || dash == std::string_view::npos || dash + 1 == rest.size()) return 0;
        long pid = 0;
        for (size_t k = 0; k < rest.size(); ++k) {
            if (k == dash) continue;
            if (rest[k] < '0' || rest[k] > '9') return 0;
            // Past any process id, capped so that a long of 32 bits cannot overflow.
            if (k < dash) pid = std::min(pid * 10 + (rest[k] - '0'), 1L << 27);
        }
        return pid;
    };
    if (name.starts_with(TEMP_PREFIX))
        return digitsThenDashNumber(std::string_view(name).substr(std::strlen(TEMP_PREFIX)));
    if (name.size() < 2 || name[0] != '.') return 0;
    const size_t mark = name.rfind(".tmp");
    if (mark == std::string::npos || mark == 0) return 0;
    return digitsThenDashNumber(std::string_view(name).substr(mark + 4));
}

}  // namespace

bool processIsGone(long pid) {
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max()) return true;
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

bool fileInUse(const std::string& path) {
#ifndef __EMSCRIPTEN__
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    // A lock on another open file of it fails while the writer holds one (in this process too).
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
#else
    (void)path;
    return false;
#endif
}

bool canCreateFilesIn(const std::string& dir) {
    const std::string probe =
        (fs::path(dir.empty() ? "." : dir) / (std::string(TEMP_PREFIX) + std::to_string(::getpid()) +
                                             "-probe"))
            .string();
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return errno == EEXIST;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

std::string playerDataDir() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && data[0] == '/') return (fs::path(data) / "korvalis").string();
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/')
        return (fs::path(home) / ".local" / "share" / "korvalis").string();
    return {};
}

int removeLeftTemporaries(const std::string& dir) {
    int removed = 0;
    std::error_code ec;
    fs::directory_iterator it(dir.empty() ? fs::path(".") : fs::path(dir), ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const long pid = temporaryOwner(name);
        std::error_code ec2;
        if (pid == 0 || !it->is_regular_file(ec2) || it->is_symlink(ec2)) continue;
        if (!processIsGone(pid) || pid == ::getpid()) continue;
        if (::unlink(it->path().c_str()) == 0) ++removed;
    }
    return removed;
}

}  // namespace kv
