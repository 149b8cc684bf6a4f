/*
 * Tests the land-text parser and the disk loader that fill a battle's coastline and shoal tables.
 * parseLandText is checked for how pairs, separators and triples build the tables, for accepted
 * and refused number forms, and for refusals that give the line and the fault. The exact table
 * limits are also checked. loadLandFile is checked for following names from one file to another
 * regardless of letter case, for stopping a loop of such names, and for leaving the battle without
 * land after any failure. Two helpers flatten the 1-based tables into vectors so whole results
 * compare in one expectation.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <utility>
#include <vector>

#include "core/land_file.h"
#include "tests/support/temp_dir.h"

using namespace kv;
namespace fs = std::filesystem;

namespace {

using Points = std::vector<std::pair<float, float>>;
struct Shoal { float x, y, r2; };

// Reads entries 1 through coastPointCount, so index 0 of the arrays never takes part in a
// comparison.
Points coast(const BattleState& s) {
    Points p;
    for (int k = 1; k <= s.coastPointCount; ++k)
        p.emplace_back(s.coastX[static_cast<size_t>(k)], s.coastY[static_cast<size_t>(k)]);
    return p;
}

// Flattens each shoal into x, y and squared radius, so two shoals give six values.
std::vector<float> shoalList(const BattleState& s) {
    std::vector<float> v;
    for (int k = 1; k <= s.shoalCount; ++k) {
        const auto i = static_cast<size_t>(k);
        v.insert(v.end(), {s.shoalX[i], s.shoalY[i], s.shoalRadiusSquared[i]});
    }
    return v;
}

using kvtest::TempDir;

}  // namespace

TEST(LandFile, SectionsSeparatorsAndTheZeroTriple) {
    struct Case {
        const char* what;
        const char* text;
        Points coast;
        std::vector<float> shoals;
    } cases[] = {
        {"two points, one per line", "10, 20\n30, 40\n", {{10, 20}, {30, 40}}, {}},
        {"a pair over two lines, blanks as separators", "10\n20 30   40", {{10, 20}, {30, 40}}, {}},
        {"separator counts, two shoals",
         "1,1\n2,2\n3,3\n4,4\n5,5\n99,0\n7,8,2.25\n-1.5,3E1,4\n",
         {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {99, 0}},
         {7, 8, 2.25f, -1.5f, 30, 4}},
        {"the zero triple switches back to coastline",
         "0,0\n5,5\n99,0\n3,3,1\n0,0,0\n10,10\n12,12\n99,0\n",
         {{0, 0}, {5, 5}, {99, 0}, {10, 10}, {12, 12}, {99, 0}},
         {3, 3, 1}},
        {"a single point", "4,4\n", {{4, 4}}, {}},
        {"a single point and a separator", "4,4\n99,0\n6,6,1\n", {{4, 4}, {99, 0}}, {6, 6, 1}},
        {"empty file", "", {}, {}},
        {"only blank lines, CR LF", "\r\n  \r\n", {}, {}},
        {"99 later in a section is only a separator", "1,2\n99,5\n", {{1, 2}, {99, 5}}, {}},
        {"number forms", "+1.,-.5\n2D1 1e-50\n", {{1, -0.5f}, {20, 0}}, {}},
        {"too small for any type is zero", "1e-999,-0.0001e-400\n", {{0, 0}}, {}},
        {"the end-of-file mark ends the text", "1,2\n3,4\n\x1a", {{1, 2}, {3, 4}}, {}},
        {"nothing after the mark counts", "1,2\x1a\x1a" "3,junk", {{1, 2}}, {}},
    };
    for (const Case& c : cases) {
        auto s = std::make_unique<BattleState>();
        // Both counts are preset to 9, so the empty-file cases would show leftover entries if the
        // parser did not clear the tables first.
        s->coastPointCount = 9;  // cleared first
        s->shoalCount = 9;
        std::string error;
        // The file name only appears in error messages; every case here must parse.
        ASSERT_TRUE(parseLandText(c.text, "T.LND", *s, error)) << c.what << ": " << error;
        EXPECT_EQ(coast(*s), c.coast) << c.what;
        EXPECT_EQ(shoalList(*s), c.shoals) << c.what;
    }
}

TEST(LandFile, InvalidTextIsRefusedNamingTheLineAndFault) {
    std::string hundred;
    for (int k = 0; k < 100; ++k) hundred += std::to_string(k + 100) + ",1\n";
    std::string fortyShoals = "1,1\n99,0\n";
    for (int k = 0; k < 40; ++k) fortyShoals += "5,5,1\n";
    // The expected messages quote at most 20 characters of a bad token: 400 sevens are reported as
    // 20 sevens. 4e99 and 1e39 are refused because they exceed the largest float.
    struct Case { std::string text, message; } cases[] = {
        {"10,20\n30,abc\n", "line 2: \"abc\" is not a number"},
        {"10,20\n30", "line 2: file ends inside a coastline pair"},
        {"1,1\n99,0\n3,3\n", "line 3: file ends inside a shoal triple"},
        {"1,1\n99,0\n3,3,1\n4,4,x1\n", "line 4: \"x1\" is not a number"},
        {"1,2\n3,4e99\n", "line 2: \"4e99\" is not a number"},
        {"1,2\n3,1e39\n", "line 2: \"1e39\" is not a number"},
        // Beyond the range of a double, too large is refused all the same.
        {"1,2\n3,1e999\n", "line 2: \"1e999\" is not a number"},
        {"1,2\n-1e999,3\n", "line 2: \"-1e999\" is not a number"},
        {"1,2\n3," + std::string(400, '7') + "\n", "line 2: \"77777777777777777777\" is not a number"},
        {"1,2\n3,0.00" + std::string(400, '7') + "e500\n",
         "line 2: \"0.007777777777777777\" is not a number"},
        {"1,2\n+-3,1\n", "line 2: \"+-3\" is not a number"},
        {"1,2\n3,nan\n", "line 2: \"nan\" is not a number"},
        {hundred + "7,7\n", "line 101: more than 100 coastline entries"},
        {fortyShoals + "6,6,2\n", "line 43: more than 40 shoals"},
        {"99,0\nOTHER\n", "line 1: names another land file, which only a land file read from disk may do"},
    };
    for (const Case& c : cases) {
        auto s = std::make_unique<BattleState>();
        std::string error;
        EXPECT_FALSE(parseLandText(c.text, "COAST.LND", *s, error)) << c.message;
        // A refusal is the file name as given, a colon, then the line and fault.
        EXPECT_EQ(error, "COAST.LND: " + c.message);
    }
    // Exactly the limits are fine.
    auto s = std::make_unique<BattleState>();
    std::string error;
    EXPECT_TRUE(parseLandText(hundred, "T.LND", *s, error)) << error;
    EXPECT_EQ(s->coastPointCount, 100);
    EXPECT_TRUE(parseLandText(fortyShoals, "T.LND", *s, error)) << error;
    EXPECT_EQ(s->shoalCount, 40);
}

TEST(LandFile, LoadFollowsTheRedirectInAnyCaseAndStopsALoop) {
    TempDir dir;
    // Start.LND names "north sea x", which is found as "NORTH SEA X.lnd", which in turn names
    // real.Lnd. This chain of two redirects checks case-insensitive matching of both names and
    // extensions.
    TempDir::write("Start.LND", "99, 0\nnorth sea x, ignored\n5,5\n");
    TempDir::write("NORTH SEA X.lnd", "99,0\nReal\n");
    TempDir::write("real.Lnd", "1,1\n2,2\n99,0\n3,3,1\n");
    // The quoted name is still matched, as the expected loop message names SELF.LND.
    TempDir::write("SELF.LND", "99,0\n\"self\"\n");
    TempDir::write("A.LND", "99,0\nB\n");
    TempDir::write("B.LND", "99,0\na\n");
    TempDir::write("BAD.LND", "1,1\n2,x\n");
    TempDir::write("UP.LND", "99,0\n../ESCAPE\n");
    TempDir::write("GONE.LND", "99,0\nNOWHERE\n");

    auto s = std::make_unique<BattleState>();
    std::string message = "old";
    loadLandFile(*s, "start", message);
    // A successful load replaces the earlier text "old" with an empty message.
    EXPECT_EQ(message, "");
    EXPECT_EQ(coast(*s), (Points{{1, 1}, {2, 2}, {99, 0}}));
    EXPECT_EQ(shoalList(*s), (std::vector<float>{3, 3, 1}));

    for (const char* none : {"NONE", ""}) {  // a landless save, or no name: no land, no message
        loadLandFile(*s, none, message);
        EXPECT_EQ(message, "");
        EXPECT_EQ(s->coastPointCount, 1);
        EXPECT_EQ(s->shoalCount, 0);
    }

    struct Case { const char* name; std::string message; } cases[] = {
        {"SELF", "SELF.LND: names SELF.LND again; the land files refer to each other in a loop"},
        {"a", "B.LND: names A.LND again; the land files refer to each other in a loop"},
        {"bad", "BAD.LND: line 2: \"x\" is not a number"},
        {"up", "UP.LND: \"../ESCAPE\" is not a land file name in this directory"},
        {"gone", "GONE.LND: names NOWHERE.LND, which does not exist"},
    };
    for (const Case& c : cases) {
        // Reloading real land before each case lets the zero counts below prove that the failure
        // removed existing land.
        loadLandFile(*s, "real", message);  // land present before each failing load
        ASSERT_EQ(s->coastPointCount, 3);
        loadLandFile(*s, c.name, message);
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(s->coastPointCount, 0) << c.name;  // landless
        EXPECT_EQ(s->shoalCount, 0) << c.name;
        // The first coastline entry is checked too, so a failure must clear the table entries and
        // not only the count.
        EXPECT_EQ(s->coastX[1], 0) << c.name;
    }
}
