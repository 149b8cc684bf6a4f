#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "core/land_file.h"
#include "core/scenario_file.h"
#include "core/scenario_text.h"
#include "core/ship_fields.h"

using namespace kv;

namespace {

std::string readText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string notesText(const std::vector<ScenarioNote>& notes) {
    std::string out;
    for (const auto& n : notes) out += formatNote("t.toml", n) + "\n";
    return out;
}

// A state as a file could hold it, every stored field filled through the field tables: every
// scaled field an integer / 10 (or / 100), every single-precision value any finite bit pattern,
// names of printable ASCII with quotes and backslashes among them.
struct StateMaker {
    std::mt19937 rng;
    explicit StateMaker(unsigned seed) : rng(seed) {}

    int16_t i16() { return static_cast<int16_t>(static_cast<uint16_t>(rng())); }
    float single() {
        for (;;) {
            const auto bits = static_cast<uint32_t>(rng());
            float f;
            std::memcpy(&f, &bits, sizeof f);
            if (std::isfinite(f)) return f;
        }
    }
    std::string text(size_t maxLen) {
        std::string s(rng() % (maxLen + 1), ' ');
        for (char& c : s) c = static_cast<char>(0x20 + rng() % 95);
        while (!s.empty() && s.back() == ' ') s.pop_back();  // a file name loses them anyway
        return s;
    }

    // Any value the field's encoding holds that the game accepts when it loads a file.
    template <class R>
    void fill(const StoredField<R>& f, R& r) {
        if (f.isWhole()) {
            r.*f.whole = i16();
            return;
        }
        float& v = r.*f.real;
        const int scale = scaleOf(f.stored);
        switch (f.limit) {
        case Limit::Side:
            v = static_cast<float>(rng() % 2);
            return;
        case Limit::Rudder:
            v = (rng() % 4 == 0) ? -static_cast<float>(1 + rng() % 2)
                                 : static_cast<float>(rng() % 32768) / 10.0f;
            return;
        case Limit::Course:
            v = static_cast<float>(rng() % static_cast<unsigned>(360 * scale)) /
                static_cast<float>(scale);
            return;
        default:
            v = f.stored == Stored::Single
                    ? single()
                    : static_cast<float>(i16()) / static_cast<float>(scale);
        }
    }

    BattleState make() {
        BattleState s;
        clearBattleState(s);
        const int n = 1 + static_cast<int>(rng() % MAX_SHIPS);
        s.shipCount = static_cast<float>(n);
        s.landFileName = text(8);
        s.landFileName.resize(8, ' ');
        for (int i = 1; i <= n; ++i) {
            Ship& sh = s.ship(i);
            sh.name = text(SHIP_NAME_BYTES);
            for (const auto& f : SHIP_FIELDS) fill(f, sh);
            for (int k = 1; k <= GUN_GROUPS; ++k) {
                if (rng() % 3 == 0) continue;  // an absent group
                for (const auto& f : GUN_FIELDS) fill(f, sh.guns[static_cast<size_t>(k)]);
            }
            for (const auto& f : TORPEDO_FIELDS) fill(f, sh.torpedoes);
        }
        const int spreads = static_cast<int>(rng() % 4);
        for (int j = 1; j <= spreads; ++j) {
            TorpedoSpread& sp = s.spreads[static_cast<size_t>(j)];
            for (const auto& f : SPREAD_FIELDS) fill(f, sp);
            sp.target = static_cast<float>(1 + rng() % static_cast<unsigned>(n));
            sp.countAndDiameter = 1.5f + static_cast<float>(rng() % 1000) / 7.0f;
        }
        return s;
    }
};

}  // namespace

// Bytes -> text -> bytes gives back the very same file, for files with every kind of value:
// lengths that truncation would lower, negative and tiny singles, odd names, spreads.
TEST(ScenarioTextRoundTrip, FileToTextToFileKeepsEveryByte) {
    StateMaker maker(20261212);
    for (int round = 0; round < 40; ++round) {
        const BattleState s = maker.make();
        const std::vector<uint8_t> original = encodeScenario(s, nullptr);
        BattleState decoded;
        std::string error;
        ASSERT_TRUE(decodeScenario(original, "R.KV", decoded, error)) << error;
        const std::string text = scenarioToText(decoded, "R");

        std::vector<uint8_t> again;
        std::vector<ScenarioNote> notes;
        ASSERT_TRUE(compileScenarioText(text, again, notes)) << notesText(notes) << text;
        ASSERT_EQ(again, original) << "round " << round << "\n" << text;
    }
}

