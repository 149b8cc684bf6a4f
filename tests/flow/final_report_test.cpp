// The final damage report, its paging for large sides, and the play-again choice.
#include "flow/final_report.h"
#include "flow_fixture.h"

namespace kvtest {
namespace {

using FinalReportTest = FlowTest;

// Zero or negative flotation reads as sunk whatever the damage, flotation 1000 reads as aground,
// and any other flotation counts as afloat.
TEST_F(FinalReportTest, StatusOfEachFate) {
    // Afloat damage is rounded into four columns: 37.6 becomes " 38%" and 0 becomes "  0%". Above
    // 100 it becomes "Crippled", and aground above 100 becomes "Wrecked".
    const struct { float flotation, damage; const char* status; } cases[] = {
        {0, 10, "Sunk"},        {0, 150, "Sunk"},        {-4, 20, "Sunk"},
        {30, 37.6f, " 38%"},    {30, 0, "  0%"},         {30, 150, "Crippled"},
        {1000, 40, "Aground"},  {1000, 100, "Aground"},  {1000, 120, "Wrecked"},
        // Afloat at exactly 100 percent shows its damage; 500 is still afloat.
        {30, 100, "100%"},      {500, 150, "Crippled"},  {500, 40, " 40%"},
    };
    for (const auto& c : cases) {
        Ship sh = ship("X", 0, c.flotation, c.damage);
        // Streaming both inputs names the failing case, since a single test runs the whole table.
        EXPECT_EQ(finalStatus(sh), c.status) << c.flotation << " / " << c.damage;
    }
}

TEST_F(FinalReportTest, TwoPlayerReportLayoutAndTheStrictPlayAgainAnswer) {
    s.computerOpponent = 0;
    s.sideName[1] = "Blue";
    s.sideName[2] = "Red";
    // The twenty-letter name is cut to twelve letters, with the group size in parentheses, as the
    // cell on row 5 shows.
    Ship group = ship("Battlecruiser Squadr", 0, 30, 12);
    group.shipsInGroup = 3;
    addShip(group);
    addShip(ship("Derfflinger", 1, 30, 37.6f));
    addShip(ship("Lion", 0, 0, 20));
    addShip(ship("Seydlitz", 1, 1000, 120));
    // Only a bare "p" is accepted, so "p " with a trailing blank and "play" are each refused and
    // asked again.
    backend.typeLine("p ");
    backend.typeLine("play");
    backend.typeLine("p");
    EXPECT_EQ(finalReport(g), BattleEnd::PlayAgain);
    // The side names start at columns 10 and 50, and the row is 80 columns wide in all
    // (9+4+36+3+28).
    EXPECT_EQ(row(1), std::string(9, ' ') + "Blue" + std::string(36, ' ') + "Red" +
                          std::string(28, ' '));
    const struct { int row, col; const char* text; } cells[] = {
        {2, 1, "Ship"}, {2, 20, "Final damage"}, {3, 10, "(# ships)  or status"},
        {2, 41, "Ship"}, {2, 60, "Final damage"}, {3, 50, "(# ships)  or status"},
        {5, 1, "Battlecruise( 3)"}, {5, 22, " 12%"}, {5, 41, "Derfflinger"}, {5, 62, " 38%"},
        {6, 1, "Lion"}, {6, 22, "Sunk"}, {6, 41, "Seydlitz"}, {6, 62, "Wrecked"},
    };
    // Columns are counted from 1, hence the minus one before substr.
    for (const auto& c : cells)
        EXPECT_EQ(row(c.row).substr(static_cast<size_t>(c.col - 1), std::string(c.text).size()), c.text)
            << "row " << c.row << ", column " << c.col;
    // Columns 17 to 21 stay blank between the group cell and the damage at column 22.
    EXPECT_EQ(row(5).substr(16, 5), "     ");
    // Refused answers scroll only the rows below the report.
    EXPECT_EQ(at(21, 1), "or 'R' to return to DOS: play");
    // After two refusals the prompt sits on rows 23 and 24, with the last refused answer left
    // above it.
    EXPECT_EQ(at(23, 1), "Enter 'P' to play again");
    EXPECT_EQ(at(24, 1), "or 'R' to return to DOS: p");
}

TEST_F(FinalReportTest, ComputerGameLeavesRowOneEmptyAndRQuits) {
    s.computerOpponent = 1;
    s.sideName[1] = "unused";
    addShip(ship("Alpha", 0));
    addShip(ship("Bravo", 1, 30, 150));
    backend.typeLine("r");
    EXPECT_EQ(finalReport(g), BattleEnd::Quit);
    // Against the computer no side names are written, even though a name is set.
    EXPECT_EQ(at(1, 1), "");
    EXPECT_EQ(at(5, 41), "Bravo" + std::string(16, ' ') + "Crippled");
}

// A page holds fifteen ships per side, on rows 5 to 19.
TEST_F(FinalReportTest, MoreThanFifteenShipsOnASideArePaged) {
    s.computerOpponent = 1;
    for (int k = 1; k <= 20; ++k) addShip(ship("S" + std::to_string(100 + k), 0));
    addShip(ship("Enemy", 1));
    EXPECT_THROW(finalReport(g), ScriptExhausted);  // waits on the first page
    EXPECT_EQ(at(5, 1).substr(0, 4), "S101");
    EXPECT_EQ(at(19, 1).substr(0, 4), "S115");
    EXPECT_EQ(at(5, 41).substr(0, 5), "Enemy");
    EXPECT_EQ(at(20, 1), "More ships follow: press any key");

    backend.pushChar(' ');
    backend.typeLine("R");
    // The second call starts the report again. The space turns the page, and the second page shows
    // only the remaining five ships of side 0.
    EXPECT_EQ(finalReport(g), BattleEnd::Quit);
    EXPECT_EQ(at(2, 1).substr(0, 4), "Ship");
    EXPECT_EQ(at(5, 1).substr(0, 4), "S116");
    EXPECT_EQ(at(9, 1).substr(0, 4), "S120");
    EXPECT_EQ(at(10, 1), "");
    EXPECT_EQ(at(5, 41), "");
    EXPECT_EQ(at(21, 1), "Enter 'P' to play again");
}

}  // namespace
}  // namespace kvtest
