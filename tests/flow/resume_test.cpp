// Resuming: each golden battle cut off at random lines (a kill at any moment: at a key, in the
// middle of the computer's turn, in the middle of writing a line) and resumed with the rest of its
// keys must give back the screen and the messages (Ctrl-P) of the moment it stopped and end as
// the whole battle did, line for line of its recording; recordings that cannot be resumed are refused and left untouched.
#include "flow/resume.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "flow/play_session.h"
#include "flow/recording.h"
#include "flow_fixture.h"
#include "platform/replay_backend.h"

namespace kvtest {
namespace {

namespace fs = std::filesystem;

const fs::path kGolden = fs::path(KV_SOURCE_DIR) / "tests" / "golden";

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l + "\n");
    return out;
}

// The battle log (Ctrl-P) as text, each line with its kind.
std::vector<std::string> battleLog(const Console& c) {
    std::vector<std::string> out;
    for (const Console::LogLine& l : c.log())
        out.push_back(std::to_string(static_cast<int>(l.kind)) + " " + l.text);
    return out;
}

// Hands out keys from a list and notes the screen when the program first asks past them.
class KeysThenSnapshot final : public Backend {
public:
    KeysThenSnapshot(std::vector<Key> keys, size_t snapshotAt) : keys_(std::move(keys)), at_(snapshotAt) {}
    void present(Display& d) override { shown_ = &d; }
    Key readKey(int timeoutMs) override {
        if (timeoutMs >= 0) return Key::none();
        if (next_ == at_ && shown_) {
            snapshot = screenText(*shown_);
            if (console) messages = battleLog(*console);
        }
        if (next_ >= keys_.size()) throw std::runtime_error("no keys left");
        return keys_[next_++];
    }
    uint64_t nowMs() override { return 0; }
    void sleepMs(int) override {}
    void beep() override {}
    void tone(int, int) override {}
    std::string snapshot;
    std::vector<std::string> messages;  // the battle's messages (Ctrl-P) at that moment
    const Console* console = nullptr;

private:
    std::vector<Key> keys_;
    size_t next_ = 0;
    size_t at_;
    Display* shown_ = nullptr;
};

struct Moment {
    std::string screen;
    std::vector<std::string> messages;
};

// The screen and messages of the whole battle when the program waits for key `k` (from 0).
Moment beforeKey(const Recording& r, size_t k) {
    ReplayDirectory dir;
    std::string error;
    EXPECT_TRUE(dir.enter(r, error)) << error;
    Replayer replayer(r);
    KeysThenSnapshot keys(r.keys, k);
    Display d;
    Console con(d, keys);
    keys.console = &con;
    ProgramOptions po;
    po.fast = true;
    po.observer = &replayer;
    runProgram(con, po);
    // Killed after the last key: the program ended on it.
    if (k < r.keys.size()) return {keys.snapshot, keys.messages};
    return {screenText(d), battleLog(con)};
}

struct Resumed {
    Moment atHandOver;
    std::string finalScreen;
    std::string recording;
};

// Resumes the cut recording at `path`, typing the whole battle's keys from the first one the cut
// recording lacks.
Resumed resume(const std::string& path, const Recording& whole) {
    CutOffBattle b;
    std::string error;
    EXPECT_TRUE(readCutOff(path, b, error)) << error;
    Recorder recorder;
    Resumption res(b, recorder);
    EXPECT_TRUE(res.start(error)) << error;
    std::vector<Key> rest(whole.keys.begin() + static_cast<long>(b.rec.keys.size()), whole.keys.end());
    KeysThenSnapshot live(rest, 0);
    KeyRecordingBackend recording(live, [&recorder](const Key& k) { recorder.key(k); });
    Display d;
    Console con(d, res.backend(recording));
    live.console = &con;
    ProgramOptions po;
    po.fast = true;
    po.observer = &res;
    EXPECT_EQ(runProgram(con, po), 0);
    res.programEnded();
    recorder.finish();
    if (rest.empty()) return {{screenText(d), battleLog(con)}, screenText(d), slurp(path)};
    return {{live.snapshot, live.messages}, screenText(d), slurp(path)};
}

// Every line's check computed anew, as a recording made by other rules would be signed.
std::string resign(const std::string& text) {
    std::string out;
    uint32_t chain = 0;
    for (const std::string& l : lines(text)) {
        const std::string body = l.substr(0, l.rfind(" #"));
        chain = recordingLineCheck(chain, body);
        out += body + " #" + hexDigits(chain, 8) + "\n";
    }
    return out;
}

