// The folder of recordings: the most recent kept, nothing else touched, the new one never removed
// and named after its scenario once the battle begins.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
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
    std::tm tm{};
    tm.tm_year = 126, tm.tm_mon = 0, tm.tm_mday = 2, tm.tm_hour = 8, tm.tm_min = 5, tm.tm_sec = 9;
    tm.tm_isdst = -1;
    std::string error;
    ASSERT_TRUE(folder.start("rec", std::mktime(&tm), error)) << error;
    EXPECT_EQ(folder.path(), "rec/2026-01-02-080509.kvr");
    std::set<std::string> want(names.end() - 49, names.end());
    want.insert("2026-01-02-080509.kvr");
    EXPECT_EQ(filesIn("rec"), want);

    HeadlessGame game;
    game.newBattle(2);
    game.s.scenarioName = "RIV PLATE";
    folder.cyclePoint(game.g, CyclePoint::OrderPhase);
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

// A held recording (the web page's): no file until the first battle begins, then one under its
// whole name, holding everything from the start; a run without a battle leaves nothing.
TEST(RecordingFolder, AHeldRecordingIsMadeOnlyWhenABattleBegins) {
    TempDir tmp;
    fs::create_directory("rec");
    const std::vector<std::string> names = makeRecordings("rec");
    std::tm tm{};
    tm.tm_year = 126, tm.tm_mon = 0, tm.tm_mday = 2, tm.tm_hour = 8, tm.tm_min = 5, tm.tm_sec = 9;
    tm.tm_isdst = -1;
    std::string error;
    {
        Recorder recorder;
        RecordingFolder folder(recorder);
        ASSERT_TRUE(folder.start("rec", std::mktime(&tm), error, true)) << error;
        recorder.key(Key::ch('x'));
        recorder.finish();
    }
    EXPECT_EQ(filesIn("rec"), std::set<std::string>(names.begin(), names.end()));

    Recorder recorder;
    RecordingFolder folder(recorder);
    ASSERT_TRUE(folder.start("rec", std::mktime(&tm), error, true)) << error;
    recorder.key(Key::ch('x'));
    HeadlessGame game;
    game.newBattle(2);
    game.s.scenarioName = "RIV PLATE";
    folder.cyclePoint(game.g, CyclePoint::OrderPhase);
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
