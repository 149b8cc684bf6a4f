// The folder of recordings: the most recent kept, nothing else touched, the new one never removed
// and named after its scenario once the battle begins.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>

#include "flow/recording_folder.h"
#include "tests/support/headless_game.h"
#include "tests/support/temp_dir.h"

namespace kvtest {
namespace {

namespace fs = std::filesystem;
using namespace kv;

std::set<std::string> filesIn(const std::string& dir) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
    return out;
}

// A moment of 2026-01-02, local time.
std::time_t at(int hour, int min, int sec) {
    std::tm tm{};
    tm.tm_year = 126, tm.tm_mon = 0, tm.tm_mday = 2, tm.tm_hour = hour, tm.tm_min = min;
    tm.tm_sec = sec;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// A battle of the scenario begins: the folder hears its first order phase.
void beginBattle(RecordingFolder& folder, const char* scenario) {
    HeadlessGame game;
    game.newBattle(2);
    game.s.scenarioName = scenario;
    folder.cyclePoint(game.g, CyclePoint::OrderPhase);
}

// 53 recordings of 2026-01-01 from 10:00:00 on, one a minute, written in no particular order.
std::vector<std::string> makeRecordings(const std::string& dir) {
    std::vector<std::string> names;
    for (int i = 0; i < 53; ++i) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "2026-01-01-10%02d00%s.kvr", i, i % 2 ? "-DUEL" : "");
        names.push_back(buf);
    }
    std::vector<std::string> order = names;
    std::reverse(order.begin(), order.begin() + 20);
    for (const std::string& n : order) TempDir::write(dir + "/" + n, "x\n");
    return names;
}

TEST(RecordingFolder, KeepsExactlyTheMostRecent) {
    TempDir tmp;
    fs::create_directory("rec");
    const std::vector<std::string> names = makeRecordings("rec");
    // Not recordings of the folder: never removed, however old they look.
    for (const char* other :
         {"notes.txt", "mine.kvr", "2026-01-01-0900.kvr", "1999-01-01-000000.kv"})
        TempDir::write(std::string("rec/") + other, "x");
    EXPECT_EQ(pruneRecordings("rec", 50), 3u);
    std::set<std::string> want(names.begin() + 3, names.end());
    for (const char* other :
         {"notes.txt", "mine.kvr", "2026-01-01-0900.kvr", "1999-01-01-000000.kv"})
        want.insert(other);
    EXPECT_EQ(filesIn("rec"), want);
    EXPECT_EQ(pruneRecordings("rec", 50), 0u);
}

TEST(RecordingFolder, NewRecordingMakesTheFiftiethAndTakesTheScenarioName) {
    TempDir tmp;
    fs::create_directory("rec");
    const std::vector<std::string> names = makeRecordings("rec");
    Recorder recorder;
    RecordingFolder folder(recorder);
    const std::time_t when = at(8, 5, 9);
    std::string error;
    ASSERT_TRUE(folder.start("rec", when, error)) << error;
    EXPECT_EQ(folder.path(), "rec/2026-01-02-080509.kvr");
    std::set<std::string> want(names.end() - 49, names.end());
    want.insert("2026-01-02-080509.kvr");
    EXPECT_EQ(filesIn("rec"), want);

    beginBattle(folder, "RIV PLATE");
    recorder.finish();
    EXPECT_EQ(folder.path(), "rec/2026-01-02-080509-RIVPLATE.kvr");
    EXPECT_TRUE(fs::exists(folder.path()));
    EXPECT_FALSE(fs::exists("rec/2026-01-02-080509.kvr"));
    // Written on under its new name to the end.
    Recording r;
    ASSERT_TRUE(loadRecording(folder.path(), r, error)) << error;
    EXPECT_TRUE(r.complete);
    EXPECT_EQ(r.checkpoints.size(), 1u);
}

