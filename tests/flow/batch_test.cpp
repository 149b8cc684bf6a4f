// Batch battles: the scenario and its land read from any folder, the computer commanding both
// sides, and totals that depend on the seed alone, not on the number of threads.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/random.h"
#include "core/scenario_settings.h"
#include "core/scenario_text.h"
#include "flow/batch.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/headless/headless_backend.h"
#include "tests/support/temp_dir.h"

namespace kvtest {
namespace {

using namespace kv;
namespace fs = std::filesystem;

const fs::path kSource(KV_SOURCE_DIR);

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A cleared battle of two ships, "A" of side 0 and "B" of side 1.
void twoShips(BattleState& s) {
    clearBattleState(s);
    s.shipCount = 2;
    s.ship(1).name = "A";
    s.ship(2).name = "B";
    s.ship(2).side = 1;
}

// Compiles a scenario's text form into NAME.KV in `dir`.
void compile(const fs::path& toml, const fs::path& kv) {
    std::vector<uint8_t> bytes;
    std::vector<ScenarioNote> notes;
    ASSERT_TRUE(compileScenarioText(slurp(toml), bytes, notes)) << toml;
    std::ofstream(kv, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The bundled training scenario (three ships a side off an island) in a folder of its own.
struct TrainingFolder : TempDir {
    TrainingFolder() : TempDir("kvbatch") {
        fs::create_directory("sea");
        compile(kSource / "scenarios" / "training.toml", "sea/TRAINING.KV");
        write("sea/training.lnd", slurp(kSource / "scenarios" / "training.lnd"));
    }
};

void expectSameTotals(const BatchTotals& a, const BatchTotals& b) {
    EXPECT_EQ(a.battles, b.battles);
    EXPECT_EQ(a.wins, b.wins);
    EXPECT_EQ(a.draws, b.draws);
    EXPECT_EQ(a.minutes, b.minutes);
    ASSERT_EQ(a.ships.size(), b.ships.size());
    for (size_t k = 0; k < a.ships.size(); ++k) {
        EXPECT_EQ(a.ships[k].fates, b.ships[k].fates) << a.ships[k].name;
        EXPECT_EQ(a.ships[k].damage, b.ships[k].damage) << a.ships[k].name;
    }
}

TEST(Batch, SameTotalsWithOneOrTwoJobs) {
    TrainingFolder dir;
    BattleState base;
    std::string error;
    ASSERT_TRUE(loadBatchScenario("sea/TRAINING.KV", base, error)) << error;
    EXPECT_GE(base.coastPointCount, 2);  // the land beside the scenario, not in this folder
    EXPECT_EQ(base.scenarioName, "TRAINING");

    BatchOptions o;
    o.battles = 8;
    o.seed = 42;
    const BatchTotals one = runBatch(base, o);
    o.jobs = 2;
    const BatchTotals two = runBatch(base, o);
    expectSameTotals(one, two);
    EXPECT_EQ(one.battles, 8);
    EXPECT_EQ(one.wins[0] + one.wins[1] + one.draws, 8);

    // Both sides fight: each side's ships take damage over the battles.
    double damage[2] = {0, 0};
    for (const ShipTotals& st : one.ships) damage[st.side] += st.damage;
    EXPECT_GT(damage[0], 0);
    EXPECT_GT(damage[1], 0);

    // Another seed, other battles.
    o.seed = 43;
    const BatchTotals other = runBatch(base, o);
    EXPECT_NE(one.minutes + one.ships[0].damage, other.minutes + other.ships[0].damage);
}

TEST(Batch, DroppingTheMessagesChangesNoOutcome) {
    TrainingFolder dir;
    BattleState base;
    std::string error;
    ASSERT_TRUE(loadBatchScenario("sea/TRAINING.KV", base, error)) << error;
    BatchOptions o;
    o.battles = 6;
    o.seed = 7;
    const BatchTotals dropped = runBatch(base, o);
    o.printText = true;
    expectSameTotals(dropped, runBatch(base, o));
}

TEST(Batch, MinuteLimitEndsABattleDrawn) {
    TrainingFolder dir;
    BattleState base;
    std::string error;
    ASSERT_TRUE(loadBatchScenario("sea/TRAINING.KV", base, error)) << error;
    BatchOptions o;
    o.minutes = 2;  // the forces have not yet met
    for (int i = 0; i < 3; ++i) {
        const BattleOutcome out = runBatchBattle(base, o, i);
        EXPECT_EQ(out.minutes, 2.0f);
        EXPECT_EQ(out.winner, -1);
        for (int k = 1; k <= base.count(); ++k)
            EXPECT_EQ(out.fate[static_cast<size_t>(k)], ShipFate::Afloat);
    }
}

// One salvo in minute 1, then quiet: the ships disengage at the end of minute 6. Told to go on,
// the battle runs to its minute limit instead.
TEST(Batch, GoingOnAfterDisengagementRunsToTheMinuteLimit) {
    for (const bool goOn : {false, true}) {
        BattleState s;
        twoShips(s);
        for (int k = 1; k <= 2; ++k) s.ship(k).flotation = 3;
        HeadlessBackend backend;
        Display display;
        Console con(display, backend);
        con.setFast(true);
        Random rnd(7);
        Game g{s, con, rnd};
        CyclePhases phases;
        phases.detect = [](Game&) {};  // nobody sees anybody
        phases.movement = [](Game& game) {
            if (game.s.battleTime == 1) game.s.gunfireThisMinute = 1;
        };
        phases.torpedoes = [](Game&) {};
        playComputerBattle(g, 20, phases, true, goOn);
        EXPECT_EQ(s.battleTime, goOn ? 20.0f : 6.0f) << "goOn " << goOn;
    }
}

// The situation of the action: the surprised side does nothing while both sides are the
// computer's, the other fights; a ship that comes after the battle ends is counted unhurt.
TEST(Batch, SurpriseHoldsOnlyTheSurprisedSideAndLateShipsStayOut) {
    TrainingFolder dir;
    BattleState base;
    std::string error;
    ASSERT_TRUE(loadBatchScenario("sea/TRAINING.KV", base, error)) << error;
    BatchOptions o;
    o.battles = 4;
    o.minutes = 60;
    ASSERT_TRUE(parseScenarioSettings("[surprise]\nside = 2\nminimum = 100\nmaximum = 100\n"
                                      "[[arrival]]\nship = \"" + base.ship(1).name +
                                          "\"\nminute = 1000\n",
                                      "T.KVS", o.settings, error)) << error;
    ASSERT_TRUE(matchSettingsToScenario(o.settings, base, "T.KVS", error)) << error;
    const BatchTotals t = runBatch(base, o);
    double damage[2] = {0, 0};
    for (const ShipTotals& st : t.ships) damage[st.side] += st.damage;
    EXPECT_EQ(damage[0], 0);  // side 2 never fired
    EXPECT_GT(damage[1], 0);
    EXPECT_EQ(t.ships[0].fates[static_cast<size_t>(ShipFate::Afloat)], o.battles);
    EXPECT_EQ(t.wins[1], 0);
}

TEST(Batch, FatesAndWinners) {
    struct Case {
        float flotation, damage;
        ShipFate fate;
    };
    const Case cases[] = {
        {0, 10, ShipFate::Sunk},          {1000, 101, ShipFate::Wrecked},
        {1000, 100, ShipFate::Afloat},    {30, 101, ShipFate::Crippled},
        {30, 100, ShipFate::Afloat},      {30, 0, ShipFate::Afloat},
    };
    for (const Case& c : cases) {
        Ship sh;
        sh.flotation = c.flotation;
        sh.damage = c.damage;
        EXPECT_EQ(shipFate(sh), c.fate) << c.flotation << " " << c.damage;
    }
    BattleState s;
    twoShips(s);
    BatchTotals t = emptyTotals(s);
    BattleOutcome won;
    won.winner = 1;
    won.minutes = 10;
    won.fate[1] = ShipFate::Sunk;
    won.fate[2] = ShipFate::Afloat;
    won.damage[2] = 30;
    won.shipsLost[1] = 1;
    BattleOutcome drawn;
    drawn.minutes = 20;
    drawn.fate[1] = drawn.fate[2] = ShipFate::Afloat;
    addOutcome(t, won);
    addOutcome(t, drawn);
    EXPECT_EQ(t.wins[1], 1);
    EXPECT_EQ(t.draws, 1);
    EXPECT_EQ(t.ships[0].fates[0], 1);
    EXPECT_EQ(t.ships[1].fates[3], 2);
    const std::string text = formatTotals(t, BatchOptions{}, "TEST");
    EXPECT_NE(text.find("Side 2 won 50.0% (standard error 35.4%), classic, mean ships lost 0.00"),
              std::string::npos) << text;
    EXPECT_NE(text.find("Side 1 won 0.0% (standard error 0.0%), classic, mean ships lost 0.50"),
              std::string::npos) << text;
    EXPECT_NE(text.find("Mean length 15.0 minutes"), std::string::npos) << text;
    const auto json = nlohmann::json::parse(formatTotalsJson(t, BatchOptions{}, "TEST"));
    EXPECT_EQ(json["ships"][0]["name"], "A");
    EXPECT_EQ(json["ships"][0]["side"], 1);
    EXPECT_EQ(json["ships"][0]["sunk"], 1);
    EXPECT_EQ(json["ships"][1]["meanDamage"], 15.0);
    EXPECT_EQ(json["sides"][1]["won"], 1);
    EXPECT_EQ(json["sides"][1]["opponent"], "classic");
    EXPECT_DOUBLE_EQ(json["sides"][1]["wonShare"].get<double>(), 50.0);
    EXPECT_NEAR(json["sides"][1]["wonStandardError"].get<double>(), 35.355, 0.001);
    EXPECT_DOUBLE_EQ(json["sides"][0]["meanShipsLost"].get<double>(), 0.5);
}

// Whatever a scenario that passes the checks holds, the output is JSON and UTF-8: names of 8-bit
// text as the screen shows them (a byte that is not UTF-8 is the character of its number), and
// an infinite mean (a shell weight of 1e38 makes one) as null with a warning naming it.
TEST(Batch, JsonOfExtremeScenariosIsValid) {
    BattleState s;
    twoShips(s);
    s.ship(1).name = "K\xd6LN\x1b[2J";
    s.ship(2).name = "CAF\xc3\xa9";  // UTF-8 already: stays one character
    BatchTotals t = emptyTotals(s);
    BattleOutcome o;
    o.minutes = 5;
    o.damage[1] = std::numeric_limits<float>::infinity();
    o.damage[2] = -std::numeric_limits<float>::infinity();
    addOutcome(t, o);
    std::vector<std::string> warnings;
    const std::string text = formatTotalsJson(t, BatchOptions{}, "\x80SEA", &warnings);
    nlohmann::json json;
    ASSERT_NO_THROW(json = nlohmann::json::parse(text)) << text;  // parse checks the UTF-8 too
    EXPECT_EQ(json["scenario"], "\u0080SEA");
    EXPECT_EQ(json["ships"][0]["name"], "K\u00d6LN\x1b[2J");
    EXPECT_EQ(json["ships"][1]["name"], "CAF\u00e9");
    EXPECT_TRUE(json["ships"][0]["meanDamage"].is_null());
    EXPECT_TRUE(json["ships"][1]["meanDamage"].is_null());
    EXPECT_EQ(text.find('\x1b'), std::string::npos);  // control bytes escaped
    ASSERT_EQ(warnings.size(), 4u);  // the two ships, then their sides' summed damage
    EXPECT_NE(warnings[0].find("ship 1 (K\u00d6LN?[2J)"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("meanDamage is inf: written as null"), std::string::npos)
        << warnings[0];
    EXPECT_NE(warnings[1].find("meanDamage is -inf"), std::string::npos) << warnings[1];
    EXPECT_NE(warnings[2].find("side 1 meanDamage is inf"), std::string::npos) << warnings[2];
}

TEST(Batch, BadFilesAreNamed) {
    TrainingFolder dir;
    TempDir::write("short.kv", "abc");
    TempDir::write("noland.kv", slurp("sea/TRAINING.KV"));  // names TRAINING.LND, not in this folder
    fs::create_directory("bad");
    TempDir::write("bad/TRAINING.KV", slurp("sea/TRAINING.KV"));
    TempDir::write("bad/training.lnd", "1, 2\nx12, 3\n");
    fs::create_directory("folder.kv");
    ASSERT_EQ(mkfifo("pipe.kv", 0600), 0);
    struct Case {
        const char* path;
        const char* names;  // in the error line
    };
    const Case cases[] = {
        {"missing.kv", "missing.kv: no such file"},
        {"folder.kv", "folder.kv: not a regular file"},
        {"pipe.kv", "pipe.kv: not a regular file"},
        {"/dev/null", "null: not a regular file"},
        {"short.kv", "short.kv"},
        {"noland.kv", "TRAINING.LND"},
        {"bad/TRAINING.KV", "TRAINING.LND"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        BattleState s;
        std::string error;
        EXPECT_FALSE(loadBatchScenario(c.path, s, error));
        EXPECT_NE(error.find(c.names), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

// Exchanging the sides of a scenario changes nothing for either force, whichever opponent commands
// both sides: each force's share of wins, and its mean damage battle by battle (the same seeds on
// both), agree within 3 standard errors; and as the rules treat both sides alike, each battle
// ends exactly as its copy does. Dodging torpedoes for side 2 alone fails this.
TEST(Batch, ExchangingTheSidesChangesNoForcesFigures) {
    TrainingFolder dir;
    BattleState base;
    std::string error;
    ASSERT_TRUE(loadBatchScenario("sea/TRAINING.KV", base, error)) << error;
    BattleState exchanged = base;
    for (int k = 1; k <= exchanged.count(); ++k)
        exchanged.ship(k).side = 1 - exchanged.ship(k).side;

    constexpr int kBattles = 40;
    for (Opponent opponent : {Opponent::Classic, Opponent::Tactician}) {
        SCOPED_TRACE(std::string(opponentName(opponent)));
        BatchOptions o;
        o.opponent = {opponent, opponent};
        int won[2] = {0, 0};  // battles the force of the first ship won, as side 1 and as side 2
        double sum = 0, sumSquares = 0;  // of its damage as side 1 less its damage as side 2
        int unlike = 0;                  // battles that ended otherwise than their copy
        for (int b = 0; b < kBattles; ++b) {
            const BattleOutcome first = runBatchBattle(base, o, b);
            const BattleOutcome second = runBatchBattle(exchanged, o, b);
            won[0] += first.winner == base.ship(1).sideIndex() ? 1 : 0;
            won[1] += second.winner == exchanged.ship(1).sideIndex() ? 1 : 0;
            double d = 0;
            for (int k = 1; k <= base.count(); ++k) {
                const auto i = static_cast<size_t>(k);
                if (base.ship(k).side == base.ship(1).side) d += first.damage[i] - second.damage[i];
                if (first.damage[i] != second.damage[i] || first.fate[i] != second.fate[i])
                    ++unlike;
            }
            sum += d;
            sumSquares += d * d;
        }
        const double p0 = won[0] / double(kBattles), p1 = won[1] / double(kBattles);
        const double winsError = std::sqrt((p0 * (1 - p0) + p1 * (1 - p1)) / kBattles);
        EXPECT_LE(std::abs(p0 - p1), 3 * winsError + 1e-9) << won[0] << " and " << won[1];
        const double mean = sum / kBattles;
        const double spread = std::sqrt(std::max(0.0, sumSquares / kBattles - mean * mean));
        EXPECT_LE(std::abs(mean), 3 * spread / std::sqrt(double(kBattles)) + 1e-9) << mean;
        EXPECT_EQ(unlike, 0);
    }
}

}  // namespace
}  // namespace kvtest
