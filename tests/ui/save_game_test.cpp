// The save dialogue's messages: a bundled scenario is never written over, a save says where it
// went, and a refusal keeps its reason on the row whatever the name's length.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/scenario_file.h"
#include "screen/layout.h"
#include "tests/support/headless_game.h"
#include "tests/support/temp_dir.h"
#include "ui/bundled_scenarios.h"
#include "ui/save_game.h"

namespace kv {
namespace {

// Fixture with one side-0 ship in mode 2 and the prompt window in use, so the messages of saveGame
// land in rows 23 to 25.
struct Save : kvtest::HeadlessGame {
    kvtest::TempDir dir;
    Save() {
        newBattle(2);
        addShip("Valkyrie", 0);
        usePromptWindow(g);
    }
    // The message of a save under `answer`: the last row written in the prompt window.
    std::string save(const std::string& answer) {
        // Cleared first, so the last non-blank row belongs to this save and not to an earlier one.
        con.clearTextWindow();
        backend.typeLine(answer);
        saveGame(g);
        std::string last;
        for (int r = 23; r <= 25; ++r) {
            std::string t = rowText(display, r);
            // A blank row trims to the empty string, because find_last_not_of gives npos and npos
            // + 1 wraps to 0; such rows are skipped.
            t = t.substr(0, t.find_last_not_of(' ') + 1);
            if (!t.empty()) last = t;
        }
        return last;
    }
};

// Reads the file's raw bytes into a string, so contents can be compared byte for byte.
std::string text(const std::string& name) {
    const std::vector<uint8_t> bytes = kvtest::TempDir::read(name);
    return {bytes.begin(), bytes.end()};
}

TEST(SaveGame, ABundledScenarioIsRefusedAndKeptByteForByte) {
    EXPECT_TRUE(isBundledScenario("training"));
    EXPECT_TRUE(isBundledScenario("RivPlate"));
    // The whole name must match; "RivPlate" and "training" match regardless of case, but a
    // shortened name does not.
    EXPECT_FALSE(isBundledScenario("TRAININ"));
    EXPECT_FALSE(isBundledScenario(""));

    Save t;
    const std::string bundled = "the bundled scenario's own bytes";
    // The upper-case file stands for the bundled scenario; neither it nor the player's file may
    // gain a sibling or change.
    kvtest::TempDir::write("TRAINING.KV", bundled);
    kvtest::TempDir::write("training2.kv", "the player's");
    EXPECT_EQ(t.save("training"),
              "Not saved: training comes with the game; try another name, like training3");
    EXPECT_EQ(t.save("RIVPLATE"),
              "Not saved: RIVPLATE comes with the game; try another name, like RIVPLATE2");
    EXPECT_EQ(kvtest::TempDir::names(), (std::vector<std::string>{"TRAINING.KV", "training2.kv"}));
    EXPECT_EQ(text("TRAINING.KV"), bundled);

    // The player's own save of a name is replaced, and the save says so.
    EXPECT_EQ(t.save("training2"), "Saved as training2.kv");
    EXPECT_NE(text("training2.kv"), "the player's");
}

TEST(SaveGame, AnyNameTheSystemAllowsIsSavedAndALongerOneIsRefusedSayingWhy) {
    Save t;
    // 252 letters plus ".kv" give 255 characters.
    const std::string allowed(252, 'L');  // with ".kv", the longest name the system allows
    const std::string line = t.save(allowed);
    EXPECT_EQ(line.rfind("Saved as LLLL", 0), 0u) << line;
    EXPECT_EQ(kvtest::TempDir::names(), std::vector<std::string>{allowed + ".kv"});
    std::filesystem::remove(allowed + ".kv");

    const std::string longer(300, 'L');
    const std::string refused = t.save(longer);
    EXPECT_EQ(refused.rfind("Not saved: cannot ", 0), 0u) << refused;
    EXPECT_NE(refused.find("): LLLL"), std::string::npos) << refused;
    // The refusal fills the whole 80-column row, and the reason comes before the long name, which
    // runs off the end.
    EXPECT_EQ(refused.size(), 80u);
    EXPECT_TRUE(kvtest::TempDir::names().empty());
}

TEST(SaveGame, AFolderThatCannotBeWrittenSendsTheSavesToThePlayersOwnFolder) {
    Save t;
    const std::string data = std::filesystem::current_path().string();
    ASSERT_EQ(setenv("XDG_DATA_HOME", data.c_str(), 1), 0);
    // From here saves cannot be made in the working folder, so they go under XDG_DATA_HOME, in its
    // "korvalis" folder.
    std::filesystem::current_path("/proc");  // no file can be made here, not even by root
    const std::string first = t.save("mine");
    // Only the first 20 characters of the path are sought, since the notice can be cut at the
    // row's end.
    const bool toldFirst = screenText(t.display).find("This folder cannot be written: saves go to " +
                                                      data.substr(0, 20)) != std::string::npos;
    const std::string second = t.save("mine");
    const bool toldAgain = screenText(t.display).find("cannot be written") != std::string::npos;
    std::vector<std::string> saved;
    for (const auto& e : std::filesystem::directory_iterator(data + "/korvalis"))
        saved.push_back(e.path().filename().string());
    auto loaded = std::make_unique<BattleState>();
    std::string error;
    // The upper-case name still finds the lower-case file in the player's folder.
    const bool found = loadScenario(*loaded, "MINE", error);
    // Folder and environment are restored before any check, so later tests start in the usual
    // folder.
    std::filesystem::current_path(data);
    unsetenv("XDG_DATA_HOME");
    // The message is cut to the 80 columns of the row.
    EXPECT_EQ(first, ("Saved as " + data + "/korvalis/mine.kv").substr(0, 80));
    EXPECT_TRUE(toldFirst);
    EXPECT_FALSE(toldAgain);
    EXPECT_EQ(second.rfind("Saved as ", 0), 0u) << second;
    EXPECT_EQ(saved, std::vector<std::string>{"mine.kv"});
    EXPECT_TRUE(found) << error;
    EXPECT_EQ(loaded->ship(1).name, "Valkyrie");
}

}  // namespace
}  // namespace kv
