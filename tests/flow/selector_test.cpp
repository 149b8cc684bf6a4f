// The scenario selector: its grid, highlight and key table.
#include <cstdio>

#include "flow/selector.h"
#include "flow_fixture.h"

namespace kvtest {
namespace {

using SelectorTest = FlowTest;

TEST(SelectorMoveTest, KeyTableWithTwelveAndThreeNames) {
    const struct { int n, from, code, to; } cases[] = {
        {12, 3, 72, 11},  // up: the same column in the last row that reaches it
        {12, 5, 72, 5},   // no entry 13: the highlight stays
        {12, 11, 8, 3},   // the digit 8 is up
        {12, 6, 80, 6},   // down past the end: the same column in the first row
        {12, 2, 80, 10},
        {12, 2, 2, 10},   // the digit 2 is down
        {12, 12, 77, 1},  // right from the last entry
        {12, 1, 75, 12},  // left from the first
        {12, 1, 4, 12},
        {12, 5, 97, 5},   // a letter: no move
        {12, 10, 71, 1},  // Home: up and left
        {12, 1, 71, 8},
        {12, 3, 73, 12},  // PgUp: up and right
        {12, 3, 9, 12},
        {12, 4, 79, 11},  // End: down and left
        {12, 9, 79, 8},
        {12, 1, 1, 8},
        {12, 5, 81, 6},   // PgDn: down and right
        {12, 1, 3, 10},
        {3, 1, 72, 1},
        {3, 2, 80, 2},
        {3, 1, 71, 3},
        {3, 1, 79, 2},
        {3, 3, 81, 1},
        {3, 3, 77, 1},
        {3, 1, 75, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(selectorMove(c.from, c.code, c.n), c.to)
            << "n " << c.n << ", from " << c.from << ", code " << c.code;
}

TEST_F(SelectorTest, GridInstructionsAndHighlight) {
    writeFile("B.KV", "");
    writeFile("a.kv", "");
    writeFile("C.Kv", "");
    writeFile("notes.txt", "");
    EXPECT_THROW(selectScenario(g, "kv"), ScriptExhausted);
    EXPECT_EQ(at(1, 1), "A         B         C");
    EXPECT_EQ(at(3, 10), "Highlight scenario with arrow keys, press ENTER");
    EXPECT_EQ(display.cell(3, 10).fg, 12);
    EXPECT_EQ(at(4, 1), "");
    EXPECT_EQ(at(5, 1), "Press ESCAPE to exit without selecting a scenario");
    EXPECT_EQ(display.cell(5, 1).fg, 7);
    EXPECT_EQ(display.cell(1, 1).fg, 0);
    EXPECT_EQ(display.cell(1, 1).bg, 7);
    EXPECT_EQ(display.cell(1, 11).fg, 7);
    EXPECT_EQ(display.cell(1, 11).bg, 0);
}

TEST_F(SelectorTest, EnterChoosesAndEscapeLeavesWithNothing) {
    writeFile("B.KV", "");
    writeFile("A.KV", "");
    writeFile("C.KV", "");
    backend.pushExt(scan::Right);
    backend.pushChar('6');
    backend.pushChar(13);
    EXPECT_EQ(selectScenario(g, "kv"), "C");
    EXPECT_EQ(screen().find_first_not_of('\n'), std::string::npos);
    EXPECT_EQ(con.foreground(), 7);
    EXPECT_EQ(con.background(), 0);

    backend.pushExt(scan::Right);
    backend.pushChar(27);
    EXPECT_EQ(selectScenario(g, "kv"), "");
    EXPECT_EQ(screen().find_first_not_of('\n'), std::string::npos);
}

TEST_F(SelectorTest, NoMatchingFileReturnsAtOnceWithTheScreenUnchanged) {
    writeFile("A.LND", "");
    con.print("marker");
    EXPECT_EQ(selectScenario(g, "kv"), "");
    EXPECT_EQ(at(1, 1), "marker");
}

TEST_F(SelectorTest, MoreThanAHundredFilesShowTheFirstHundred) {
    for (int i = 0; i < 105; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%03d.KV", i);
        writeFile(name, "");
    }
    backend.pushExt(scan::Left);  // from the first entry to entry 100
    backend.pushChar(13);
    EXPECT_EQ(selectScenario(g, "kv"), "F099");

    EXPECT_THROW(selectScenario(g, "kv"), ScriptExhausted);
    EXPECT_EQ(at(13, 31), "F099");
    EXPECT_EQ(at(15, 10), "Highlight scenario with arrow keys, press ENTER");
    EXPECT_NE(at(19, 1).find("first 100 of 105"), std::string::npos);
}

}  // namespace
}  // namespace kvtest
