// The folder of recordings: one file a game, the most recent kept.
#include "flow/recording_folder.h"

#include <cstdio>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <vector>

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
    // The stamp leads the name: the order of names is the order of time.
    std::sort(names.begin(), names.end());
    size_t removed = 0;
    for (size_t i = 0; i + keep < names.size(); ++i)
        if (fs::remove(fs::path(dir) / names[i], ec)) ++removed;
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
    // Two games started in the same second get a number.
    for (int n = 1;; ++n) {
        path_ =
            (fs::path(dir) / (stamp + numberSuffix(n) + ".kvr")).string();
        if (!fs::exists(path_, ec)) break;
    }
    return rec_.start(path_, error);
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
        // The first battle: the file is made now, under its whole name.
        const fs::path stamp = fs::path(path_).stem();
        std::error_code ec;
        for (int n = 1;; ++n) {
            std::string name = stamp.string() + numberSuffix(n);
            if (!scenario.empty()) name.append(1, '-').append(scenario);
            path_ = (fs::path(dir_) / (name + ".kvr")).string();
            if (!fs::exists(path_, ec)) break;
        }
        pruneRecordings(dir_, KEPT_RECORDINGS - 1);
        std::string error;
        if (!rec_.release(path_, error)) std::fprintf(stderr, "korvalis: %s\n", error.c_str());
        return;
    }
    if (scenario.empty()) return;
    const fs::path from(path_);
    const fs::path to = from.parent_path() / (from.stem().string() + "-" + scenario + ".kvr");
    std::error_code ec;
    // The file stays open under its new name; a failed rename keeps the old one.
    if (fs::exists(to, ec)) return;
    fs::rename(from, to, ec);
    if (!ec) path_ = to.string();
}

}  // namespace kv
