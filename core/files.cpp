// File names matched without regard to case, whole-file reads with a size bound, and writes
// that replace a file only once the new one is safely on disk.
#include "core/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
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
    if (!fs::is_regular_file(status)) {
        error = "not a regular file";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = std::string("cannot be opened (") + std::strerror(errno) + ")";
        return false;
    }
    const auto onDisk = fs::file_size(path, ec);
    if (!ec && onDisk > maxBytes) {
        error = "file is too large (more than " + std::to_string(maxBytes) + " bytes)";
        return false;
    }
    // Read in pieces until the end: the file may have changed size since it was measured.
    char chunk[65536];
    while (in) {
        in.read(chunk, sizeof chunk);
        const auto got = static_cast<size_t>(in.gcount());
        if (in.bad()) break;
        if (out.size() + got > maxBytes) {
            out.clear();
            error = "file is too large (more than " + std::to_string(maxBytes) + " bytes)";
            return false;
        }
        out.insert(out.end(), chunk, chunk + got);
    }
    if (in.bad()) {
        out.clear();
        error = "read error";
        return false;
    }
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

    // A new temporary file beside the target (created with the usual permissions).
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = (dir / ("." + target.filename().string() + ".tmp" +
                       std::to_string(::getpid()) + "-" + std::to_string(serial++)))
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
    if (renamed != 0) return abandon("cannot replace " + target.filename().string(),
                                     errno != 0 ? errno : EIO);
    // Make the rename itself durable; a failure here leaves a complete file in either case.
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        (void)::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

}  // namespace kv
