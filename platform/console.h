#pragma once
// What the rules call to print, read and draw: cursor, text window, colours, print masks,
// line and numeric input, key polls, pauses and sound, over a Display shown by a Backend.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/backend.h"
#include "platform/display.h"

namespace kv {

// One value for a print mask: a number for "#" fields, a text for "\  \" fields.
using MaskValue = std::variant<double, std::string_view>;

// Number printed without a mask: " 12 ", "-3.5 ", " .5 ", " 1E+07 ".
std::string freeFormat(float v);
// A print mask filled with its values, each field taking the next value ("Time ###").
std::string formatMask(std::string_view mask, std::initializer_list<MaskValue> values);
// The numeric value of a text: leading blanks skipped, the longest leading number, else 0;
// a number past the float range gives the largest float.
double numericValue(std::string_view text);
// True when the whole text (blanks around it aside) is a number a float can hold; empty is 0.
bool parseNumber(std::string_view text, double& out);

class Console {
public:
    Console(Display& display, Backend& backend);

    Display& display() { return display_; }
    const Display& display() const { return display_; }
    Backend& backend() { return backend_; }

    // Pauses and tones take no time (the --fast option, and replays).
    void setFast(bool fast) { fast_ = fast; }
    // Text printed is dropped unread (batch battles that nobody watches): print, printLine,
    // printNumber, printMask, tab and newline do nothing and the cursor stays where it is.
    void setDiscardText(bool discard) { discardText_ = discard; }
    bool discardText() const { return discardText_; }
    bool fast() const { return fast_; }

    // ---- screen ----
    void screen(ScreenMode m);  // switch mode: clears, text window = whole screen, cursor 1,1
    void cls();                 // clear the whole screen (text and graphics), cursor home
    void setTextWindow(int top, int bottom);  // whole rows; cursor to its first row
    void resetTextWindow();
    void clearTextWindow();     // clear only the text window's rows, cursor to its first row
    int windowTop() const { return winTop_; }
    int windowBottom() const { return winBottom_; }

    // ---- cursor and colour ----
    void locate(int row, int col);  // 1-based
    int row() const { return row_; }
    int col() const { return col_; }  // true column (81 after the last column: waiting to wrap)
    void setColour(int fg);
    void setColour(int fg, int bg);
    int foreground() const { return fg_; }
    int background() const { return bg_; }

    // ---- printing ----
    void print(std::string_view s);           // no line break
    void printLine(std::string_view s = "");  // s then a line break
    void newline();
    void printNumber(float v);                // free format
    void printMask(std::string_view mask, std::initializer_list<MaskValue> values);
    void tab(int column);                     // blanks to column; past it: new line, then column

    // ---- input ----
    // Shows prompt (plus "? " when questionMark) and reads a line with echo and editing, of at
    // most maxChars characters (further typing is refused).
    std::string inputLine(std::string_view prompt, bool questionMark, size_t maxChars = 255);
    // As inputLine, but asks again after "Redo from start" until the answer is a number.
    double inputNumber(std::string_view prompt, bool questionMark);
    Key poll();      // a waiting key or Key::none() at once
    Key waitKey();   // blocks until a key arrives (nothing spins)
    void pause(int seconds);  // ends early on a key pressed meanwhile; the key stays for poll
    void beep();
    void tone(int hz, double ticks);  // ticks of 1/18.2 s
    void flush();    // present the display now (done before every wait anyway)

    // ---- the battle log ----
    // Every line printed while the log runs, in order, with the colour of each character: the
    // events of the battle, the prompts with their answers, and headings placed by the caller.
    // A heading waits until a line follows it, so a turn that prints nothing leaves none.
    struct LogLine {
        enum class Kind : uint8_t { Event, Prompt, Minute, Turn };
        Kind kind = Kind::Event;
        std::string text;              // UTF-8, trailing blanks removed
        std::vector<uint8_t> colours;  // foreground of each character of text
    };
    // Starts an empty log of at most `limit` lines (the oldest go first); top..bottom are the
    // rows of the prompt window.
    void startLog(int promptTop, int promptBottom, size_t limit);
    void stopLog();
    // While a player gives orders, only what is written into the prompt window is logged: the
    // status panel, the information screens and the lists are not events.
    void logPromptWindowOnly(bool only);
    // The heading of what follows (a minute, a ship's turn). A minute heading replaces any
    // heading still waiting; a turn heading replaces a waiting turn heading.
    void logHeading(std::string text, LogLine::Kind kind);
    // A line for the log alone: what the status panel shows of an event (a salvo's target and
    // totals), which the panel's next drawing wipes away.
    void logNote(std::string_view text);
    // The line being written is a prompt ("Enter Command"), not an event.
    void markPromptLine() { logPrompt_ = true; }
    const std::deque<LogLine>& log() const { return log_; }
    // Carries on the log of another console (a battle replayed headless up to a point, then
    // played on): its lines, the headings waiting and the line being written.
    void takeLogFrom(Console& other);

    // Everything on the screen and of the console's own (cursor, text window, colours), to put
    // back exactly after a screen of passing interest.
    struct Snapshot {
        Display display;
        int row, col, winTop, winBottom, fg, bg;
    };
    Snapshot snapshot() const;
    void restore(const Snapshot& s);

private:
    Display& display_;
    Backend& backend_;
    bool fast_ = false;
    bool discardText_ = false;
    int row_ = 1, col_ = 1;
    int winTop_ = 1, winBottom_ = 25;
    int fg_ = 7, bg_ = 0;
    std::deque<Key> pending_;
    int scrolls_ = 0;         // text window scrolls so far (line input follows its text up)
    bool inputting_ = false;  // the cursor is shown while a line is typed
    // The battle log.
    bool logging_ = false;
    bool logPromptOnly_ = false;
    int logTop_ = 0, logBottom_ = 0;
    size_t logLimit_ = 0;
    std::deque<LogLine> log_;
    std::vector<LogLine> headings_;  // waiting for a line to head
    LogLine logLine_;                // the line being written
    bool logPrompt_ = false;
    bool logsHere() const;           // a character printed at the cursor goes into the log
    void logGlyph(char32_t ch);
    void commitLogLine();
    void putGlyph(char32_t ch);
    void lineFeed();
    void updateCursor();
};

}  // namespace kv
