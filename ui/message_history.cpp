// The message history: every line the prompt window showed in this battle, on the whole screen.
#include "ui/message_history.h"

#include <algorithm>
#include <string>
#include <vector>

namespace kv {

Key showMessageHistory(Game& g) {
    Console& con = g.con;
    const Console::Snapshot before = con.snapshot();
    const std::vector<std::string> lines = con.keptLines();
    const int count = static_cast<int>(lines.size());
    const int page = con.display().rows() - 2;  // a title row and a foot row
    const int last = std::max(0, count - page);
    int first = last;
    Key key;
    for (;;) {
        con.resetTextWindow();
        con.setColour(7, 0);
        con.cls();
        con.locate(1, 1);
        if (count == 0) {
            con.print("Messages: none yet");
        } else {
            con.print("Messages " + std::to_string(first + 1) + " to " +
                      std::to_string(std::min(count, first + page)) + " of " + std::to_string(count));
        }
        for (int i = 0; i < page && first + i < count; ++i) {
            con.locate(2 + i, 1);
            con.print(lines[static_cast<size_t>(first + i)]);
        }
        con.locate(con.display().rows(), 1);
        con.print("PgUp PgDn Home End: move   any other key: back to the battle");
        key = con.waitKey();
        // Any plain character ends the loop, and so does an extended key not listed below; either
        // way that key is what is returned.
        if (key.kind != Key::Kind::Extended) break;
        if (key.code == scan::PgUp) first -= page;
        else if (key.code == scan::PgDn) first += page;
        else if (key.code == scan::Up) --first;
        else if (key.code == scan::Down) ++first;
        else if (key.code == scan::Home) first = 0;
        else if (key.code == scan::End) first = last;
        else break;
        // Clamping after every move keeps whole pages in view: PgUp from 5 stops at 0, and PgDn
        // never passes last. The max above keeps the range valid.
        first = std::clamp(first, 0, last);
    }
    // The snapshot taken before the first cls is put back here.
    con.restore(before);
    return key;
}

}  // namespace kv
