#pragma once
// The terminal backend: shows the Display with ncurses, centred in a larger terminal or at its
// top-left (text cells as text, graphics cells as one braille glyph each), and reads keys from the
// terminal.
// The curses headers stay inside tty_backend.cpp; this header only needs the standard library.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace kv {

class Display;

// ---- the pure parts, callable without a terminal ----
namespace tty {

// A cell's block of pixels reduced to a 2 x 4 grid of dots.
struct BlockDots {
    uint8_t dots = 0;   // braille dot bits: 0x01 0x02 0x04 0x40 down the left, 0x08 0x10 0x20 0x80 right
    uint8_t colour = 0; // the most common shown colour (0..15) among the lit pixels; 0 when none
    int lit = 0;        // lit pixels in the block
};

// Dots of the block whose top-left pixel is (x0, y0), w x h pixels. pixelAt(x, y) gives the raster
// value; a pixel is lit when its value is not 0; shownAt(value) gives its 16-colour index.
template <class PixelAt, class ShownAt>
BlockDots blockDots(int x0, int y0, int w, int h, PixelAt pixelAt, ShownAt shownAt) {
    BlockDots b;
    int count[16] = {};
    static constexpr uint8_t bit[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
    for (int y = 0; y < h; ++y) {
        const int part = y * 4 / h;
        for (int x = 0; x < w; ++x) {
            const uint8_t v = pixelAt(x0 + x, y0 + y);
            if (v == 0) continue;
            b.dots = static_cast<uint8_t>(b.dots | bit[part][x * 2 / w]);
            ++b.lit;
            ++count[shownAt(v) & 15];
        }
    }
    int best = 0;
    for (int c = 1; c < 16; ++c)
        if (count[c] > count[best]) best = c;
    if (b.lit > 0) b.colour = static_cast<uint8_t>(best);
    return b;
}

// The braille character of the dot bits (U+2800 + bits).
inline char32_t brailleChar(uint8_t dots) { return static_cast<char32_t>(0x2800u + dots); }

// ASCII stand-in for a block when the terminal cannot show braille: by the number of dots set.
char asciiChar(uint8_t dots);

// A character the non-UTF-8 terminal can show in place of ch (ASCII; lines become - | +).
char asciiFallback(char32_t ch);

// A PC colour (0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown, 7 light grey,
// 8..15 their bright forms) as a curses colour number. With fewer than 16 terminal colours the
// bright ones use the dark colour and ask for bold.
struct CursesColour {
    short colour = 0;
    bool bold = false;
};
CursesColour cursesColour(int pc, int terminalColours);

// The 16 PC colours as the PC showed them: red, green and blue, 0 to 255 each.
struct Rgb {
    int r = 0, g = 0, b = 0;
};
Rgb pcRgb(int pc);
// The entry of the fixed 256-colour palette (the 6 x 6 x 6 cube and the grey ramp, which terminal
// themes leave alone) nearest to a PC colour; 16 distinct entries.
short fixed256(int pc);
// A PC colour as a direct-colour value (0xRRGGBB). Direct-colour terminals take the values 0 to 7
// as the theme's eight colours, so black is sent as the darkest grey (1, 1, 1).
int directColour(int pc);
// A channel of 0 to 255 on the 0 to 1000 scale of init_color, rounded up so that a terminal that
// scales it back with a truncating division gets the same value.
short colourScale(int channel);

// How the terminal shows the 16 colours: not at all, with its own 8 or 16 (which its theme may
// change), with 16 entries of its 256-colour palette (set to the PC's values when it can change
// them), or as exact red, green and blue.
enum class ColourDepth : uint8_t { None, Basic, Fixed256, Redefined256, Direct };

// The Key for one result of wget_wch: isKeyCode when it returned KEY_CODE_YES. Keys the game
// has no use for give Key::none().
Key translateKey(int code, bool isKeyCode);

// The line shown when the terminal is smaller than the display.
std::string tooSmallMessage(int needCols, int needRows, int haveCols, int haveRows);
// What the terminal shows when it is smaller than the display: the size line, how to go on, and
// the lines of `hint` (empty: none).
std::vector<std::string> tooSmallScreen(int needCols, int needRows, int haveCols, int haveRows,
                                        const std::vector<std::string>& hint);

// Where a display of cols x rows starts in a terminal of termCols x termRows: the offsets of its
// first row and column (0 when it does not fit, or when not centred).
struct Offset {
    int rows = 0, cols = 0;
};
Offset centreOffset(int cols, int rows, int termCols, int termRows, bool centred);

}  // namespace tty

// The terminal could not be set up (no terminal, unknown terminal type).
struct TerminalError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class TtyBackend final : public Backend {
public:
    // The controlling terminal on standard input and output.
    TtyBackend();
    // Any terminal given by its streams (a pseudo-terminal in benchmarks); termType null: $TERM.
    TtyBackend(std::FILE* out, std::FILE* in, const char* termType);
    ~TtyBackend() override;
    TtyBackend(const TtyBackend&) = delete;
    TtyBackend& operator=(const TtyBackend&) = delete;

    void present(Display& d) override;
    Key readKey(int timeoutMs) override;
    uint64_t nowMs() override;
    void sleepMs(int ms) override;
    void beep() override;
    void tone(int hz, int ms) override;

    // Gives the terminal back (also done by the destructor, at exit and on fatal signals).
    void shutdown();
    bool unicode() const { return unicode_; }
    tty::ColourDepth colourDepth() const { return depth_; }

    // Centres the display in a larger terminal (the default) or keeps it at the top-left.
    void setCentred(bool centred);
    // Lines added to the too-small screen, given the sizes (needed, then the terminal's); for
    // instance which smaller display would fit.
    using TooSmallHint =
        std::function<std::vector<std::string>(int needCols, int needRows, int haveCols, int haveRows)>;
    void setTooSmallHint(TooSmallHint hint) { hint_ = std::move(hint); }

private:
    struct Screen;
    std::unique_ptr<Screen> scr_;
    bool unicode_ = false;
    int termColours_ = 0;
    bool colour_ = false;
    tty::ColourDepth depth_ = tty::ColourDepth::None;
    bool centred_ = true;
    tty::Offset offset_;
    TooSmallHint hint_;
    int needCols_ = 0, needRows_ = 0;  // the display's size when it was last too small
    bool tooSmall_ = false;
    int shownCols_ = 0, shownRows_ = 0;  // terminal size the size line was shown for
    bool cursorShown_ = false;
    int cursorRow_ = 0, cursorCol_ = 0;
    bool redrawAll_ = true;
    uint64_t generation_ = ~uint64_t{0};
    Display* last_ = nullptr;
    std::map<int, int> pairs_;  // (fg << 4 | bg), PC colours -> colour pair
    int nextPair_ = 1;

    void init(std::FILE* out, std::FILE* in, const char* termType);
    bool checkSize(const Display& d);
    void drawCell(const Display& d, int row, int col);
    void setUpColours();
    int terminalColour(int pc) const;
    void attrFor(int fg, int bg, unsigned& attrs, int& pair);
    int pairFor(int fg, int bg);
};

}  // namespace kv
