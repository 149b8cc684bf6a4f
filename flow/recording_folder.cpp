// The folder of recordings: one file a game, the most recent kept.
#include "flow/recording_folder.h"

#include <unistd.h>

#include <cstdio>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <vector>

#include "core/files.h"

namespace kv {

namespace fs = std::filesystem;

std::string recordingStamp(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d-%H%M%S", &tm);
    return buf;
}

bool isFolderRecording(const std::string& name) {
    static const char form[] = "dddd-dd-dd-dddddd";
    if (name.size() < sizeof form - 1 + 4 || !name.ends_with(".kvr")) return false;
    for (size_t i = 0; i + 1 < sizeof form; ++i) {
        const bool digit = std::isdigit(static_cast<unsigned char>(name[i])) != 0;
        if (form[i] == 'd' ? !digit : name[i] != form[i]) return false;
    }
    return true;
}

size_t pruneRecordings(const std::string& dir, size_t keep) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        std::error_code ec2;
        const std::string name = it->path().filename().string();
        if (it->is_regular_file(ec2) && isFolderRecording(name)) names.push_back(name);
    }
    if (names.size() <= keep) return 0;
    // The stamp leads the name: the order of names is the order of time. A recording a running
    // game still writes is never removed (it counts among those kept).
    std::sort(names.begin(), names.end());
    size_t left = names.size(), removed = 0;
    for (size_t i = 0; i < names.size() && left > keep; ++i) {
        const fs::path p = fs::path(dir) / names[i];
        if (fileInUse(p.string())) continue;
        if (fs::remove(p, ec)) {
            ++removed;
            --left;
        }
    }
    return removed;
}

namespace {

// "" for the first file of a second, "-2", "-3" for the next ones. Appended rather than made
// with "-" + std::string, which GCC 12 at -O3 takes for an overlapping copy (-Wrestrict).
std::string numberSuffix(int n) {
    std::string s;
    if (n > 1) s.append(1, '-').append(std::to_string(n));
    return s;
}

}  // namespace

bool RecordingFolder::start(const std::string& dir, std::time_t now, std::string& error,
                            bool onlyBattles) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (!fs::is_directory(dir, ec)) {
        error = dir + ": cannot make the folder of recordings";
        return false;
    }
    dir_ = dir;
    if (onlyBattles) {
        path_ = (fs::path(dir) / (recordingStamp(now) + ".kvr")).string();
        rec_.startHeld();
        return true;
    }
    pruneRecordings(dir, KEPT_RECORDINGS - 1);
    const std::string stamp = recordingStamp(now);
    // Two games started in the same second get a number: the file is made only when no file
    // has its name, so two games never share one.
    for (int n = 1;; ++n) {
        path_ =
            (fs::path(dir) / (stamp + numberSuffix(n) + ".kvr")).string();
        if (fs::exists(path_, ec)) continue;
        if (rec_.start(path_, error, true)) return true;
        if (errno != EEXIST || n >= 1000) return false;
    }
}

void RecordingFolder::cyclePoint(Game& g, CyclePoint p) {
    rec_.cyclePoint(g, p);
    if (named_ || p != CyclePoint::OrderPhase) return;
    named_ = true;
    std::string scenario;
    for (char c : g.s.scenarioName)
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')
            scenario.push_back(c);
    if (rec_.held()) {
        // The first battle: the file is made now, under its whole name, and only when no file
        // has that name.
        const fs::path stamp = fs::path(path_).stem();
        pruneRecordings(dir_, KEPT_RECORDINGS - 1);
        std::error_code ec;
        std::string error;
        for (int n = 1; n <= 1000; ++n) {
            std::string name = stamp.string() + numberSuffix(n);
            if (!scenario.empty()) name.append(1, '-').append(scenario);
            path_ = (fs::path(dir_) / (name + ".kvr")).string();
            if (fs::exists(path_, ec)) continue;
            if (rec_.release(path_, error) || errno != EEXIST) break;
        }
        if (rec_.held()) std::fprintf(stderr, "korvalis: %s\n", error.c_str());
        return;
    }
    if (scenario.empty()) return;
    const fs::path from(path_);
    const fs::path to = from.parent_path() / (from.stem().string() + "-" + scenario + ".kvr");
    // The file stays open under its new name; a failed rename keeps the old one. The new name is
    // taken only when no file has it (a link fails then), so no other game's recording is lost.
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        path_ = to.string();
        return;
    }
    if (errno == EEXIST) return;
    std::error_code ec;  // a disk without links: a rename, when the name is free
    if (fs::exists(to, ec)) return;
    fs::rename(from, to, ec);
    if (!ec) path_ = to.string();
}

}  // namespace kv