TEST(ScenarioTextRoundTrip, NumbersAreWrittenAsAPersonWouldWriteThem) {
    EXPECT_EQ(formatScaled(5549, 1), "554.9");
    EXPECT_EQ(formatScaled(-5, 1), "-0.5");
    EXPECT_EQ(formatScaled(800, 2), "8.00");
    EXPECT_EQ(formatScaled(-32768, 2), "-327.68");
    EXPECT_EQ(formatSingle(0.1f), "0.1");
    EXPECT_EQ(formatSingle(256.0f), "256.0");
    EXPECT_EQ(formatSingle(-0.0f), "-0.0");
    EXPECT_EQ(formatSingle(1e20f), "1e+20");

    BattleState s;
    clearBattleState(s);
    s.shipCount = 1;
    s.ship(1).name = "HOOD";
    s.ship(1).length = 554.9f;
    s.ship(1).side = 1;
    s.ship(1).shipsInGroup = 2;
    s.ship(1).guns[1].calibre = 15.0f;
    s.ship(1).guns[1].turrets = 2;
    const std::string text = scenarioToText(s, "T");
    EXPECT_NE(text.find("\nname = \"HOOD\"\nlength = 554.9\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nside = 1\n"), std::string::npos);
    EXPECT_NE(text.find("\nshipsInGroup = 2\n"), std::string::npos);
    EXPECT_NE(text.find("[ship.Fwd]\nturrets = 2\n"), std::string::npos);
    EXPECT_NE(text.find("calibre = 15.00\n"), std::string::npos);
    EXPECT_EQ(text.find("[ship.Aft]"), std::string::npos);  // absent groups are left out
    EXPECT_EQ(text.find("[ship.torpedoes]"), std::string::npos);
}

// Every bundled scenario compiles without a single fault or warning, and its land file (when it
// has one) reads cleanly and puts no ship on a shoal.
TEST(ScenarioTextBundled, CompileAndCheckClean) {
    namespace fs = std::filesystem;
    int seen = 0;
    for (const auto& e : fs::directory_iterator(fs::path(KV_SOURCE_DIR) / "scenarios")) {
        if (e.path().extension() != ".toml") continue;
        ++seen;
        SCOPED_TRACE(e.path().filename().string());
        std::vector<uint8_t> bytes;
        std::vector<ScenarioNote> notes;
        ASSERT_TRUE(compileScenarioText(readText(e.path()), bytes, notes)) << notesText(notes);
        EXPECT_TRUE(notes.empty()) << notesText(notes);

        BattleState s;
        std::string error;
        ASSERT_TRUE(decodeScenario(bytes, "B.KV", s, error)) << error;
        std::string land = s.landFileName;
        while (!land.empty() && land.back() == ' ') land.pop_back();
        if (land == "NONE") continue;
        std::string lower = land;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const fs::path lnd = e.path().parent_path() / (lower + ".lnd");
        ASSERT_TRUE(fs::exists(lnd)) << lnd;
        BattleState tables;
        ASSERT_TRUE(parseLandText(readText(lnd), "L.LND", tables, error)) << error;
        EXPECT_GE(tables.coastPointCount, 2);
        EXPECT_GE(tables.shoalCount, 1);
        std::vector<ScenarioNote> landNotes;
        checkLand(tables, landNotes);
        checkShipsAgainstLand(s, tables, landNotes);
        EXPECT_TRUE(landNotes.empty()) << notesText(landNotes);
    }
    EXPECT_GE(seen, 2);
}