// A game still running keeps its recording however many games start after it: 60 later games
// into the folder leave the first one's open file.
TEST(RecordingFolder, ARecordingInUseIsNeverRemoved) {
    TempDir tmp;
    auto first = std::make_unique<Recorder>();
    RecordingFolder firstFolder(*first);
    std::string error;
    ASSERT_TRUE(firstFolder.start("rec", at(8, 0, 0), error)) << error;
    for (int g = 1; g <= 60; ++g) {
        Recorder r;
        RecordingFolder f(r);
        ASSERT_TRUE(f.start("rec", at(9, g / 60, g % 60), error)) << error;
        r.finish();
    }
    EXPECT_TRUE(fs::exists(firstFolder.path()));
    EXPECT_EQ(filesIn("rec").size(), 50u);  // the one in use counts among the 50 kept
    first->finish();
    first.reset();  // the game ends
    Recording rec;
    ASSERT_TRUE(loadRecording(firstFolder.path(), rec, error)) << error;
    EXPECT_TRUE(rec.complete);
    // Once its game has ended, it is the oldest and goes first.
    EXPECT_EQ(pruneRecordings("rec", 49), 1u);
    EXPECT_FALSE(fs::exists(firstFolder.path()));
}

// Games started in the same second each get a file of their own, and a game naming its file after
// the scenario never takes the name of another game's file.
TEST(RecordingFolder, GamesOfTheSameSecondNeverShareAFile) {
    TempDir tmp;
    Recorder a, b, c;
    RecordingFolder fa(a), fb(b), fc(c);
    std::string error;
    ASSERT_TRUE(fa.start("rec", at(8, 5, 9), error)) << error;
    // A file of the same name appears between the look and the creation (another game's): the
    // creation is exclusive, so this one takes the next name.
    TempDir::write("rec/2026-01-02-080509-2.kvr", "theirs\n");
    ASSERT_TRUE(fb.start("rec", at(8, 5, 9), error)) << error;
    EXPECT_EQ(fa.path(), "rec/2026-01-02-080509.kvr");
    EXPECT_EQ(fb.path(), "rec/2026-01-02-080509-3.kvr");
    std::string direct;
    EXPECT_FALSE(c.start("rec/2026-01-02-080509-2.kvr", direct, true));
    EXPECT_EQ(TempDir::read("rec/2026-01-02-080509-2.kvr").size(), 7u);  // untouched

    TempDir::write("rec/2026-01-02-080509-3-DUEL.kvr", "theirs\n");
    beginBattle(fa, "DUEL");
    beginBattle(fb, "DUEL");
    EXPECT_EQ(fa.path(), "rec/2026-01-02-080509-DUEL.kvr");
    EXPECT_EQ(fb.path(), "rec/2026-01-02-080509-3.kvr");  // its scenario name was taken
    EXPECT_EQ(TempDir::read("rec/2026-01-02-080509-3-DUEL.kvr").size(), 7u);
    b.finish();
    a.finish();
}

// A held recording (the web page's): no file until the first battle begins, then one under its
// whole name, holding everything from the start; a run without a battle leaves nothing.
TEST(RecordingFolder, AHeldRecordingIsMadeOnlyWhenABattleBegins) {
    TempDir tmp;
    fs::create_directory("rec");
    const std::vector<std::string> names = makeRecordings("rec");
    const std::time_t when = at(8, 5, 9);
    std::string error;
    {
        Recorder recorder;
        RecordingFolder folder(recorder);
        ASSERT_TRUE(folder.start("rec", when, error, true)) << error;
        recorder.key(Key::ch('x'));
        recorder.finish();
    }
    EXPECT_EQ(filesIn("rec"), std::set<std::string>(names.begin(), names.end()));

    Recorder recorder;
    RecordingFolder folder(recorder);
    ASSERT_TRUE(folder.start("rec", when, error, true)) << error;
    recorder.key(Key::ch('x'));
    beginBattle(folder, "RIV PLATE");
    recorder.finish();
    EXPECT_EQ(folder.path(), "rec/2026-01-02-080509-RIVPLATE.kvr");
    std::set<std::string> want(names.end() - 49, names.end());
    want.insert("2026-01-02-080509-RIVPLATE.kvr");
    EXPECT_EQ(filesIn("rec"), want);
    Recording r;
    ASSERT_TRUE(loadRecording(folder.path(), r, error)) << error;
    EXPECT_TRUE(r.complete);
    EXPECT_EQ(r.keys.size(), 1u);
    EXPECT_EQ(r.checkpoints.size(), 1u);
}

}  // namespace
}  // namespace kvtest
