// Every bundled scenario: its name fits the selector's column, it says what visibility to play
// it at, and it plays to its end with the computer commanding both sides, the forces meeting and
// nothing going out of the tables. (That each compiles without a note, with its land, is
// checked with the scenario text.)
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/scenario_text.h"
#include "flow/batch.h"
#include "tests/support/temp_dir.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<fs::path> bundled(const std::string& extension) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(fs::path(KV_SOURCE_DIR) / "scenarios"))
        if (e.path().extension() == extension) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

std::string upperStem(const fs::path& p) {
    std::string n = p.stem().string();
    for (char& c : n) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return n;
}

TEST(BundledScenarios, PlayComputerAgainstComputerToTheirEnd) {
    const auto files = bundled(".toml");
    ASSERT_GE(files.size(), 7u);
    kvtest::TempDir dir("kvbundled");
    for (const auto& lnd : bundled(".lnd")) fs::copy_file(lnd, upperStem(lnd) + ".LND");

    const std::regex suggested(R"(Suggested visibility:? ([0-9.]+)( to [0-9.]+)? n)");
    for (const auto& toml : files) {
        const std::string name = upperStem(toml);
        SCOPED_TRACE(name);
        // The selector shows nine characters of a name before it cuts it.
        EXPECT_LE(name.size(), 9u);
        const std::string text = readText(toml);
        std::smatch m;
        ASSERT_TRUE(std::regex_search(text, m, suggested)) << "no suggested visibility";

        std::vector<uint8_t> bytes;
        std::vector<ScenarioNote> notes;
        ASSERT_TRUE(compileScenarioText(text, bytes, notes));
        kvtest::TempDir::write(name + ".KV", std::string(bytes.begin(), bytes.end()));

        BattleState scenario;
        std::string error;
        ASSERT_TRUE(loadBatchScenario(name + ".KV", scenario, error)) << error;

        BatchOptions o;
        o.visibility = std::stof(m[1].str());
        o.minutes = 60;
        bool fought = false;
        for (int battle = 0; battle < 3; ++battle) {
            const BattleOutcome out = runBatchBattle(scenario, o, battle);
            EXPECT_GT(out.minutes, 0);
            EXPECT_LE(out.minutes, o.minutes);
            EXPECT_GE(out.winner, -1);
            EXPECT_LE(out.winner, 1);
            for (int k = 1; k <= scenario.count(); ++k) {
                const float d = out.damage[static_cast<size_t>(k)];
                EXPECT_TRUE(std::isfinite(d) && d >= 0) << "ship " << k << " damage " << d;
                fought = fought || d > 0;
            }
        }
        EXPECT_TRUE(fought) << "no ship took any damage in three battles: the forces never met";
    }
}

}  // namespace
}  // namespace kv