// A scenario text with many faults reports each of them on its own line, with the line number.
TEST(ScenarioTextCheck, EveryFaultWithItsLine) {
    const std::string text =
        "land = \"TOOLONGNAME\"\n"            // 1: longer than 8
        "\n"
        "[[ship]]\n"                          // 3: missing beam
        "name = \"A VERY LONG SHIP NAME XX\"\n"  // 4: longer than 20
        "length = 4000.0\n"                   // 5: beyond -3276.8..3276.7
        "beltArmour = 3.0\n"                  // 6: unknown field
        "beltArmor = \"thick\"\n"             // 7: not a number
        "deckArmor = 1.0\n"
        "flotation = 3.0\n"
        "maxSpeed = 30.0\n"
        "turnRate = 100.0\n"
        "radar = 1.0\n"
        "side = 2\n"                          // 13: only after the values read; see below
        "orderedCourse = 0.0\n"
        "orderedSpeed = 0.0\n"
        "damageFactor = 100.0\n"
        "shipsInGroup = 1\n"
        "x = 1e39\n"                          // 18: too large for a single
        "y = 0.0\n"
        "course = 12.5\n"                     // 20: whole degrees (a warning)
        "speed = 0.0\n"
        "\n"
        "[ship.Fwd]\n"                        // 23: missing barrelLength
        "turrets = 40000\n"                   // 24: beyond int16
        "gunsPerTurret = 2.5\n"               // 25: not whole
        "rateOfFire = 3.0\n"
        "ammunition = 100\n"
        "calibre = 400.0\n"                   // 28: beyond -327.68..327.67
        "maxRange = 10.0\n"
        "sideArmor = 1.0\n"
        "topArmor = 1.0\n"
        "trainLeft = 210.0\n"
        "trainRight = 150.0\n"
        "magazines = 1\n"
        "shellWeight = 100.0\n"
        "\n"
        "[ship.Rear]\n"                       // 37: unknown group
        "turrets = 1\n";
    BattleState s;
    std::vector<ScenarioNote> notes;
    EXPECT_FALSE(scenarioFromText(text, s, notes));
    struct Want { int line; const char* words; bool warning = false; } wants[] = {
        {1, "land: \"TOOLONGNAME\" is longer than 8 characters"},
        {3, "ship 1: missing field beam"},
        {4, "is longer than 20 characters"},
        {5, "length: 4000 does not fit its stored field (-3276.8 to 3276.7)"},
        {6, "unknown field beltArmour"},
        {7, "beltArmor: must be a number"},
        {18, "x: 1e+39 does not fit a single-precision value"},
        {20, "course: 12.5 is stored as 12", true},
        {23, "Fwd: missing field barrelLength"},
        {24, "Fwd turrets: 40000 does not fit its stored field (-32768 to 32767)"},
        {25, "Fwd gunsPerTurret: 2.5 must be a whole number"},
        {28, "Fwd calibre: 400 does not fit its stored field (-327.68 to 327.67)"},
        {37, "unknown field Rear"},
    };
    ASSERT_EQ(notes.size(), std::size(wants)) << notesText(notes);
    for (size_t k = 0; k < notes.size(); ++k) {
        EXPECT_EQ(notes[k].line, wants[k].line) << notesText(notes);
        EXPECT_EQ(notes[k].warning, wants[k].warning);
        EXPECT_NE(notes[k].text.find(wants[k].words), std::string::npos)
            << notes[k].text << " / " << wants[k].words;
    }
}

// Faults the format allows but the game cannot play, and warnings for values that are legal
// but suspicious; warnings alone leave the scenario valid.
TEST(ScenarioTextCheck, GameFaultsAndWarnings) {
    auto ship = [](const std::string& name, int side, const std::string& groups) {
        return "[[ship]]\nname = \"" + name +
               "\"\nlength = 300.0\nbeam = 30.0\nbeltArmor = 0.0\ndeckArmor = 0.0\n"
               "flotation = 1.0\nmaxSpeed = 30.0\nturnRate = 100.0\nradar = 1.0\nside = " +
               std::to_string(side) +
               "\norderedCourse = 0.0\norderedSpeed = 0.0\ndamageFactor = 100.0\n"
               "shipsInGroup = 1\nx = 0.0\ny = 0.0\ncourse = 0\nspeed = 0.0\n" + groups;
    };
    auto group = [](const std::string& pos, const std::string& left, const std::string& right) {
        return "[ship." + pos +
               "]\nturrets = 1\ngunsPerTurret = 2\nrateOfFire = 3.0\nammunition = 100\n"
               "calibre = 5.00\nmaxRange = 9.0\nsideArmor = 0.5\ntopArmor = 0.5\ntrainLeft = " +
               left + "\ntrainRight = " + right +
               "\nmagazines = 1\nshellWeight = 55.0\nbarrelLength = 38\n";
    };
    // Ship 1 (lines 1-19) has no weapons; ship 2 (from line 20) has an Aft arc through the bow.
    const std::string warnings = ship("UNARMED", 0, "") + ship("BACKWARDS", 1, group("Aft", "330.0", "30.0"));
    BattleState s;
    std::vector<ScenarioNote> notes;
    EXPECT_TRUE(scenarioFromText(warnings, s, notes)) << notesText(notes);
    ASSERT_EQ(notes.size(), 2u) << notesText(notes);
    EXPECT_EQ(notes[0].line, 1);
    EXPECT_TRUE(notes[0].warning);
    EXPECT_NE(notes[0].text.find("no guns and no torpedoes"), std::string::npos);
    EXPECT_EQ(notes[1].line, 20 + 19 + 9);  // trainLeft of the Aft group
    EXPECT_NE(notes[1].text.find("Aft: training arc 330..30 is empty"), std::string::npos)
        << notes[1].text;

    notes.clear();
    const std::string faults = ship("ONE", 3, group("Fwd", "210.0", "150.0")) +
                               "[[spread]]\ntarget = 5.0\nspeed = 36.0\ncourse = 0.0\n"
                               "endTime = 5.0\ncountAndDiameter = 4.21\nx = 0.0\ny = 0.0\n"
                               "launchTime = 0.0\nspreadAngle = 1.0\nrange = 1.0\n"
                               "bearing = 0.0\nwarhead = 500.0\n";
    EXPECT_FALSE(scenarioFromText(faults, s, notes));
    std::string all = notesText(notes);
    EXPECT_NE(all.find("t.toml:11: ship 1 (ONE): side 3 must be 0 or 1"), std::string::npos) << all;
    EXPECT_NE(all.find("t.toml:34: spread 1: target must be a ship number from 1 to 1"),
              std::string::npos) << all;
}

