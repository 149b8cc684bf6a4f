// The final damage report: both sides' ships in two columns with their fate, then the choice
// between another battle and leaving.
#include "flow/final_report.h"

#include <algorithm>
#include <vector>

#include "core/text.h"

namespace kv {

namespace {

// Ship rows 5 to 19: the prompt begins at row 20.
constexpr int kFirstShipRow = 5;
constexpr int kShipsPerPage = 15;

void drawHeadings(Game& g) {
    Console& con = g.con;
    if (g.s.computerOpponent == 0) {
        con.locate(1, 10);
        con.print(g.s.sideName[1]);
        con.locate(1, 50);
        con.print(g.s.sideName[2]);
    }
    for (int side = 0; side <= 1; ++side) {
        const int c = 40 * side + 1;
        con.locate(2, c);
        con.print("Ship");
        con.locate(2, c + 19);
        con.print("Final damage");
        con.locate(3, c + 9);
        con.print("(# ships)  or status");
    }
}

void drawShipLine(Console& con, const Ship& ship, int row, int c) {
    con.locate(row, c);
    if (ship.shipsInGroup == 1) {
        con.print(ship.name);
    } else {
        con.print(std::string_view(ship.name).substr(0, 12));
        con.locate(row, c + 12);
        con.printMask("(##)", {static_cast<double>(ship.shipsInGroup)});
    }
    con.locate(row, c + 21);
    con.print(finalStatus(ship));
}

}  // namespace

// A ship counts as aground above 500 flotation, as afloat from just above 0 to 500. An afloat
// ship shows its damage up to 100 percent and "Crippled" beyond; an aground one "Aground" up to
// 100 percent and "Wrecked" beyond.
std::string finalStatus(const Ship& ship) {
    if (ship.flotation <= 0) return "Sunk";
    if (ship.flotation > 500) return ship.damage > 100 ? "Wrecked" : "Aground";
    if (ship.damage > 100) return "Crippled";
    return formatMask("###%", {static_cast<double>(ship.damage)});
}

BattleEnd finalReport(Game& g) {
    Console& con = g.con;
    BattleState& s = g.s;
    std::vector<int> sides[2];
    for (int k = 1; k <= s.count(); ++k) sides[s.ship(k).sideIndex()].push_back(k);
    const size_t longest = std::max(sides[0].size(), sides[1].size());
    // Fifteen ships of each side to a page; every page but the last waits for a key.
    for (size_t first = 0;; first += kShipsPerPage) {
        con.resetTextWindow();
        con.setColour(7);
        con.cls();
        drawHeadings(g);
        for (int side = 0; side <= 1; ++side) {
            const auto& list = sides[side];
            int row = kFirstShipRow;
            for (size_t i = first; i < list.size() && i < first + kShipsPerPage; ++i)
                drawShipLine(con, s.ship(list[i]), row++, 40 * side + 1);
        }
        if (first + kShipsPerPage >= longest) break;
        con.locate(20, 1);
        con.print("More ships follow: press any key");
        con.waitKey();
    }
    // The prompt scrolls below the report, so that answers that are refused never push the
    // report off the screen.
    con.setTextWindow(20, con.display().rows());
    con.locate(20, 1);
    return playAgainPrompt(g);
}

BattleEnd playAgainPrompt(Game& g) {
    Console& con = g.con;
    for (;;) {
        con.printLine();
        con.printLine("Enter 'P' to play again");
        const std::string answer = upperCase(con.inputLine("or 'R' to return to DOS: ", false));
        if (answer == "P") return BattleEnd::PlayAgain;
        if (answer == "R") return BattleEnd::Quit;
    }
}

}  // namespace kv
