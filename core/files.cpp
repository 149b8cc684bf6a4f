// File names matched without regard to case, and whole-file reads with a size bound.
#include "core/files.h"

#include <algorithm>
#include <cerrno>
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

char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool isRegularFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

}  // namespace

std::string upperCase(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = upperAscii(c);
    return out;
}

bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (upperAscii(a[i]) != upperAscii(b[i])) return false;
    return true;
}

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

}  // namespace kv
