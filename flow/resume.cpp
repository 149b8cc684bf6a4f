// Resuming a battle cut off: finding it, offering it, and bringing it back key by key.
#include "flow/resume.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <vector>

#include "core/files.h"
#include "flow/recording_folder.h"
#include "platform/display.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

// The scenario a folder recording was named after ("2026-12-13-031500-RIVPLATE.kvr"), else the
// last scenario file the battle read.
std::string scenarioOf(const std::string& path, const Recording& r) {
    const std::string name = fs::path(path).filename().string();
    if (isFolderRecording(name)) {
        const std::string stem = name.substr(0, name.size() - 4);
        const size_t dash = stem.rfind('-');
        const std::string last = stem.substr(dash + 1);
        if (dash >= 17 && !last.empty() &&
            !std::all_of(last.begin(), last.end(), [](unsigned char c) { return std::isdigit(c); }))
            return last;
    }
    for (auto f = r.files.rbegin(); f != r.files.rend(); ++f) {
        const std::string upper = upperCase(f->name);
        if (f->hasContents && upper.ends_with(".KV")) return upper.substr(0, upper.size() - 3);
    }
    return "";
}

// The folder's recordings, newest first.
std::vector<std::string> folderRecordings(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code ec2;
        const std::string name = it->path().filename().string();
        if (it->is_regular_file(ec2) && isFolderRecording(name)) names.push_back(name);
    }
    // The stamp leads the name: the order of names is the order of time.
    std::sort(names.rbegin(), names.rend());
    for (std::string& n : names) n = (fs::path(dir) / n).string();
    return names;
}

}  // namespace

bool readCutOff(const std::string& path, CutOffBattle& out, std::string& error) {
    out = CutOffBattle{};
    out.path = path;
    if (fileInUse(path)) {
        error = path + ": in use by a game still running";
        return false;
    }
    if (!loadRecording(path, out.rec, error)) return false;
    if (out.rec.complete) {
        error = path + ": the battle ended normally; there is nothing to resume";
        return false;
    }
    if (out.rec.keys.empty()) {
        error = path + ": cut off before its first key; there is nothing to resume";
        return false;
    }
    out.scenario = scenarioOf(path, out.rec);
    for (const Checkpoint& c : out.rec.checkpoints) {
        if (c.kind == Checkpoint::Kind::Seed) {
            out.battle = c.battle;
            out.minute = 0;
        } else {
            out.minute = c.minute;
        }
    }
    return true;
}

bool latestCutOff(const std::string& dir, CutOffBattle& out, std::string& error) {
    for (const std::string& path : folderRecordings(dir)) {
        if (fileInUse(path)) continue;  // a battle in play elsewhere
        Recording r;
        std::string why;
        // Ended normally, or with no key: not one to resume. Any other fault is said.
        if (loadRecording(path, r, why) && (r.complete || r.keys.empty())) continue;
        return readCutOff(path, out, error);
    }
    error = dir + ": no recording there was cut off";
    return false;
}

std::optional<CutOffBattle> newestCutOff(const std::string& dir) {
    const std::vector<std::string> all = folderRecordings(dir);
    CutOffBattle b;
    std::string error;
    if (all.empty() || !readCutOff(all.front(), b, error)) return std::nullopt;
    return b;
}

bool offerResume(Console& con, const CutOffBattle& b) {
    con.resetTextWindow();
    con.setColour(7, 0);
    con.cls();
    // The scenario is that of the game's first battle: a later one may be another.
    std::string what = b.battle > 1        ? "Battle " + std::to_string(b.battle) + " of a game"
                       : b.scenario.empty() ? "A battle"
                                            : "The battle of " + b.scenario;
    what += b.minute > 0 ? " was cut off at Time " + std::to_string(b.minute) + "."
                         : " was cut off before its first minute.";
    con.locate(10, std::max(1, 41 - static_cast<int>(what.size()) / 2));
    con.print(what);
    con.locate(12, 16);
    con.print("Continue it (Y) or start afresh (N)? ");
    for (;;) {
        const Key k = con.waitKey();
        if (k.kind != Key::Kind::Char) continue;
        const int c = std::toupper(k.code < 128 ? k.code : 0);
        if (c == 'Y' || c == 'N') {
            con.print(std::string(1, static_cast<char>(c)));
            con.flush();
            return c == 'Y';
        }
    }
}

// ---------------------------------------------------------------- catching up

class Resumption::CatchUp final : public Backend {
public:
    explicit CatchUp(Resumption& r) : r_(r) {}

