// The settings file of a scenario: every field read, each fault refused with one line naming the
// file and its line, and the ships it names found in the scenario.
#include <gtest/gtest.h>

#include <string>

#include "core/scenario_settings.h"

using namespace kv;

namespace {

// Two ships a side: side 0 "HOOD", "PRINCE OF WALES"; side 1 "BISMARCK", "PRINZ EUGEN".
BattleState fourShips() {
    BattleState s;
    clearBattleState(s);
    s.shipCount = 4;
    const char* names[] = {"HOOD", "PRINCE OF WALES", "BISMARCK", "PRINZ EUGEN"};
    for (int k = 1; k <= 4; ++k) {
        s.ship(k).name = names[k - 1];
        s.ship(k).side = k > 2 ? 1 : 0;
        s.ship(k).flotation = 5;
    }
    return s;
}

TEST(ScenarioSettings, ReadsEveryField) {
    const std::string text = R"(title = "Denmark Strait"
description = """Two lines
of text."""
visibility = 17.5
minutes = 15
[surprise]
side = 2
minimum = 3
maximum = 6
[[arrival]]
ship = "prinz eugen"
minute = 4
)";
    ScenarioSettings st;
    std::string error;
    ASSERT_TRUE(parseScenarioSettings(text, "DENMARK.KVS", st, error)) << error;
    EXPECT_EQ(st.title, "Denmark Strait");
    EXPECT_EQ(st.description, "Two lines\nof text.");
    EXPECT_FLOAT_EQ(st.visibility, 17.5f);
    EXPECT_EQ(st.minutes, 15);
    EXPECT_EQ(st.surprisedSide, 1);
    EXPECT_EQ(st.surpriseMinimum, 3);
    EXPECT_EQ(st.surpriseMaximum, 6);
    ASSERT_EQ(st.arrivals.size(), 1u);
    EXPECT_EQ(st.arrivals[0].minute, 4);

    const BattleState s = fourShips();
    ASSERT_TRUE(matchSettingsToScenario(st, s, "DENMARK.KVS", error)) << error;
    EXPECT_EQ(st.arrivals[0].index, 4);  // names match without regard to case

    // An empty file is valid and sets nothing.
    ScenarioSettings none;
    ASSERT_TRUE(parseScenarioSettings("", "X.KVS", none, error));
    EXPECT_FALSE(none.hasVisibility());
    EXPECT_EQ(none.minutes, 0);
    EXPECT_EQ(none.surprisedSide, -1);
}

TEST(ScenarioSettings, FaultsAreRefusedWithFileAndLine) {
    struct Case {
        const char* text;
        const char* expected;  // the whole error line
    };
    const Case cases[] = {
        {"title = \"x\nminutes = 3", "X.KVS:1: "},  // TOML syntax, the parser's own words follow
        // The parser's words quote the character it saw, here the end of the line: still one line.
        {"visibility = i\nminutes = 3", "X.KVS:1: "},
        {"speed = 3", "X.KVS:1: unknown field speed"},
        {"title = 3", "X.KVS:1: title must be a text in quotes"},
        {"visibility = -1", "X.KVS:1: visibility must be a number from 0 to 999"},
        {"visibility = \"far\"", "X.KVS:1: visibility must be a number from 0 to 999"},
        {"minutes = 0", "X.KVS:1: minutes must be a whole number from 1 to 100000"},
        {"minutes = 2.5", "X.KVS:1: minutes must be a whole number from 1 to 100000"},
        {"surprise = 3", "X.KVS:1: surprise must be a table ([surprise])"},
        {"[surprise]\nside = 3\nminimum = 1\nmaximum = 2",
         "X.KVS:2: surprise.side must be a whole number from 1 to 2"},
        {"[surprise]\nside = 1\nmaximum = 2", "X.KVS:1: [surprise] lacks minimum"},
        {"[surprise]\nside = 1\nminimum = 4\nmaximum = 2",
         "X.KVS:1: surprise.maximum is below surprise.minimum"},
        {"[surprise]\nside = 1\nminimum = 1\nmaximum = 2\nwho = 1",
         "X.KVS:5: unknown field who ([surprise] holds side, minimum, maximum)"},
        {"arrival = 3", "X.KVS:1: arrival must be a list of tables ([[arrival]])"},
        {"[[arrival]]\nship = \"HOOD\"", "X.KVS:1: [[arrival]] lacks minute"},
        {"[[arrival]]\nship = \"HOOD\"\nminute = 1",
         "X.KVS:3: arrival.minute must be a whole number from 2 to 100000"},
        {"[[arrival]]\nship = \"  \"\nminute = 5", "X.KVS:2: arrival.ship is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ScenarioSettings st;
        st.title = "kept";
        std::string error;
        EXPECT_FALSE(parseScenarioSettings(c.text, "X.KVS", st, error));
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        EXPECT_EQ(st.title, "kept");  // a refused file changes nothing
    }
    // A key of 40,000 dotted parts would exhaust the parser's stack: refused before it.
    std::string deep = "[a";
    for (int i = 0; i < 40000; ++i) deep += ".a";
    deep += "]\n";
    ScenarioSettings st;
    std::string error;
    EXPECT_FALSE(parseScenarioSettings(deep, "X.KVS", st, error));
    EXPECT_EQ(error, "X.KVS:1: a key of more than 32 dotted parts (a scenario needs two)");
}

TEST(ScenarioSettings, ArrivalsMustNameShipsOfTheScenario) {
    struct Case {
        const char* text;
        const char* expected;  // empty: accepted
    };
    const Case cases[] = {
        {"[[arrival]]\nship = \"HOOD\"\nminute = 5", ""},
        {"[[arrival]]\nship = \"RODNEY\"\nminute = 5",
         "X.KVS: arrival of \"RODNEY\", a ship the scenario does not have"},
        {"[[arrival]]\nship = \"HOOD\"\nminute = 5\n[[arrival]]\nship = \"hood\"\nminute = 6",
         "X.KVS: two arrivals of \"HOOD\""},
        {"[[arrival]]\nship = \"BISMARCK\"\nminute = 5\n[[arrival]]\nship = \"PRINZ EUGEN\"\nminute = 6",
         "X.KVS: every ship of side 2 arrives later; one must be there from the start"},
    };
    const BattleState s = fourShips();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ScenarioSettings st;
        std::string error;
        ASSERT_TRUE(parseScenarioSettings(c.text, "X.KVS", st, error)) << error;
        EXPECT_EQ(matchSettingsToScenario(st, s, "X.KVS", error), std::string(c.expected).empty());
        EXPECT_EQ(error, c.expected);
    }
}

}  // namespace
