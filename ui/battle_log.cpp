// The battle log on the whole screen: events in the colours they were printed in, prompts dimmed
// (or folded away), the headings standing out, with moves by page, by minute and by a text found.
#include "ui/battle_log.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "platform/utf8.h"
#include "screen/layout.h"

namespace kv {

namespace {

using LogLine = Console::LogLine;

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The lines shown: every line, or without the prompts; a prompt that only repeats the line
// before it ("Enter Command" after "Enter Command") is shown once.
std::vector<size_t> shownLines(const std::deque<LogLine>& log, bool prompts) {
    std::vector<size_t> out;
    for (size_t i = 0; i < log.size(); ++i) {
        const LogLine& l = log[i];
        if (l.kind != LogLine::Kind::Prompt) {
            out.push_back(i);
            continue;
        }
        const bool repeated = i > 0 && log[i - 1].kind == LogLine::Kind::Prompt &&
                              log[i - 1].text == l.text;
        if (prompts && !repeated) out.push_back(i);
    }
    return out;
}

// One line of the log at a row, cut at the screen's width, in its colours when the screen has
// them; `found` shows it reversed.
void drawLine(Console& con, int row, const LogLine& l, bool colours, bool found) {
    const int cols = con.display().cols();
    const std::u32string text = decodeUtf8(l.text);
    con.locate(row, 1);
    const auto put = [&](int fg, int bg, char32_t ch) {
        con.setColour(colours || found ? fg : 7, colours || found ? bg : 0);
        std::string one;
        appendUtf8(one, ch);
        con.print(one);
    };
    const int n = std::min(cols, static_cast<int>(text.size()));
    for (int i = 0; i < n; ++i) {
        int fg = 7, bg = 0;
        switch (l.kind) {
            case LogLine::Kind::Event: fg = l.colours[static_cast<size_t>(i)]; break;
            case LogLine::Kind::Prompt: fg = 8; break;
            case LogLine::Kind::Minute: fg = 15, bg = 1; break;
            case LogLine::Kind::Turn: fg = 11; break;
        }
        if (found) fg = 0, bg = 7;
        put(fg, bg, text[static_cast<size_t>(i)]);
    }
    // A minute's heading is a bar across the screen.
    if (l.kind == LogLine::Kind::Minute || found) {
        for (int i = n; i < cols; ++i) put(found ? 0 : 15, found ? 7 : 1, U' ');
    }
    con.setColour(7, 0);
}

}  // namespace

Key showBattleLog(Game& g) {
    Console& con = g.con;
    const Console::Snapshot before = con.snapshot();
    const bool colours = colourMode(g.s);
    const int rows = con.display().rows();
    const int cols = con.display().cols();
    const int page = rows - 2;  // a title row and a foot row
    bool prompts = colours;     // dimmed where the screen has colours, else folded
    const std::deque<LogLine>& log = con.log();
    std::vector<size_t> lines = shownLines(log, prompts);
    const auto at = [&](int i) -> const LogLine& { return log[lines[static_cast<size_t>(i)]]; };
    const auto lastTop = [&] { return std::max(0, static_cast<int>(lines.size()) - page); };
    int first = lastTop();
    int found = -1;
    std::string foot;
    std::string lastSearch;  // "/" with an empty answer looks for it again
    Key key;
    for (;;) {
        con.resetTextWindow();
        con.setColour(7, 0);
        con.cls();
        const int count = static_cast<int>(lines.size());
        std::string title = "Battle log: ";
        if (count == 0) title += "nothing yet";
        else
            title += "lines " + std::to_string(first + 1) + " to " +
                     std::to_string(std::min(count, first + page)) + " of " + std::to_string(count);
        if (!prompts) title += ", prompts folded";
        con.locate(1, 1);
        con.print(title.substr(0, static_cast<size_t>(cols)));
        for (int i = 0; i < page && first + i < count; ++i) {
            drawLine(con, 2 + i, at(first + i), colours, first + i == found);
        }
        if (foot.empty())
            foot = "PgUp PgDn Home End  < > minute  / ? find  P prompts  other keys: back";
        con.locate(rows, 1);
        con.print(foot.substr(0, static_cast<size_t>(cols - 1)));
        foot.clear();
        found = -1;

        key = con.waitKey();
        if (key.kind == Key::Kind::Extended) {
            if (key.code == scan::PgUp) first -= page;
            else if (key.code == scan::PgDn) first += page;
            else if (key.code == scan::Up) --first;
            else if (key.code == scan::Down) ++first;
            else if (key.code == scan::Home) first = 0;
            else if (key.code == scan::End) first = lastTop();
            else break;
        } else if (key.isChar('<') || key.isChar(',') || key.isChar('>') || key.isChar('.')) {
            const bool back = key.isChar('<') || key.isChar(',');
            const int step = back ? -1 : 1;
            for (int i = first + step; i >= 0 && i < count; i += step) {
                if (at(i).kind == LogLine::Kind::Minute) {
                    first = i;
                    break;
                }
            }
        } else if (key.isChar('/') || key.isChar('?')) {
            const bool back = key.isChar('?');
            con.locate(rows, 1);
            con.print(std::string(static_cast<size_t>(cols - 1), ' '));
            con.locate(rows, 1);
            std::string text = con.inputLine(back ? "Find back: " : "Find: ", false, 40);
            if (text.empty()) text = lastSearch;
            lastSearch = text;
            if (text.empty()) continue;
            const std::string want = upper(text);
            // From the line after the top one on (or before it, back), round to the start.
            for (int n = 1; n <= count; ++n) {
                const int i = ((back ? first - n : first + n) % count + count) % count;
                if (upper(at(i).text).find(want) != std::string::npos) {
                    first = found = i;
                    break;
                }
            }
            if (found < 0) foot = "\"" + text + "\" is not in the log";
        } else if (key.isChar('p') || key.isChar('P')) {
            // The top line stays where it is, or the nearest line shown after it.
            const size_t top = count > 0 ? lines[static_cast<size_t>(first)] : 0;
            prompts = !prompts;
            lines = shownLines(log, prompts);
            first = static_cast<int>(std::lower_bound(lines.begin(), lines.end(), top) - lines.begin());
        } else {
            break;
        }
        first = std::clamp(first, 0, lastTop());
    }
    con.restore(before);
    return key;
}

}  // namespace kv