// The versus battle cut twelve lines before its end, and the same with the state of minute 3
// changed: a battle the rules of this version no longer play.
std::string cutVersus() {
    const std::vector<std::string> ls = lines(slurp(kGolden / "versus.kvr"));
    std::string cut;
    for (size_t i = 0; i + 12 < ls.size(); ++i) cut += ls[i];
    return cut;
}
std::string changedVersus() {
    std::string changed = cutVersus();
    const size_t sum = changed.find("sum 1 3 ");
    changed.replace(sum + 8, 4, changed.compare(sum + 8, 4, "0000") == 0 ? "1111" : "0000");
    return resign(changed);
}

class ResumeTest : public FlowTest {};

TEST_F(ResumeTest, BattlesCutAnywhereResumeToTheSameScreenAndTheSameRecording) {
    std::mt19937 cuts(20261213);
    for (const char* name : {"duel", "torpedo", "versus", "grounding"}) {
        const std::string text = slurp(kGolden / (std::string(name) + ".kvr"));
        const std::vector<std::string> ls = lines(text);
        Recording whole;
        std::string error;
        ASSERT_TRUE(parseRecording(text, whole, error)) << error;
        // The player's folder holds the battle's files, as when it was recorded: what the battle
        // reads after the cut comes from there.
        for (const RecordedFile& f : whole.files)
            std::ofstream(f.name, std::ios::binary)
                .write(reinterpret_cast<const char*>(f.bytes.data()),
                       static_cast<std::streamsize>(f.bytes.size()));
        std::ofstream("KV.CFG") << whole.configMode << "\n";
        // The first key line: a cut before it leaves nothing to resume.
        size_t firstKey = 0;
        while (!ls[firstKey].starts_with("key ")) ++firstKey;
        for (int round = 0; round < 4; ++round) {
            // Whole lines up to one of the battle's lines (not its "end"), and in every other round
            // half of the next line, as a power loss in the middle of a write leaves it.
            const size_t n = std::uniform_int_distribution<size_t>(firstKey + 1, ls.size() - 1)(cuts);
            std::string cut;
            for (size_t i = 0; i < n; ++i) cut += ls[i];
            if (round % 2 == 1) cut += ls[n].substr(0, ls[n].size() / 2);
            std::ofstream("cut.kvr", std::ios::binary) << cut;
            SCOPED_TRACE(std::string(name) + " cut after line " + std::to_string(n));

            Recording r;
            ASSERT_TRUE(parseRecording(cut, r, error)) << error;
            const Resumed got = resume("cut.kvr", whole);
            const Moment want = beforeKey(whole, r.keys.size());
            EXPECT_EQ(got.atHandOver.screen, want.screen);
            EXPECT_EQ(got.atHandOver.messages, want.messages);
            EXPECT_FALSE(want.messages.empty() && r.keys.size() > 30);  // not two empty lists
            EXPECT_EQ(got.finalScreen + "\n", slurp(kGolden / (std::string(name) + ".txt")));
            EXPECT_EQ(got.recording, text);
        }
    }
}

