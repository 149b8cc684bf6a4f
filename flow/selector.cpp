// The scenario selector: a grid of names, eight to a row in fields of ten columns, with one name
// highlighted and moved by the cursor keys or the digits of the numeric keypad.
#include "flow/selector.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/files.h"

namespace kv {

namespace {

constexpr int kUp = 72, kDown = 80, kLeft = 75, kRight = 77, kHome = 71, kPgUp = 73,
              kEnd = 79, kPgDn = 81, kEnter = 13, kEscape = 27;

// Above the first row: the same column in the last row that reaches it.
int wrapUp(int s, int n) {
    s = (n / 8) * 8 + (s % 8) + 8;  // % keeps the sign of the dividend
    if (s > n) s -= 8;
    return s;
}

// Below the last row: the same column in the first row.
int wrapDown(int s) { return ((s - 1) % 8) + 1; }

int keyCode(const Key& k) {
    if (k.kind == Key::Kind::Extended) return k.code;
    if (k.code >= '1' && k.code <= '9') return k.code - '0';
    return k.code;
}

// A name's cell: row INT((i + 7) / 8), column ((i - 1) MOD 8) * 10 + 1. A blank always
// separates two names: one longer than nine characters shows its first eight and a "~".
void showName(Console& con, const std::vector<std::string>& names, int i, bool highlighted) {
    con.locate((i + 7) / 8, ((i - 1) % 8) * 10 + 1);
    if (highlighted) con.setColour(0, 7); else con.setColour(7, 0);
    const std::string& name = names[static_cast<size_t>(i - 1)];
    con.print(name.size() > 9 ? name.substr(0, 8) + "~" : name);
}

}  // namespace

int selectorMove(int s, int code, int n) {
    if (n < 1) return 1;
    switch (code) {
        case kUp: case 8: s -= 8; if (s < 1) s = wrapUp(s, n); break;
        case kDown: case 2: s += 8; if (s > n) s = wrapDown(s); break;
        case kLeft: case 4: s -= 1; break;
        case kRight: case 6: s += 1; break;
        case kHome: case 7: s -= 9; if (s < 1) s = wrapUp(s, n); break;
        case kPgUp: case 9: s -= 7; if (s < 1) s = wrapUp(s, n); break;
        case kEnd: case 1: s += 7; if (s > n) s = wrapDown(s); break;
        case kPgDn: case 3: s += 9; if (s > n) s = wrapDown(s); break;
        default: break;
    }
    return std::abs(((s + n - 1) % n) + 1);
}

std::string selectScenario(Game& g, const std::string& extension) {
    Console& con = g.con;
    con.resetTextWindow();
    std::vector<std::string> names = listByExtension(".", extension);
    if (names.empty()) return {};
    // Sorted by character codes; the grid holds the first SELECTOR_MAX_NAMES of them.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    const int total = static_cast<int>(names.size());
    if (total > SELECTOR_MAX_NAMES) names.resize(SELECTOR_MAX_NAMES);
    const int n = static_cast<int>(names.size());

    con.screen(ScreenMode::Text);
    con.setColour(7, 0);
    con.cls();
    for (int i = 1; i <= n; ++i) showName(con, names, i, false);
    con.locate(n / 8 + 3, 10);
    con.setColour(12, 0);
    con.printLine("Highlight scenario with arrow keys, press ENTER");
    con.printLine();
    con.setColour(7, 0);
    con.printLine("Press ESCAPE to exit without selecting a scenario");
    if (total > n) {
        con.printLine();
        con.print("Only the first " + std::to_string(n) + " of " + std::to_string(total) +
                  " files are shown; type the name of another at the prompt.");
    }

    int selected = 1;
    std::string result;
    for (;;) {
        showName(con, names, selected, true);
        const int code = keyCode(con.waitKey());
        showName(con, names, selected, false);
        if (code == kEscape) break;
        if (code == kEnter) {
            result = names[static_cast<size_t>(selected - 1)];
            break;
        }
        selected = selectorMove(selected, code, n);
    }
    con.setColour(7, 0);
    con.cls();
    return result;
}

}  // namespace kv
