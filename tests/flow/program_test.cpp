// The whole program: two battles in a row, "P" starting the second from the title.
#include "flow/program.h"
#include "flow_fixture.h"

namespace kvtest {
namespace {

using ProgramTest = FlowTest;

TEST_F(ProgramTest, PlayAgainStartsOverFromTheTitleAndReturnEnds) {
    addShip(ship("Alpha", 0));
    addShip(ship("Bravo", 1, 30, 100));  // out of action: each battle ends at once
    writeScenario("ALPHA.KV");

    backend.typeLine("2");      // first run: the display mode
    backend.typeLine("alpha");
    backend.typeLine("5");      // visibility
    backend.typeLine("2");      // two players
    backend.typeLine("Blue");
    backend.typeLine("Red");
    backend.typeLine("P");      // final report: another battle
    backend.typeLine("alpha");  // the prompt is empty again; the mode is not asked
    backend.typeLine("5");
    backend.typeLine("1");      // against the computer
    backend.typeLine("1");
    backend.typeLine("R");
    ProgramOptions opts;
    opts.seed = 7;
    EXPECT_EQ(runProgram(con, opts), 0);
    EXPECT_EQ(backend.keysLeft(), 0u);
    EXPECT_EQ(display.mode(), ScreenMode::EGA);
    EXPECT_EQ(at(1, 1), "");  // no side names in the second battle
    EXPECT_EQ(at(5, 41).substr(0, 5), "Bravo");
    EXPECT_EQ(at(5, 62), "100%");
}

}  // namespace
}  // namespace kvtest