TEST_F(ResumeTest, RecordingsThatCannotBeResumedAreRefusedAndLeftAsTheyAre) {
    const std::string text = slurp(kGolden / "versus.kvr");
    const std::vector<std::string> ls = lines(text);
    const std::string cut = cutVersus();

    // Read refusals: ended normally, no key, a damaged line; each names the file.
    std::string noKey;
    for (const std::string& l : ls) {
        if (l.starts_with("key ")) break;
        noKey += l;
    }
    std::string damaged = cut;
    damaged[damaged.find("key C ") + 6] ^= 1;
    struct Case {
        const char* text;
        const std::string& contents;
        const char* says;
    } cases[] = {{"ended", text, "the battle ended normally"},
                 {"no key", noKey, "before its first key"},
                 {"damaged", damaged, ": line "}};
    for (const Case& c : cases) {
        std::ofstream("x.kvr", std::ios::binary) << c.contents;
        CutOffBattle b;
        std::string error;
        EXPECT_FALSE(readCutOff("x.kvr", b, error)) << c.text;
        EXPECT_TRUE(error.starts_with("x.kvr: ")) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }

    // A recording a running game is writing: neither resumed nor written by a second game.
    {
        Recorder running;
        std::string error;
        ASSERT_TRUE(running.start("busy.kvr", error)) << error;
        running.key(Key::ch('0'));
        CutOffBattle b;
        EXPECT_FALSE(readCutOff("busy.kvr", b, error));
        EXPECT_EQ(error, "busy.kvr: in use by a game still running");
        Recorder second;
        EXPECT_FALSE(second.start("busy.kvr", error));
        EXPECT_EQ(error, "busy.kvr: in use by a game still running");
    }
    CutOffBattle free;
    std::string freeError;
    EXPECT_TRUE(readCutOff("busy.kvr", free, freeError)) << freeError;  // once that game is gone

    // A recording the rules no longer play. The catching up stops at the first minute that
    // differs, and the file is as it was.
    const std::string resigned = changedVersus();
    std::ofstream("old.kvr", std::ios::binary) << resigned;
    CutOffBattle b;
    std::string error;
    ASSERT_TRUE(readCutOff("old.kvr", b, error)) << error;
    const fs::path here = fs::current_path();
    {
    Recorder recorder;
    Resumption res(b, recorder);
    ASSERT_TRUE(res.start(error)) << error;
    KeysThenSnapshot live({}, 0);
    KeyRecordingBackend recording(live, [&recorder](const Key& k) { recorder.key(k); });
    Display d;
    Console console(d, res.backend(recording));
    ProgramOptions po;
    po.fast = true;
    po.observer = &res;
    try {
        runProgram(console, po);
        ADD_FAILURE() << "resumed a recording that no longer matches";
    } catch (const ReplayStop& e) {
        EXPECT_EQ(e.reason, ReplayStop::Reason::Mismatch);
        const std::string why = res.refusal(e);
        EXPECT_TRUE(why.starts_with("old.kvr: replay no longer matches the recording at minute 3"))
            << why;
    }
    EXPECT_FALSE(res.caughtUp());
    }
    EXPECT_EQ(fs::current_path(), here);
    EXPECT_EQ(slurp("old.kvr"), resigned);
}

TEST_F(ResumeTest, TheFolderOffersItsNewestRecordingOnlyWhenCutOff) {
    fs::create_directory("recordings");
    const std::string whole = slurp(kGolden / "versus.kvr");
    std::ofstream("recordings/2026-12-01-100000-VERSUS.kvr", std::ios::binary) << cutVersus();
    std::ofstream("recordings/2026-12-02-100000-VERSUS.kvr", std::ios::binary) << whole;
    std::ofstream("recordings/notes.kvr", std::ios::binary) << cutVersus();  // not the folder's
    EXPECT_FALSE(newestCutOff("recordings").has_value());
    CutOffBattle b;
    std::string error;
    ASSERT_TRUE(latestCutOff("recordings", b, error)) << error;
    EXPECT_EQ(fs::path(b.path).filename(), "2026-12-01-100000-VERSUS.kvr");
    EXPECT_EQ(b.scenario, "VERSUS");

    std::ofstream("recordings/2026-12-03-100000.kvr", std::ios::binary) << cutVersus();
    const auto offered = newestCutOff("recordings");
    ASSERT_TRUE(offered.has_value());
    EXPECT_EQ(fs::path(offered->path).filename(), "2026-12-03-100000.kvr");
    EXPECT_EQ(offered->scenario, "VERSUS");  // not in its name: the scenario file it read
    EXPECT_GT(offered->minute, 3);
}

TEST_F(ResumeTest, AnOfferedBattleThatNoLongerReplaysIsRefusedOnScreenAndANewOneBegins) {
    fs::create_directory("recordings");
    std::ofstream("KV.CFG") << "2\n";
    const std::string old = changedVersus();
    const std::string path = "recordings/2026-12-01-100000-VERSUS.kvr";
    std::ofstream(path, std::ios::binary) << old;
    Session session;
    session.recordFolder = "recordings";
    session.opts.fast = true;
    session.offer = newestCutOff("recordings");
    ASSERT_TRUE(session.offer.has_value());
    HeadlessBackend keys;
    keys.type("y");   // continue it
    keys.type(" ");   // the refusal read
    Display shown;
    try {
        playSession(keys, shown, session);
        ADD_FAILURE() << "the program ended";
    } catch (const ScriptExhausted&) {
    }
    EXPECT_NE(screenText(shown).find("Enter Scenario:"), std::string::npos) << screenText(shown);
    EXPECT_EQ(slurp(path), old);
    size_t recordings = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator("recordings")) ++recordings;
    EXPECT_EQ(recordings, 2u);  // and the new battle is recorded
}

}  // namespace
}  // namespace kvtest
