// Golden battles: recordings of short battles in tests/golden/, played back headless; the final
// screen must be the text kept beside each recording.
//
// Each battle is made by a player of this file (PromptPlayer) that answers what the screen asks:
// its scenario (tests/golden/NAME.toml, compiled here) and a number of turns of gunfire. When a
// change alters a battle on purpose, make the battles again in the same commit:
//     KV_REGOLD=1 build/test_flow --gtest_filter='GoldenBattles*'
// which writes tests/golden/NAME.kvr and NAME.txt afresh; review the difference of the .txt.
#include <filesystem>
#include <fstream>

#include "core/scenario_text.h"
#include "flow/program.h"
#include "flow/recording.h"
#include "flow_fixture.h"
#include "platform/replay_backend.h"
#include "tests/support/typing_player.h"

namespace kvtest {
namespace {

namespace fs = std::filesystem;

const fs::path kGolden = fs::path(KV_SOURCE_DIR) / "tests" / "golden";

struct GoldenBattle {
    const char* name;      // NAME.toml, NAME.kvr, NAME.txt
    const char* land;      // a land file of tests/golden/ the scenario names, or ""
    int fireTurns;         // turns in which every group fires, counted over both sides
    const char* scenario;  // what the player types at "Enter Scenario:"
    int torpedoTurns = 0;  // turns, counted over both sides, that begin with "*"
    bool computer = false; // one player (side 1) against the computer, instead of two players
};

const GoldenBattle kBattles[] = {
    {"duel", "", 16, "DUEL"},
    {"group", "", 24, "GROUP"},
    {"grounding", "reef.lnd", 6, "GROUNDING"},
    {"torpedo", "", 12, "TORPEDO", 8},
    {"versus", "", 6, "VERSUS", 0, true},
};

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void spit(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

// A player without a script: each time the program waits for a key it reads the prompt at the
// cursor (or on the row above, when the cursor is at the start of a row) and types its answer.
// Two players, or one against the computer; every ship of a player fires each group at "K" (the
// first enemy afloat) during the first fireTurns turns and then holds fire, so the battle ends by
// a side's loss or by disengagement. During the first torpedoTurns turns a ship first fires four
// torpedoes at "K" at low speed, by hand (on course 220) when the target lies beyond the
// visibility.
class PromptPlayer final : public TypingPlayer {
public:
    PromptPlayer(const Display& d, std::string scenario, int fireTurns, int torpedoTurns,
                 bool computer)
        : d_(d), scenario_(std::move(scenario)), fireTurns_(fireTurns), torpedoTurns_(torpedoTurns),
          computer_(computer) {}

    Key readKey(int timeoutMs) override {
        const Key k = TypingPlayer::readKey(timeoutMs);
        if (timeoutMs < 0 && ++typed_ > 20000) throw std::runtime_error("the golden battle does not end");
        return k;
    }

private:
    const Display& d_;
    std::string scenario_;
    int fireTurns_;
    int torpedoTurns_;
    bool computer_;
    int turns_ = 0;
    size_t step_ = 0;
    int typed_ = 0;

    void answer() override {
        const std::string p = promptAtCursor(d_);
        const auto has = [&p](const char* s) { return p.find(s) != std::string::npos; };
        if (has("Enter Scenario:")) type(scenario_ + "\r");
        else if (has("Enter Visibility:")) type("12\r");
        else if (has("another player (2)?")) type(computer_ ? "1\r" : "2\r");
        else if (has("Which side do you want to play?")) type("1\r");
        else if (has("name of side")) type(has("1") ? "Blue\r" : "Red\r");
        else if (has("Enter Target:")) type("K\r");
        else if (has("Continue game")) type("N\r");
        else if (has("return to DOS")) type("R\r");
        else if (has("fire manually")) type("Y\r");
        else if (has("or Low):")) type("L\r");
        else if (has("override torpedo course")) type("220\r");
        else if (has("torpedoes to fire") || has("course and speed)")) type("4\r");
        else if (has("Spread angle")) type("\r");
        else if (has("Enter Command")) {
            // A turn: "*" first while torpedoes are fired, then the four turret positions while
            // guns are fired, then "0".
            std::string turn;
            if (turns_ < torpedoTurns_) turn += '*';
            if (turns_ < fireTurns_) turn += "8264";
            turn += '0';
            const char c = turn[step_++];
            if (c == '0') ++turns_, step_ = 0;
            type(std::string(1, c));
        } else {
            type(" ");  // "press any key" and the like
        }
    }
};

// Makes NAME.kvr and NAME.txt afresh in tests/golden.
void regold(const GoldenBattle& b) {
    const fs::path here = fs::current_path();
    std::string pattern = (fs::temp_directory_path() / "kvgoldXXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    fs::current_path(pattern);
    std::vector<uint8_t> bytes;
    std::vector<ScenarioNote> notes;
    ASSERT_TRUE(compileScenarioText(slurp(kGolden / (std::string(b.name) + ".toml")), bytes, notes))
        << b.name << ": " << (notes.empty() ? "" : formatNote(b.name, notes.front()));
    std::ofstream(std::string(b.scenario) + ".KV", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (*b.land) spit(upperCase(b.land), slurp(kGolden / b.land));
    spit("KV.CFG", "2\n");

    const fs::path kvr = kGolden / (std::string(b.name) + ".kvr");
    {
        Recorder rec;
        std::string error;
        ASSERT_TRUE(rec.start(kvr.string(), error)) << error;
        Display d;
        PromptPlayer player(d, b.scenario, b.fireTurns, b.torpedoTurns, b.computer);
        KeyRecordingBackend backend(player, [&rec](const Key& k) { rec.key(k); });
        Console con(d, backend);
        ProgramOptions po;
        po.seed = 1;
        po.fast = true;
        po.observer = &rec;
        EXPECT_EQ(runProgram(con, po), 0);
        rec.finish();
    }
    fs::current_path(here);
    fs::remove_all(pattern);

    Recording r;
    std::string error;
    ASSERT_TRUE(loadRecording(kvr.string(), r, error)) << error;
    Display d;
    HeadlessBackend screen;
    const ReplayOutcome o = replayRecording(r, d, screen, ReplayOptions{});
    ASSERT_EQ(o.end, ReplayOutcome::End::Finished) << o.message;
    spit(kGolden / (std::string(b.name) + ".txt"), screenText(d) + "\n");
}

TEST(GoldenBattles, PlayBackToTheirFinalReport) {
    const bool make = std::getenv("KV_REGOLD") != nullptr && std::string(std::getenv("KV_REGOLD")) == "1";
    for (const GoldenBattle& b : kBattles) {
        SCOPED_TRACE(b.name);
        if (make) regold(b);
        Recording r;
        std::string error;
        ASSERT_TRUE(loadRecording((kGolden / (std::string(b.name) + ".kvr")).string(), r, error))
            << error << " (KV_REGOLD=1 makes the golden battles)";
        EXPECT_TRUE(r.complete);
        Display d;
        HeadlessBackend screen;
        const ReplayOutcome o = replayRecording(r, d, screen, ReplayOptions{});
        EXPECT_EQ(o.end, ReplayOutcome::End::Finished)
            << o.message << "\nIf the change is meant: KV_REGOLD=1 build/test_flow --gtest_filter='GoldenBattles*'";
        EXPECT_EQ(screenText(d) + "\n", slurp(kGolden / (std::string(b.name) + ".txt")))
            << "If the change is meant: KV_REGOLD=1 build/test_flow --gtest_filter='GoldenBattles*'";
    }
}

// The battle log is part of the battle: a replay builds it again, line for line. Against the
// computer it holds the computer's turns under their headings, the player's prompts as prompts,
// and nothing of the final report.
TEST(GoldenBattles, TheLogOfABattleAgainstTheComputerComesBackInAReplay) {
    struct LogTaker final : ProgramObserver {
        std::vector<std::string> lines;
        uint64_t battleSeed(uint64_t seed) override { return seed; }
        void cyclePoint(Game& g, CyclePoint p) override {
            if (p != CyclePoint::BattleOver) return;
            for (const Console::LogLine& l : g.con.log())
                lines.push_back(std::string(1, "EPMT"[static_cast<int>(l.kind)]) + ":" + l.text);
        }
    };
    Recording r;
    std::string error;
    ASSERT_TRUE(loadRecording((kGolden / "versus.kvr").string(), r, error)) << error;
    std::vector<std::string> logs[2];
    for (auto& log : logs) {
        LogTaker taker;
        Display d;
        HeadlessBackend screen;
        ReplayOptions opts;
        opts.watcher = &taker;
        ASSERT_EQ(replayRecording(r, d, screen, opts).end, ReplayOutcome::End::Finished);
        log = taker.lines;
    }
    EXPECT_EQ(logs[0], logs[1]);
    const std::vector<std::string>& log = logs[0];
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "M:Minute 1");
    const std::string dash = " \xE2\x80\x94 ";
    int computerTurns = 0, computerLines = 0, prompts = 0, salvos = 0;
    for (size_t i = 0; i < log.size(); ++i) {
        if (log[i].rfind("P:Enter Command", 0) == 0) ++prompts;
        // What the status panel showed of the player's salvos is kept too.
        if (log[i].find(": Firing on KITE, ") != std::string::npos) ++salvos;
        if (log[i].find("Final damage") != std::string::npos) ADD_FAILURE() << log[i];
        if (log[i].rfind("T:Minute ", 0) != 0 || log[i].find(dash + "KITE") == std::string::npos)
            continue;
        ++computerTurns;
        for (size_t j = i + 1; j < log.size() && log[j][0] == 'E'; ++j) ++computerLines;
    }
    EXPECT_GT(computerTurns, 0);
    EXPECT_GT(computerLines, computerTurns);  // the computer's salvos, more than a line a turn
    EXPECT_GT(prompts, 0);
    EXPECT_GT(salvos, 0);
}

}  // namespace
}  // namespace kvtest