// Courses outside the circle, as an older file or a hand-edited text may hold them, are brought
// into it when the text is read, each with a warning on its line.
TEST(ScenarioTextCheck, CoursesOutsideTheCircleAreBroughtIntoIt) {
    BattleState s;
    clearBattleState(s);
    s.shipCount = 1;
    s.ship(1).name = "ONE";
    s.ship(1).orderedCourse = 360;
    s.ship(1).course = -90;
    const std::string text = scenarioToText(s, "T");
    BattleState back;
    std::vector<ScenarioNote> notes;
    ASSERT_TRUE(scenarioFromText(text, back, notes)) << notesText(notes);
    EXPECT_EQ(back.ship(1).orderedCourse, 0);
    EXPECT_EQ(back.ship(1).course, 270);
    const std::string all = notesText(notes);
    EXPECT_NE(all.find(":17: warning: ship 1 (ONE) orderedCourse: 360 is taken as 0.0"),
              std::string::npos) << all;
    EXPECT_NE(all.find(":23: warning: ship 1 (ONE) course: -90 is taken as 270"),
              std::string::npos) << all;
}

TEST(ScenarioTextCheck, SyntaxErrorsAndLimits) {
    BattleState s;
    std::vector<ScenarioNote> notes;
    EXPECT_FALSE(scenarioFromText("land = \"X\"\n[[ship]\nname = 1\n", s, notes));
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].line, 2);

    std::string many;
    for (int i = 0; i < 51; ++i) many += "[[ship]]\nname = \"S\"\n";
    notes.clear();
    EXPECT_FALSE(scenarioFromText(many, s, notes));
    bool limit = false;
    for (const auto& n : notes)
        if (n.text.find("more than 50 ships") != std::string::npos) {
            limit = true;
            EXPECT_EQ(n.line, 101);
        }
    EXPECT_TRUE(limit) << notesText(notes);

    notes.clear();
    EXPECT_FALSE(scenarioFromText("land = \"X\"\n", s, notes));
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].text.find("no ships"), std::string::npos);
}

