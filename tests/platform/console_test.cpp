/*
 * Tests of the console layer, run against a headless backend and an in-memory display: number
 * formatting and parsing, cursor movement and wrapping, text windows and scrolling, the battle
 * log, snapshots, line and numeric input, and timed pauses and tones. Each ConsoleTest builds a
 * fresh Display and HeadlessBackend and a Console wired to both. Keys are queued in the backend
 * before the call that reads them, and results are read back from the display row by row. A read
 * past the last queued key throws ScriptExhausted, which ends a routine that would otherwise wait.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/headless/headless_backend.h"

namespace kv {
namespace {

// freeFormat writes a blank before a value that is not negative and a minus otherwise, a trailing
// blank, and no 0 before the point. Up to seven significant digits are kept, so 12345678 becomes
// 1.234568E+07. Minus zero prints as " 0 ".
TEST(FreeFormat, Table) {
    struct Case { float v; const char* out; };
    const Case cases[] = {
        {12.0f, " 12 "},          {-3.5f, "-3.5 "},          {0.5f, " .5 "},
        {0.0f, " 0 "},            {-0.0f, " 0 "},            {100.0f, " 100 "},
        {9999999.0f, " 9999999 "}, {1.0e7f, " 1E+07 "},       {12345678.0f, " 1.234568E+07 "},
        {1.1e-7f, " 1.1E-07 "},   {1.0e-7f, " .0000001 "},   {1.0f / 3.0f, " .3333333 "},
        {2.0f / 3.0f, " .6666667 "}, {123.456f, " 123.456 "}, {-0.125f, "-.125 "},
        {1234567.5f, " 1234568 "}, {2.5e-3f, " .0025 "},      {-4.0e12f, "-4E+12 "},
    };
    for (const Case& c : cases) EXPECT_EQ(freeFormat(c.v), c.out) << c.v;
}

TEST(FormatMask, Table) {
    struct Case { const char* mask; double v; const char* out; };
    const Case cases[] = {
        {"##.#", 0.25, " 0.3"},     // half away from zero, a 0 before the point
        {"##.#", -0.25, "-0.3"},
        {"##.#", 0.75, " 0.8"},
        {"#.#", 0.45, "0.4"},       // rounded as the float it is stored in: 0.449999988
        {"#.##", 2.675, "2.67"},    // 2.67499995
        {"#.##", 0.5, "0.50"},
        {".##", 0.125, ".13"},
        {"##", -5, "-5"},           // the sign takes a digit position
        {"##", -10, "%-10"},
        {"###", 1234, "%1234"},     // too wide: whole, after a %
        {"##", 99.5, "%100"},       // too wide after rounding
        {"##.#", -12.25, "%-12.3"},
        {"###", 2.5, "  3"},
        {"###", -2.5, " -3"},
        {"###", 0, "  0"},
        {"Time ###", 42, "Time  42"},
        {"Flot ##.#", 12.75, "Flot 12.8"},
        {"(##)", 7, "( 7)"},
    };
    // The values go in as a braced list, one for each field in the order the fields appear.
    for (const Case& c : cases) EXPECT_EQ(formatMask(c.mask, {c.v}), c.out) << c.mask << " " << c.v;
}

TEST(FormatMask, TextFieldsAndSeveralValues) {
    using namespace std::literals;
    EXPECT_EQ(formatMask("\\  \\", {"Bismarck"sv}), "Bism");
    EXPECT_EQ(formatMask("[\\  \\]", {"A"sv}), "[A   ]");
    EXPECT_EQ(formatMask("\\\\", {"Hood"sv}), "Ho");
    // Text and numeric fields in one mask take the values in turn, and the literal characters
    // between them are copied as they stand.
    EXPECT_EQ(formatMask("\\      \\ ### ##.#", {"Rodney"sv, 16.0, 2.25}), "Rodney    16  2.3");
    // Printing stops at the first field left without a value.
    EXPECT_EQ(formatMask("A ## B ## C", {1.0}), "A  1 B ");
    EXPECT_EQ(formatMask("no fields", {}), "no fields");
}

TEST(FormatMask, MasksOfTheGame) {
    using namespace std::literals;
    // Quote marks, colons, brackets and % that are not field characters pass through unchanged.
    EXPECT_EQ(formatMask("##.#'' shell ", {14.0}), "14.0'' shell ");
    EXPECT_EQ(formatMask("Med. speed: ## kts, max run: ## min", {36.0, 8.0}),
              "Med. speed: 36 kts, max run:  8 min");
    EXPECT_EQ(formatMask("Length ###.#' Beam ###.#'     ##.# '' Belt  ##.# '' Deck",
                         {745.5, 118.25, 12.5, 4.75}),
              "Length 745.5' Beam 118.3'     12.5 '' Belt   4.8 '' Deck");
    EXPECT_EQ(formatMask("Torp   ##    ##'' ## (##)", {8.0, 21.0, 4.0, 2.0}), "Torp    8    21''  4 ( 2)");
    EXPECT_EQ(formatMask("\\  \\   ##  ##.#'' #####", {"Hood"sv, 8.0, 15.0, 1920.0}),
              "Hood    8  15.0''  1920");
    EXPECT_EQ(formatMask("\\          \\ (##)", {"Renown"sv, 2.0}), "Renown       ( 2)");
    EXPECT_EQ(formatMask("flot###.#  C ###  Sp ##.#", {97.5, 45.0, 28.25}), "flot 97.5  C  45  Sp 28.3");
    EXPECT_EQ(formatMask("###%", {100.0}), "100%");
}

// numericValue skips leading blanks, reads the longest prefix that forms a number and ignores the
// rest. "1e" gives 1 because an exponent without digits is not taken. With no number the result is
// 0, and out-of-range values are clamped to the largest float of the same sign.
TEST(NumericValue, LongestLeadingNumber) {
    struct Case { const char* text; double v; };
    const Case cases[] = {{"  45abc", 45}, {"abc", 0}, {"", 0}, {"-1.5e2x", -150},
                          {"1e", 1},       {".5", 0.5}, {"-", 0}, {"270 degrees", 270},
                          {"+7", 7},       {"3.", 3},
                          {"1e39", std::numeric_limits<float>::max()},
                          {"-1e999", -std::numeric_limits<float>::max()}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(numericValue(c.text), c.v) << c.text;
}

// parseNumber succeeds only when the text, trimmed of blanks, is one whole number. Empty or blank
// text counts as 0 and succeeds. A value beyond float range fails: 1e39 is refused while -3e38 is
// accepted.
TEST(ParseNumber, WholeTextMustBeANumber) {
    struct Case { const char* text; bool ok; double v; };
    const Case cases[] = {{"12", true, 12},     {" 12 ", true, 12},  {"", true, 0},
                          {"   ", true, 0},     {"-.5", true, -0.5}, {"1E3", true, 1000},
                          {"12abc", false, 0},  {"abc", false, 0},   {"-", false, 0},
                          {".", false, 0},      {"1 2", false, 0},   {"1e999", false, 0},
                          {"1e39", false, 0},   {"-3e38", true, -3e38}};
    for (const Case& c : cases) {
        double v = -99;
        EXPECT_EQ(parseNumber(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.v) << c.text;
        }
    }
}

struct ConsoleTest : ::testing::Test {
    Display d;
    HeadlessBackend b;
    Console con{d, b};
    // row gives the whole row as the display holds it. trimmed drops the trailing blanks so that a
    // test compares only what was written.
    std::string row(int r) { return rowText(d, r); }
    std::string trimmed(int r) {
        std::string s = row(r);
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }
};

// After 80 characters the cursor waits at column 81 on the same row. The next character goes to
// column 1 of the next row and leaves the cursor at column 2.
TEST_F(ConsoleTest, LastColumnWaitsThenWraps) {
    con.locate(5, 1);
    con.print(std::string(80, 'A'));
    EXPECT_EQ(con.row(), 5);
    EXPECT_EQ(con.col(), 81);
    con.print("B");
    EXPECT_EQ(con.row(), 6);
    EXPECT_EQ(con.col(), 2);
    EXPECT_EQ(trimmed(6), "B");
    // A line of exactly 80 characters advances one row only.
    con.locate(10, 1);
    // The pending wrap and the line end of printLine merge, so the cursor moves down a single row.
    con.printLine(std::string(80, 'C'));
    EXPECT_EQ(con.row(), 11);
    EXPECT_EQ(con.col(), 1);
}

TEST_F(ConsoleTest, DiscardedTextLeavesScreenAndCursorAlone) {
    con.locate(5, 3);
    // While discarding, every output call is ignored, tab and newline included, and the cursor
    // stays at 5,3.
    con.setDiscardText(true);
    con.print("dropped");
    con.printLine("dropped");
    con.printNumber(12);
    con.printMask("Time ###", {7.0});
    con.tab(40);
    con.newline();
    EXPECT_EQ(con.row(), 5);
    EXPECT_EQ(con.col(), 3);
    EXPECT_EQ(trimmed(5), "");
    EXPECT_EQ(trimmed(6), "");
    con.setDiscardText(false);
    con.print("kept");
    EXPECT_EQ(trimmed(5), "  kept");
}

TEST_F(ConsoleTest, FourColourScreenWrapsAtForty) {
    // The four-colour screen is 40 columns wide, so character 41 wraps to row 2.
    con.screen(ScreenMode::FourColour);
    con.print(std::string(41, 'x'));
    EXPECT_EQ(con.row(), 2);
    EXPECT_EQ(con.col(), 2);
}

TEST_F(ConsoleTest, TextWindowScrollsOnlyItsRows) {
    con.locate(19, 1);
    con.print("above");
    con.locate(23, 1);
    con.print("below");
    // Setting the window puts the cursor on its top row. Four lines in three rows: L1 to L3 fill
    // rows 20 to 22. Each newline on row 22 scrolls the window up one row, which leaves L3 and L4
    // with a blank row below. Rows 19 and 23 lie outside and never move.
    con.setTextWindow(20, 22);
    EXPECT_EQ(con.row(), 20);
    for (const char* s : {"L1", "L2", "L3", "L4"}) con.printLine(s);
    EXPECT_EQ(trimmed(19), "above");
    EXPECT_EQ(trimmed(20), "L3");
    EXPECT_EQ(trimmed(21), "L4");
    EXPECT_EQ(trimmed(22), "");
    EXPECT_EQ(trimmed(23), "below");
    EXPECT_EQ(con.row(), 22);
    // clearTextWindow blanks only the window's rows and returns the cursor to the window's top.
    con.clearTextWindow();
    EXPECT_EQ(trimmed(20), "");
    EXPECT_EQ(trimmed(19), "above");
    EXPECT_EQ(con.row(), 20);
}

// The log as kind and text, one string a line: "E:text", "P:text", "M:text", "T:text".
std::vector<std::string> logOf(const Console& con) {
    std::vector<std::string> out;
    for (const Console::LogLine& l : con.log())
        out.push_back(std::string(1, "EPMT"[static_cast<int>(l.kind)]) + ":" + l.text);
    return out;
}

TEST_F(ConsoleTest, TheLogKeepsLinesInOrderWithHeadingsOnlyWhereALineFollows) {
    using Kind = Console::LogLine::Kind;
    con.screen(ScreenMode::EGA);
    con.print("before the log starts");
    // Text printed before startLog is not logged. The last argument caps the kept lines at six, as
    // the overflow check below shows.
    con.startLog(23, 25, 6);
    con.logHeading("Minute 1", Kind::Minute);
    con.logHeading("Minute 1 - A", Kind::Turn);
    con.logHeading("Minute 1 - B", Kind::Turn);  // A printed nothing: its heading goes
    con.setColour(12);
    con.print("B  HIT ");
    con.setColour(7);
    con.printLine("by a shell   ");  // one line, in two colours, trailing blanks dropped
    b.type("xy");
    b.pushChar(8);
    b.typeLine("z");
    // Backspace removed y, so the answer stands as "xz". The logged prompt line includes the "? "
    // that the second argument adds.
    con.inputLine("Range", true);  // the prompt with its answer as it stands at Enter
    con.logHeading("Minute 2", Kind::Minute);
    con.logHeading("Minute 2 - A", Kind::Turn);
    con.logHeading("Minute 3", Kind::Minute);  // a quiet minute leaves nothing
    con.print("sinks");
    con.cls();  // a cleared screen ends the line
    EXPECT_EQ(logOf(con), (std::vector<std::string>{"M:Minute 1", "T:Minute 1 - B",
                                                    "E:B  HIT by a shell", "P:Range? xz",
                                                    "M:Minute 3", "E:sinks"}));
    // Colours are kept per character. Index 8 is the b of "by", printed after the colour went back
    // to 7.
    const Console::LogLine& hit = con.log()[2];
    EXPECT_EQ(hit.colours.size(), hit.text.size());
    EXPECT_EQ(hit.colours[0], 12);
    EXPECT_EQ(hit.colours[8], 7);

    // The oldest lines go past the limit; after stopLog nothing more is kept.
    con.printLine("one more");
    // Adding a seventh line pushes out the oldest, "M:Minute 1".
    EXPECT_EQ(con.log().size(), 6u);
    EXPECT_EQ(logOf(con).front(), "T:Minute 1 - B");
    con.stopLog();
    con.printLine("after the battle");
    EXPECT_EQ(logOf(con).back(), "E:one more");
}

// A battle replayed headless to a point and played on in another console keeps one log, the
// line half written and the heading waiting included.
TEST_F(ConsoleTest, ALogCarriedToAnotherConsoleGoesOn) {
    con.screen(ScreenMode::EGA);
    con.startLog(23, 25, 100);
    con.printLine("before");
    con.print("half ");
    con.logHeading("Minute 2", Console::LogLine::Kind::Minute);
    Display d2;
    HeadlessBackend b2;
    Console next(d2, b2);
    next.screen(ScreenMode::EGA);
    // takeLogFrom moves the log and leaves the source empty. The half-written "half " is carried
    // as a line with its blank dropped, and the waiting heading is carried too.
    next.takeLogFrom(con);
    next.printLine("after");
    EXPECT_EQ(logOf(next), (std::vector<std::string>{"E:before", "E:half", "M:Minute 2", "E:after"}));
    EXPECT_TRUE(con.log().empty());
}

TEST_F(ConsoleTest, DuringAPlayersTurnOnlyThePromptWindowIsLogged) {
    con.screen(ScreenMode::EGA);
    con.startLog(23, 25, 100);
    // With this set, text written outside the prompt window is kept out of the log. Neither the
    // status panel at row 2 nor the totals at row 20 appear.
    con.logPromptWindowOnly(true);
    con.resetTextWindow();
    con.locate(2, 54);
    con.print("Time 14");  // the status panel
    con.setTextWindow(23, 25);
    con.markPromptLine();
    con.printLine("Enter Command");
    con.print("Firing");
    // The panel's totals are written through the whole screen, then the cursor comes back.
    const int r = con.row(), c = con.col();
    con.resetTextWindow();
    con.locate(20, 54);
    con.print("3 penetrating hits");
    con.setTextWindow(23, 25);
    con.locate(r, c);
    // The line continues where the cursor was put back, so "Firing" and " on Hydra" form one
    // logged line.
    con.printLine(" on Hydra");
    con.resetTextWindow();
    con.cls();
    con.printLine("Target           Torp");  // an information screen
    con.logPromptWindowOnly(false);
    con.printLine("Hydra sinks");  // after the turn: every line again
    EXPECT_EQ(logOf(con), (std::vector<std::string>{"P:Enter Command", "E:Firing on Hydra",
                                                    "E:Hydra sinks"}));
}

TEST_F(ConsoleTest, ASnapshotPutsTheScreenBackExactly) {
    con.screen(ScreenMode::EGA);
    d.setPixel(10, 10, 9);
    con.setTextWindow(23, 25);
    con.setColour(14);
    con.print("Enter Command");
    // The snapshot holds text, pixels, the text window, the cursor and the foreground colour, all
    // of which restore brings back.
    const Console::Snapshot before = con.snapshot();
    con.resetTextWindow();
    con.setColour(7);
    con.cls();
    con.print("another screen");
    con.restore(before);
    EXPECT_EQ(trimmed(23), "Enter Command");
    EXPECT_EQ(trimmed(1), "");
    EXPECT_EQ(d.pixel(10, 10), 9);
    EXPECT_EQ(con.windowTop(), 23);
    EXPECT_EQ(con.row(), 23);
    EXPECT_EQ(con.col(), 14);
    EXPECT_EQ(con.foreground(), 14);
    // restore marks every cell dirty so the whole screen is shown again.
    EXPECT_TRUE(d.dirty(1, 1));  // all shown again
}

TEST_F(ConsoleTest, ScrollInGraphicsCarriesPixels) {
    con.screen(ScreenMode::EGA);
    con.setTextWindow(2, 3);
    // EGA text cells are 14 pixels high. Scrolling window rows 2 to 3 moves this pixel from row 3
    // to row 2 and blanks row 3, while row 1 keeps its pixel.
    d.setPixel(50, 2 * 14 + 3, 4);  // text row 3
    d.setPixel(50, 0 * 14 + 3, 4);  // text row 1, outside the window
    con.locate(3, 1);
    con.printLine("x");
    EXPECT_EQ(d.pixel(50, 14 + 3), 4);
    EXPECT_EQ(d.pixel(50, 2 * 14 + 3), 0);
    EXPECT_EQ(d.pixel(50, 3), 4);
    EXPECT_EQ(trimmed(2), "x");
}

TEST_F(ConsoleTest, TabToColumnOrPastIt) {
    con.locate(1, 1);
    con.print("Hello");
    con.tab(10);
    EXPECT_EQ(con.col(), 10);
    EXPECT_EQ(row(1).substr(0, 10), "Hello     ");
    // A column already passed starts a new line. Tabbing to the column the cursor is on does not
    // move it.
    con.tab(3);  // already past: new line, then column 3
    EXPECT_EQ(con.row(), 2);
    EXPECT_EQ(con.col(), 3);
    con.tab(3);
    EXPECT_EQ(con.row(), 2);
}

TEST_F(ConsoleTest, ColoursApplyToPrintedCells) {
    con.setColour(14, 1);
    con.locate(3, 4);
    con.print("W");
    EXPECT_EQ(d.cell(3, 4).fg, 14);
    EXPECT_EQ(d.cell(3, 4).bg, 1);
    // With one argument setColour changes only the foreground and keeps background 1.
    con.setColour(12);
    con.print("X");
    EXPECT_EQ(d.cell(3, 5).fg, 12);
    EXPECT_EQ(d.cell(3, 5).bg, 1);
}

TEST_F(ConsoleTest, NumbersWrapWhole) {
    con.locate(1, 78);
    // " 1234 " needs six columns but only three remain from column 78, so the whole number moves
    // to row 2 rather than split.
    con.printNumber(1234);
    EXPECT_EQ(trimmed(2), " 1234");
    con.printMask("Time ###", {7.0});
    EXPECT_EQ(trimmed(2), " 1234 Time   7");
}

TEST_F(ConsoleTest, TextOverGraphicsCoversItsCell) {
    con.screen(ScreenMode::EGA);
    d.fillBox(0, 0, 639, 349, 9);
    con.locate(2, 2);
    con.print("S");
    // The cell at row 2, column 2 covers pixels x 8 to 15 and y 14 to 27, filled with background
    // 0. Column 3 starts at x 16 and keeps the fill colour 9.
    EXPECT_EQ(d.pixel(8, 14), 0);
    EXPECT_EQ(d.pixel(15, 27), 0);
    EXPECT_EQ(d.pixel(16, 14), 9);
    EXPECT_EQ(row(2).substr(0, 3), " S ");
}

TEST_F(ConsoleTest, InputLineEchoesAndEdits) {
    b.type("abd");
    b.pushChar(8);            // Backspace
    b.type("c");
    b.pushExt(scan::Home);
    b.type("Z");
    b.pushExt(scan::Right);
    b.pushExt(scan::Del);     // deletes "b"
    b.pushExt(scan::End);
    b.pushExt(scan::Up);      // does nothing
    b.typeLine("!");
    con.locate(4, 1);
    // The edits trace as follows. "abd" with Backspace, then c, gives "abc". Home then Z gives
    // "Zabc" with the cursor after Z. Right then Del removes b. End then ! gives "Zac!". Up is
    // ignored, and Enter moves the cursor to column 1 of the next row.
    EXPECT_EQ(con.inputLine("Name", true), "Zac!");
    EXPECT_EQ(trimmed(4), "Name? Zac!");
    EXPECT_EQ(con.row(), 5);
    EXPECT_EQ(con.col(), 1);

    b.type("xyz");
    b.pushChar(27);  // Esc clears the line
    b.typeLine("ok");
    EXPECT_EQ(con.inputLine("Go ", false), "ok");
    EXPECT_EQ(trimmed(5), "Go ok");
}

TEST_F(ConsoleTest, InputLineRefusesCharactersPastItsLimit) {
    b.type("abcdef");  // "ef" refused
    b.pushExt(scan::Home);
    b.pushExt(scan::Del);
    b.type("XY\r");  // room for one again
    // With a limit of 4, "abcd" is kept. Home and Del remove a, X goes in at the start, and Y is
    // refused because the line is full again.
    EXPECT_EQ(con.inputLine("> ", false, 4), "Xbcd");
}

TEST_F(ConsoleTest, InputLineWrapsAndScrollsAtTheBottom) {
    con.locate(25, 70);
    b.typeLine(std::string(15, 'q'));
    EXPECT_EQ(con.inputLine(">", false), std::string(15, 'q'));
    // The prompt starts at row 25, column 70. Ten q's fill the row and five wrap, scrolling the
    // screen once. Enter scrolls it again, so the prompt ends on row 23 and the cursor stays on
    // 25.
    EXPECT_EQ(trimmed(23), std::string(69, ' ') + ">" + std::string(10, 'q'));
    EXPECT_EQ(trimmed(24), "qqqqq");
    EXPECT_EQ(con.row(), 25);
}

TEST_F(ConsoleTest, NumericInputRedoFromStart) {
    b.typeLine("abc");
    b.typeLine("12abc");
    b.typeLine(" 42 ");
    con.locate(1, 1);
    EXPECT_DOUBLE_EQ(con.inputNumber("Speed", true), 42.0);
    // Each entry that parseNumber refuses prints "Redo from start" on its own row and asks again.
    EXPECT_EQ(trimmed(1), "Speed? abc");
    EXPECT_EQ(trimmed(2), "Redo from start");
    EXPECT_EQ(trimmed(3), "Speed? 12abc");
    EXPECT_EQ(trimmed(4), "Redo from start");
    EXPECT_EQ(trimmed(5), "Speed?  42");
    b.typeLine("");
    // An empty line is accepted as 0, as parseNumber allows.
    EXPECT_DOUBLE_EQ(con.inputNumber("Course", false), 0.0);
}

TEST_F(ConsoleTest, PauseEndedEarlyLeavesItsKey) {
    b.pushKeyDuringPause(Key::ch('x'));
    con.pause(5);
    // A key pressed during the pause ends it early and stays queued for poll.
    EXPECT_LT(b.nowMs(), 5000u);
    EXPECT_EQ(con.poll(), Key::ch('x'));
    EXPECT_TRUE(con.poll().empty());
}

TEST_F(ConsoleTest, KeysTypedBeforeThePauseDoNotEndIt) {
    b.pushChar('a');
    con.pause(2);
    // The queued a does not cut the first pause, which advances the clock by the full 2000 ms. The
    // key pressed during the second pause ends it at once.
    EXPECT_EQ(b.nowMs(), 2000u);
    b.pushKeyDuringPause(Key::ext(scan::Up));
    con.pause(3);
    EXPECT_EQ(b.nowMs(), 2000u);
    // Both wait, in the order they came.
    EXPECT_EQ(con.waitKey(), Key::ch('a'));
    EXPECT_EQ(con.poll(), Key::ext(scan::Up));
    int pauses = 0;
    for (const auto& e : b.events()) pauses += e.kind == HeadlessBackend::Event::Kind::Pause;
    EXPECT_EQ(pauses, 2);
}

TEST_F(ConsoleTest, FastModeTakesNoTime) {
    // In fast mode pause, tone and beep add no time, yet the clock still advances once fast mode
    // is off.
    con.setFast(true);
    con.pause(3);
    con.tone(440, 18.2);
    con.beep();
    EXPECT_EQ(b.nowMs(), 0u);
    con.setFast(false);
    con.tone(440, 18.2);
    // The duration is in ticks, of which 18.2 make a second, so 18.2 ticks give 1000 ms in the
    // Tone event.
    EXPECT_EQ(b.nowMs(), 1000u);
    const auto& ev = b.events();
    ASSERT_FALSE(ev.empty());
    EXPECT_EQ(ev.back().kind, HeadlessBackend::Event::Kind::Tone);
    EXPECT_EQ(ev.back().a, 440);
    EXPECT_EQ(ev.back().b, 1000);
}

TEST_F(ConsoleTest, WaitPresentsFirstAndBlocksOnTheScript) {
    con.print("ready");
    // waitKey presents the display before blocking, which clears the dirty marks.
    EXPECT_THROW(con.waitKey(), ScriptExhausted);
    EXPECT_EQ(b.presents(), 1);
    EXPECT_FALSE(d.dirty(1, 1));  // shown
}

TEST_F(ConsoleTest, ClsClearsTextAndGraphics) {
    con.screen(ScreenMode::VGA);
    // VGA gives 30 text rows, so after cls screenText is 30 blank rows joined by 29 line breaks,
    // pixels are cleared and the cursor is at 1,1.
    EXPECT_EQ(con.windowBottom(), 30);
    d.setPixel(5, 5, 3);
    con.locate(7, 7);
    con.print("t");
    con.cls();
    EXPECT_EQ(d.pixel(5, 5), 0);
    EXPECT_EQ(screenText(d), std::string(29, '\n'));
    EXPECT_EQ(con.row(), 1);
    EXPECT_EQ(con.col(), 1);
}

}  // namespace
}  // namespace kv
