// A save ended at any moment by SIGKILL leaves the old file or the new one, whole: never a torn
// file and never none. What the killed saves left behind is cleared once they are gone.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/files.h"
#include "core/scenario_file.h"
#include "tests/support/temp_dir.h"

using namespace kv;
using kvtest::TempDir;

namespace {

// A battle of 50 ships whose every value depends on `mark`, as a save writes it.
std::vector<uint8_t> fiftyShips(float mark) {
    auto s = std::make_unique<BattleState>();
    clearBattleState(*s);
    s->shipCount = MAX_SHIPS;
    s->landFileName = "NONE    ";
    for (int i = 1; i <= MAX_SHIPS; ++i) {
        Ship& sh = s->ship(i);
        sh.name = "SHIP " + std::to_string(i);
        sh.length = 500 + mark;
        sh.beam = 60;
        sh.flotation = 100 + mark;
        sh.side = static_cast<float>(i % 2);
        sh.turnRate = 20;
        sh.shipsInGroup = 1;
        sh.x = static_cast<float>(i) + mark;
        sh.y = mark;
    }
    return encodeScenario(*s, nullptr);
}

}  // namespace

TEST(KillDuringSave, TheSaveIsAlwaysTheOldOrTheNewFileWhole) {
    TempDir dir;
    const std::vector<uint8_t> a = fiftyShips(1), b = fiftyShips(2);
    ASSERT_NE(a, b);
    std::string error;
    ASSERT_TRUE(writeFileAtomically("BATTLE.kv", a, error)) << error;
    std::mt19937 rng(18);
    std::uniform_int_distribution<long> pause(0, 3'000'000);  // up to 3 ms, in nanoseconds
    // Each kill waits for the disk to finish a flush: 300 rounds by default, more with
    // KV_KILL_ROUNDS (KV_KILL_ROUNDS=1000 build/test_core --gtest_filter='KillDuringSave*').
    const char* env = std::getenv("KV_KILL_ROUNDS");
    const int rounds = env != nullptr && std::atoi(env) > 0 ? std::atoi(env) : 300;
    int kills = 0;
    for (int round = 0; round < rounds; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::string e;
            for (int k = 0;; ++k) writeFileAtomically("BATTLE.kv", k % 2 ? a : b, e);
        }
        const timespec wait{0, pause(rng)};
        nanosleep(&wait, nullptr);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        kills += WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        const std::vector<uint8_t> now = TempDir::read("BATTLE.kv");
        ASSERT_TRUE(now == a || now == b) << "round " << round << ": " << now.size() << " bytes";
    }
    EXPECT_EQ(kills, rounds);
    // Whatever temporaries the kills left are cleared, and only the save remains.
    removeLeftTemporaries(".");
    EXPECT_EQ(TempDir::names(), std::vector<std::string>{"BATTLE.kv"});
}