// A key or a nesting far deeper than any scenario is refused with one line before the parser
// descends into it (40,000 parts exhausted its stack); strings and comments full of dots and
// brackets are not counted.
TEST(ScenarioTextCheck, DeepKeysAndNestingAreRefusedBeforeParsing) {
    std::string parts;
    for (int i = 0; i < 40000; ++i) parts += "a.";
    struct Case { std::string text; int line; const char* words; } cases[] = {
        {"land = \"X\"\n[" + parts + "b]\n", 2, "a key of more than 32 dotted parts"},
        {"\n" + parts + "b = 1\n", 2, "a key of more than 32 dotted parts"},
        {"x = " + std::string(40000, '[') + "\n", 1, "nested deeper than 32 levels"},
        {"x = " + std::string(40000, '{') + "\n", 1, "nested deeper than 32 levels"},
    };
    for (const auto& c : cases) {
        BattleState s;
        std::vector<ScenarioNote> notes;
        EXPECT_FALSE(scenarioFromText(c.text, s, notes));
        ASSERT_EQ(notes.size(), 1u) << notesText(notes);
        EXPECT_EQ(notes[0].line, c.line);
        EXPECT_NE(notes[0].text.find(c.words), std::string::npos) << notes[0].text;
    }
    // Dots and brackets inside texts and comments are the text's own.
    const std::string quiet = "# " + parts + std::string(100, '[') + "\nland = \"" +
                              std::string(60, '.') + "\"\nx = '''" + std::string(60, '{') +
                              "'''\n";
    BattleState s;
    std::vector<ScenarioNote> notes;
    EXPECT_FALSE(scenarioFromText(quiet, s, notes));
    for (const auto& n : notes) EXPECT_EQ(n.text.find("dotted"), std::string::npos) << n.text;
    for (const auto& n : notes) EXPECT_EQ(n.text.find("nested"), std::string::npos) << n.text;
}

// Values the format holds but no ship can have are loaded as they are, each with a warning on its
// line: a figure below 0, a position or a shell weight or a torpedo speed of 1e30.
TEST(ScenarioTextCheck, ImpossibleValuesAreWarnedOneByOne) {
    BattleState s;
    clearBattleState(s);
    s.shipCount = 2;
    s.ship(1).name = "ODD";
    s.ship(2).name = "FOE";
    s.ship(2).side = 1;
    for (int i = 1; i <= 2; ++i) {
        s.ship(i).flotation = 30;
        s.ship(i).damageFactor = 1;
        s.ship(i).shipsInGroup = 1;
        s.ship(i).guns[1].turrets = 1;
        s.ship(i).guns[1].gunsPerTurret = 1;
        s.ship(i).guns[1].maxRange = 10;
        s.ship(i).guns[1].trainLeft = 210;
        s.ship(i).guns[1].trainRight = 150;
    }
    Ship& o = s.ship(1);
    o.length = -100;
    o.beltArmor = -3;
    o.speed = -5;
    o.y = -1e30f;
    o.guns[1].ammunition = -10;
    o.guns[1].calibre = -8;
    o.guns[1].shellWeight = 1e30f;
    o.guns[2].barrelLength = -45;
    o.torpedoes.reloads = -2;
    o.torpedoes.mediumSpeed = -1e30f;  // below 0: one warning, not two
    o.torpedoes.highSpeed = 3000;
    o.turnRate = -1;  // a jammed rudder: no warning
    std::vector<ScenarioNote> notes;
    ScenarioLines lines;
    BattleState back;
    ASSERT_TRUE(scenarioFromText(scenarioToText(s, "T"), back, notes, &lines)) << notesText(notes);
    const std::string all = notesText(notes);
    const char* wants[] = {
        "ship 1 (ODD): length -100.0 is below 0",
        "ship 1 (ODD): beltArmor -3.0 is below 0",
        "ship 1 (ODD): speed -5.0 is below 0",
        "ship 1 (ODD): y -1e+30 is beyond what any ship can have",
        "ship 1 (ODD) Fwd: ammunition -10 is below 0",
        "ship 1 (ODD) Fwd: calibre -8.00 is below 0",
        "ship 1 (ODD) Fwd: shellWeight 1e+30 is beyond what any ship can have (at most 100000)",
        "ship 1 (ODD) Aft: barrelLength -45 is below 0",
        "ship 1 (ODD) torpedoes: reloads -2 is below 0",
        "ship 1 (ODD) torpedoes: mediumSpeed -1e+30 is below 0",
        "ship 1 (ODD) torpedoes: highSpeed 3000.0 is beyond what any ship can have (at most 1000)",
    };
    for (const char* w : wants) EXPECT_NE(all.find(w), std::string::npos) << w << "\n" << all;
    size_t warnings = 0;
    for (const auto& n : notes) {
        const bool impossible = n.text.find("which no ship") != std::string::npos ||
                                n.text.find("beyond what") != std::string::npos;
        warnings += impossible;
        if (impossible) {
            EXPECT_EQ(n.text.find("FOE"), std::string::npos) << n.text;
        }
    }
    EXPECT_EQ(warnings, std::size(wants));
    for (const auto& n : notes) EXPECT_GT(n.line, 0) << n.text;
    // The game loads them as they are.
    EXPECT_EQ(back.ship(1).guns[1].shellWeight, 1e30f);
}