    void present(Display& d) override {
        display_ = &d;
        if (r_.handedOver_) r_.live_->present(d);
    }
    Key readKey(int timeoutMs) override {
        if (r_.handedOver_) return r_.live_->readKey(timeoutMs);
        if (timeoutMs >= 0) {
            // A look or a pause finds no key: the recorded keys are those the program waited for.
            clock_ += static_cast<uint64_t>(timeoutMs);
            return Key::none();
        }
        if (r_.replayer_.keysLeft() > 0) return r_.replayer_.nextKey();
        r_.handOver();
        return r_.live_->readKey(timeoutMs);
    }
    uint64_t nowMs() override { return r_.handedOver_ ? r_.live_->nowMs() : clock_; }
    void sleepMs(int ms) override {
        if (r_.handedOver_) r_.live_->sleepMs(ms);
        else clock_ += static_cast<uint64_t>(std::max(ms, 0));
    }
    void beep() override {
        if (r_.handedOver_) r_.live_->beep();
    }
    void tone(int hz, int ms) override {
        if (r_.handedOver_) r_.live_->tone(hz, ms);
    }
    Display* display() const { return display_; }

private:
    Resumption& r_;
    Display* display_ = nullptr;
    uint64_t clock_ = 0;
};

Resumption::Resumption(const CutOffBattle& b, Recorder& recorder)
    : battle_(b), recorder_(recorder), replayer_(b.rec), backend_(std::make_unique<CatchUp>(*this)) {}

Resumption::~Resumption() = default;

bool Resumption::start(std::string& error) {
    std::error_code ec;
    // The recording is opened by its full name: the catching up runs in another directory.
    const std::string path = fs::absolute(battle_.path, ec).string();
    if (!recorder_.resume(ec ? battle_.path : path, battle_.rec, error)) return false;
    dir_ = std::make_unique<ReplayDirectory>();
    if (!dir_->enter(battle_.rec, error)) {
        error = battle_.path + ": " + error;
        return false;
    }
    return true;
}

Backend& Resumption::backend(Backend& live) {
    live_ = &live;
    return *backend_;
}

std::string Resumption::refusal(const ReplayStop& e) const {
    return battle_.path + ": " + e.what();
}

void Resumption::handOver() {
    if (handedOver_) return;
    // The recorded run reached a point that this one has not reached before its next key.
    if (replayer_.checkpointsLeft() > 0)
        throw ReplayStop(ReplayStop::Reason::Mismatch,
                         "replay no longer matches the recording: it waits for a key " +
                             replayer_.where() +
                             " where the recording goes on (the rules have changed since it was "
                             "recorded)");
    dir_.reset();  // back in the player's directory; the catching up's files go
    recorder_.setWriting(true);
    handedOver_ = true;
    if (backend_->display() != nullptr) live_->present(*backend_->display());
}

void Resumption::programEnded() {
    if (handedOver_) return;
    replayer_.programEnded();  // throws when the recording holds more than was used
    dir_.reset();
    recorder_.setWriting(true);
    handedOver_ = true;
}

uint64_t Resumption::battleSeed(uint64_t seed) {
    if (!handedOver_) {
        if (replayer_.checkpointsLeft() > 0) {
            seed = replayer_.battleSeed(seed);
            return recorder_.battleSeed(seed);  // follows without writing
        }
        if (replayer_.keysLeft() > 0)
            throw ReplayStop(ReplayStop::Reason::Mismatch,
                             "replay no longer matches the recording: a new battle begins " +
                                 replayer_.where() + " where the recording has none");
        handOver();
    }
    return recorder_.battleSeed(seed);
}

void Resumption::cyclePoint(Game& g, CyclePoint p) {
    const bool checked = p == CyclePoint::OrderPhase || p == CyclePoint::BattleOver;
    if (!handedOver_) {
        if (!checked || replayer_.checkpointsLeft() > 0) {
            replayer_.cyclePoint(g, p);
            recorder_.cyclePoint(g, p);  // follows without writing
            return;
        }
        if (replayer_.keysLeft() > 0) {
            replayer_.cyclePoint(g, p);  // for where() only: nothing is left to compare
            throw ReplayStop(ReplayStop::Reason::Mismatch,
                             "replay no longer matches the recording: it reaches " +
                                 replayer_.position().label() + " at key " +
                                 std::to_string(replayer_.keysUsed()) +
                                 " where the recording has no state (the rules have changed since "
                                 "it was recorded)");
        }
        handOver();
    }
    recorder_.cyclePoint(g, p);
}

}  // namespace kv
