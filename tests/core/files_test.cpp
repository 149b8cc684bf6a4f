// What is not a regular file is refused at once and never replaced, and the temporary files of a
// save ended midway are cleared once their process is gone.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/files.h"
#include "core/land_file.h"
#include "core/scenario_file.h"
#include "tests/support/temp_dir.h"

using namespace kv;
using kvtest::TempDir;
namespace fs = std::filesystem;

namespace {

// The id of a process that has ended (and been waited for).
long goneProcess() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return child;
}

}  // namespace

TEST(Files, PipesAndDevicesAreRefusedWithoutWaitingAndNeverReplaced) {
    TempDir dir;
    ASSERT_EQ(mkfifo("KV.CFG", 0644), 0);
    ASSERT_EQ(mkfifo("PIPE.KV", 0644), 0);
    ASSERT_EQ(mkfifo("COAST.LND", 0644), 0);
    fs::create_symlink("PIPE.KV", "LINK.KV");
    fs::create_symlink("/dev/zero", "ZERO.KV");
    const std::vector<uint8_t> bytes(10, 1);
    std::string error;
    for (const char* name : {"PIPE.KV", "LINK.KV", "ZERO.KV", "KV.CFG", "/dev/null"}) {
        std::vector<unsigned char> read;
        EXPECT_FALSE(readWholeFile(name, 1000, read, error)) << name;
        EXPECT_EQ(error, "not a regular file") << name;
        EXPECT_FALSE(writeFileAtomically(name, bytes, error)) << name;
        EXPECT_EQ(error, "not a regular file") << name;
    }
    // The configuration is missing, and a new mode leaves the pipe as it is.
    EXPECT_EQ(readConfig(), 0);
    EXPECT_FALSE(writeConfig(2));
    EXPECT_TRUE(fs::is_fifo("KV.CFG"));
    EXPECT_TRUE(fs::is_fifo("PIPE.KV"));
    // A land file that is a pipe is not there: a battle without land.
    auto s = std::make_unique<BattleState>();
    std::string message;
    EXPECT_EQ(readLandFile(".", "COAST", *s, message), LandRead::Missing);
}

TEST(Files, ATemporaryNameIsShortWhateverTheTarget) {
    TempDir dir;
    const std::string name(255, 'N');  // the longest name the system allows
    std::string error;
    ASSERT_TRUE(writeFileAtomically(name, std::vector<uint8_t>(5, 3), error)) << error;
    EXPECT_EQ(TempDir::names(), std::vector<std::string>{name});
}

TEST(Files, TemporariesLeftByAnEndedSaveAreRemovedOnlyOnceTheirProcessIsGone) {
    TempDir dir;
    const std::string gone = std::to_string(goneProcess());
    const std::string alive = std::to_string(getpid());
    const std::vector<std::string> removed = {".kvtmp-" + gone + "-0",
                                              ".SAVE.kv.tmp" + gone + "-12"};
    const std::vector<std::string> kept = {
        ".kvtmp-" + alive + "-3",      // a save going on now
        ".SAVE.kv.tmp" + alive + "-1",
        ".kvtmp-" + gone,              // not the pattern
        ".kvtmp-x" + gone + "-1",
        "kvtmp-" + gone + "-1",
        ".NOTES.txt",
        "SAVE.kv",
    };
    for (const auto& n : removed) TempDir::write(n, "x");
    for (const auto& n : kept) TempDir::write(n, "x");
    fs::create_directory(".kvtmp-" + gone + "-7");  // only files are removed
    EXPECT_EQ(removeLeftTemporaries("."), 2);
    std::vector<std::string> want = kept;
    want.push_back(".kvtmp-" + gone + "-7");
    std::sort(want.begin(), want.end());
    EXPECT_EQ(TempDir::names(), want);
}
