// The terminal backend: braille blocks, colours, keys, and the backend itself on a pseudo-terminal.

// Platform headers before curses.h, whose macros (box, clear, ...) would clash with them.
#include "platform/console.h"
#include "platform/display.h"
#include "platform/tty/tty_backend.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <curses.h>
#include <gtest/gtest.h>

namespace kv {

static void PrintTo(const Key& k, std::ostream* os) {
    *os << (k.kind == Key::Kind::None ? "none" : k.kind == Key::Kind::Char ? "char " : "ext ");
    if (k.kind != Key::Kind::None) *os << k.code;
}

namespace {

// ---- braille blocks ----

struct Block {
    int w, h;
    std::vector<uint8_t> px;
    Block(int width, int height) : w(width), h(height), px(static_cast<size_t>(width * height), 0) {}
    void set(int x, int y, uint8_t v) { px[static_cast<size_t>(y * w + x)] = v; }
    tty::BlockDots dots() const {
        return tty::blockDots(
            0, 0, w, h, [this](int x, int y) { return px[static_cast<size_t>(y * w + x)]; },
            [](uint8_t v) { return v; });
    }
};

TEST(TtyBraille, EachPartOfAnEgaCellLightsItsOwnDot) {
    // 8 x 14 cell: parts are 4 pixels wide; rows 0-3, 4-6, 7-10, 11-13.
    struct Case { int x, y; uint8_t dot; };
    const Case cases[] = {{0, 0, 0x01}, {3, 3, 0x01}, {0, 4, 0x02}, {2, 6, 0x02}, {1, 7, 0x04},
                          {0, 11, 0x40}, {4, 0, 0x08}, {7, 5, 0x10}, {5, 10, 0x20}, {7, 13, 0x80}};
    for (const Case& c : cases) {
        Block b(8, 14);
        b.set(c.x, c.y, 9);
        const tty::BlockDots d = b.dots();
        EXPECT_EQ(d.dots, c.dot) << "pixel " << c.x << "," << c.y;
        EXPECT_EQ(d.lit, 1);
        EXPECT_EQ(d.colour, 9);
    }
}

TEST(TtyBraille, KnownShapeGivesKnownGlyph) {
    // A diagonal line through an 8 x 8 CGA cell: dots 1, 5... top-left to bottom-right.
    Block b(8, 8);
    for (int i = 0; i < 8; ++i) b.set(i, i, 1);
    const tty::BlockDots d = b.dots();
    // rows 0-1 left (0x01), rows 2-3 left (0x02), rows 4-5 right (0x20), rows 6-7 right (0x80)
    EXPECT_EQ(d.dots, 0x01 | 0x02 | 0x20 | 0x80);
    EXPECT_EQ(tty::brailleChar(d.dots), U'\u28A3');
    EXPECT_EQ(tty::brailleChar(0), U'\u2800');
    EXPECT_EQ(tty::brailleChar(0xFF), U'\u28FF');
}

TEST(TtyBraille, HerculesNinePixelCellSplitsAfterTheFifthColumn) {
    Block left(9, 14), right(9, 14);
    left.set(4, 0, 1);
    right.set(5, 0, 1);
    EXPECT_EQ(left.dots().dots, 0x01);
    EXPECT_EQ(right.dots().dots, 0x08);
}

TEST(TtyBraille, ColourIsTheMostCommonLitColourAndUnlitIsEmpty) {
    Block b(8, 16);
    b.set(0, 0, 14);
    b.set(1, 0, 14);
    b.set(7, 15, 4);
    b.set(6, 15, 4);
    b.set(5, 15, 4);
    const tty::BlockDots d = b.dots();
    EXPECT_EQ(d.colour, 4);
    EXPECT_EQ(d.lit, 5);
    EXPECT_EQ(d.dots, 0x01 | 0x80);

    const tty::BlockDots empty = Block(8, 16).dots();
    EXPECT_EQ(empty.dots, 0);
    EXPECT_EQ(empty.lit, 0);
}

TEST(TtyBraille, ColourCountsShownColoursNotRasterValues) {
    // Two raster values that show as the same colour outvote a single other one.
    Block b(8, 8);
    b.set(0, 0, 1);
    b.set(1, 0, 2);
    b.set(2, 0, 3);
    const tty::BlockDots d = tty::blockDots(
        0, 0, 8, 8, [&b](int x, int y) { return b.px[static_cast<size_t>(y * 8 + x)]; },
        [](uint8_t v) { return static_cast<uint8_t>(v == 3 ? 12 : 10); });
    EXPECT_EQ(d.colour, 10);
}

TEST(TtyBraille, AsciiFallbackByDensity) {
    EXPECT_EQ(tty::asciiChar(0x00), ' ');
    EXPECT_EQ(tty::asciiChar(0x01), '.');
    EXPECT_EQ(tty::asciiChar(0x81), '.');
    EXPECT_EQ(tty::asciiChar(0x07), ':');
    EXPECT_EQ(tty::asciiChar(0x1F), ':');
    EXPECT_EQ(tty::asciiChar(0x3F), '#');
    EXPECT_EQ(tty::asciiChar(0xFF), '#');
    EXPECT_EQ(tty::asciiFallback(U'A'), 'A');
    EXPECT_EQ(tty::asciiFallback(U'\u2500'), '-');
    EXPECT_EQ(tty::asciiFallback(U'\u2551'), '|');
    EXPECT_EQ(tty::asciiFallback(U'\u250C'), '+');
    EXPECT_EQ(tty::asciiFallback(U'\u28FF'), '#');
    EXPECT_EQ(tty::asciiFallback(U'\u00E9'), '?');
}

// ---- colours ----

TEST(TtyColour, PcColoursTranslateToTerminalNumbers) {
    // PC order 0..7 is black, blue, green, cyan, red, magenta, brown, light grey;
    // the terminal's is black, red, green, yellow, blue, magenta, cyan, white.
    const short expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    for (int pc = 0; pc < 16; ++pc) {
        for (int termColours : {16, 256}) {
            const tty::CursesColour c = tty::cursesColour(pc, termColours);
            EXPECT_EQ(c.colour, expected[pc]) << "pc " << pc << " with " << termColours;
            EXPECT_FALSE(c.bold);
        }
        const tty::CursesColour eight = tty::cursesColour(pc, 8);
        EXPECT_EQ(eight.colour, expected[pc] & 7) << "pc " << pc << " with 8 colours";
        EXPECT_EQ(eight.bold, pc >= 8);
    }
    EXPECT_EQ(COLOR_BLUE, 4);  // the table above matches the library's own names
    EXPECT_EQ(COLOR_RED, 1);
    EXPECT_EQ(COLOR_YELLOW, 3);
}

TEST(TtyColour, ManyColourTerminalsGetThePcValues) {
    // The PC palette, and the fixed 256-colour entries nearest to it (a cube level of 175 for
    // 170, of 95 for 85; greys from the ramp). Every PC colour has an entry of its own.
    struct Case { int pc; tty::Rgb rgb; short entry; int direct; };
    const Case cases[] = {
        {0, {0, 0, 0}, 16, 0x010101},          {1, {0, 0, 170}, 19, 0x0000AA},
        {6, {170, 85, 0}, 130, 0xAA5500},      {7, {170, 170, 170}, 248, 0xAAAAAA},
        {8, {85, 85, 85}, 240, 0x555555},      {9, {85, 85, 255}, 63, 0x5555FF},
        {12, {255, 85, 85}, 203, 0xFF5555},    {14, {255, 255, 85}, 227, 0xFFFF55},
        {15, {255, 255, 255}, 231, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        const tty::Rgb rgb = tty::pcRgb(c.pc);
        EXPECT_EQ(rgb.r * 65536 + rgb.g * 256 + rgb.b, c.rgb.r * 65536 + c.rgb.g * 256 + c.rgb.b)
            << "pc " << c.pc;
        EXPECT_EQ(tty::fixed256(c.pc), c.entry) << "pc " << c.pc;
        EXPECT_EQ(tty::directColour(c.pc), c.direct) << "pc " << c.pc;
    }
    std::vector<short> entries;
    for (int pc = 0; pc < 16; ++pc) {
        entries.push_back(tty::fixed256(pc));
        EXPECT_GE(tty::directColour(pc), 8) << "values below 8 are the theme's colours";
    }
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(std::unique(entries.begin(), entries.end()), entries.end());
    // The terminal turns 0..1000 back into 0..255 with a truncating division.
    for (int v : {0, 85, 170, 255}) EXPECT_EQ(tty::colourScale(v) * 255 / 1000, v) << v;
}

// ---- keys ----

TEST(TtyKeys, KeyCodesBecomeScanCodes) {
    struct Case { int code; Key key; };
    const Case cases[] = {
        {KEY_UP, Key::ext(72)},    {KEY_DOWN, Key::ext(80)},  {KEY_LEFT, Key::ext(75)},
        {KEY_RIGHT, Key::ext(77)}, {KEY_HOME, Key::ext(71)},  {KEY_END, Key::ext(79)},
        {KEY_PPAGE, Key::ext(73)}, {KEY_NPAGE, Key::ext(81)}, {KEY_IC, Key::ext(82)},
        {KEY_DC, Key::ext(83)},    {KEY_F(1), Key::ext(59)},  {KEY_F(5), Key::ext(63)},
        {KEY_F(10), Key::ext(68)}, {KEY_A1, Key::ext(71)},    {KEY_A3, Key::ext(73)},
        {KEY_C1, Key::ext(79)},    {KEY_C3, Key::ext(81)},    {KEY_ENTER, Key::ch(13)},
        {KEY_BACKSPACE, Key::ch(8)}, {KEY_F(11), Key::none()}, {KEY_B2, Key::none()},
        {KEY_MOUSE, Key::none()},
    };
    for (const Case& c : cases) EXPECT_EQ(tty::translateKey(c.code, true), c.key) << c.code;
}

TEST(TtyKeys, CharactersPassThroughWithEnterEscAndBackspaceNormalised) {
    struct Case { int code; Key key; };
    const Case cases[] = {{'a', Key::ch('a')}, {'7', Key::ch('7')}, {' ', Key::ch(' ')},
                          {'\r', Key::ch(13)}, {'\n', Key::ch(13)}, {27, Key::ch(27)},
                          {127, Key::ch(8)},   {8, Key::ch(8)},     {9, Key::ch(9)},
                          {0xE9, Key::ch(0xE9)}};
    for (const Case& c : cases) EXPECT_EQ(tty::translateKey(c.code, false), c.key) << c.code;
}

TEST(TtySize, TooSmallLineNamesBothSizes) {
    EXPECT_EQ(tty::tooSmallMessage(80, 25, 70, 20),
              "Korvalis needs a terminal of at least 80 x 25; this one is 70 x 20.");
}

TEST(TtySize, TooSmallScreenSaysHowToGoOn) {
    const std::vector<std::string> plain = tty::tooSmallScreen(80, 30, 80, 25, {});
    EXPECT_EQ(plain, (std::vector<std::string>{
                         "Korvalis needs a terminal of at least 80 x 30; this one is 80 x 25.",
                         "Make the window at least 80 x 30 and the game goes on where it was.",
                         "Or press Esc to leave Korvalis."}));
    const std::vector<std::string> hinted = tty::tooSmallScreen(80, 30, 80, 25, {"a", "b"});
    ASSERT_EQ(hinted.size(), 6u);
    EXPECT_EQ(hinted[3], "");
    EXPECT_EQ(hinted[5], "b");
}

TEST(TtySize, ALargerTerminalCentresTheDisplay) {
    struct Case { int termCols, termRows; bool centred; int rows, cols; };
    const Case cases[] = {{80, 25, true, 0, 0},   {120, 40, true, 7, 20}, {81, 26, true, 0, 0},
                          {121, 31, true, 3, 20}, {120, 40, false, 0, 0}, {70, 20, true, 0, 0}};
    for (const Case& c : cases) {
        const tty::Offset o = tty::centreOffset(80, 25, c.termCols, c.termRows, c.centred);
        EXPECT_EQ(o.rows, c.rows) << c.termCols << " x " << c.termRows;
        EXPECT_EQ(o.cols, c.cols) << c.termCols << " x " << c.termRows;
    }
}

// ---- the backend on a pseudo-terminal ----

// A pseudo-terminal whose master side is drained by a thread into `seen`.
class Pty {
public:
    Pty(int cols, int rows) {
        winsize ws{};
        ws.ws_col = static_cast<unsigned short>(cols);
        ws.ws_row = static_cast<unsigned short>(rows);
        if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) return;
        out = fdopen(slave_, "w");
        in = fdopen(dup(slave_), "r");
        reader_ = std::thread([this] { drain(); });
    }
    ~Pty() {
        stop_ = true;
        if (reader_.joinable()) reader_.join();
        if (out) std::fclose(out);
        if (in) std::fclose(in);
        if (master_ >= 0) close(master_);
    }
    bool ok() const { return out != nullptr && in != nullptr; }
    void resize(int cols, int rows) {
        winsize ws{};
        ws.ws_col = static_cast<unsigned short>(cols);
        ws.ws_row = static_cast<unsigned short>(rows);
        ioctl(master_, TIOCSWINSZ, &ws);
    }
    void type(const std::string& bytes) {
        ssize_t n = write(master_, bytes.data(), bytes.size());
        (void)n;
    }
    // Everything the program sent since the last take, once the output has gone quiet.
    std::string take() {
        size_t last = SIZE_MAX;
        for (int i = 0; i < 100; ++i) {  // at most about 2 s
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            std::lock_guard<std::mutex> g(m_);
            if (seen_.size() == last) break;
            last = seen_.size();
        }
        std::lock_guard<std::mutex> g(m_);
        std::string s;
        s.swap(seen_);
        return s;
    }

    std::FILE* out = nullptr;
    std::FILE* in = nullptr;

private:
    int master_ = -1, slave_ = -1;
    std::atomic<bool> stop_{false};
    std::thread reader_;
    std::mutex m_;
    std::string seen_;
    void drain() {
        char buf[4096];
        while (!stop_) {
            pollfd p{master_, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0) continue;
            const ssize_t n = read(master_, buf, sizeof buf);
            if (n <= 0) continue;
            std::lock_guard<std::mutex> g(m_);
            seen_.append(buf, static_cast<size_t>(n));
        }
    }
};

// A machine without pseudo-terminals skips these tests; in CI (CI set) that is a fault.
#define REQUIRE_PTY(pty)                                                                    \
    do {                                                                                    \
        if (!(pty).ok()) {                                                                  \
            const char* ci = std::getenv("CI");                                             \
            if (ci != nullptr && *ci != '\0') FAIL() << "no pseudo-terminals on this machine"; \
            GTEST_SKIP() << "no pseudo-terminals on this machine";                          \
        }                                                                                   \
    } while (false)

class TtyOnPty : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("LINES");
        unsetenv("COLUMNS");
        setenv("LC_ALL", "C.UTF-8", 1);
    }
    void TearDown() override {
        setenv("LC_ALL", "C", 1);
        std::setlocale(LC_ALL, "C");
    }
    static void putText(Display& d, int row, int col, const std::string& s, uint8_t fg = 7) {
        for (size_t i = 0; i < s.size(); ++i)
            d.putChar(row, col + static_cast<int>(i), static_cast<unsigned char>(s[i]), fg, 0);
    }
};

TEST_F(TtyOnPty, TextAndBrailleReachTheTerminalAndARepaintSendsOnlyTheChange) {
    Pty pty(80, 25);
    REQUIRE_PTY(pty);
    Display d;
    d.setMode(ScreenMode::EGA);
    for (int x = 0; x < 100; ++x) d.setPixel(x, 20, 14);  // a yellow line across cells
    putText(d, 7, 38, "KORVALIS");
    {
        TtyBackend tty(pty.out, pty.in, "xterm-256color");
        ASSERT_TRUE(tty.unicode());
        tty.present(d);
        const std::string first = pty.take();
        EXPECT_NE(first.find("KORVALIS"), std::string::npos);
        // Row 20 of the raster is in the second text row, second part: dots 2 and 5.
        EXPECT_NE(first.find("\u2812"), std::string::npos);
        // A 256-colour terminal that can change its colours gets the PC's own values in the
        // entries it uses: yellow, PC 14, is entry 227 set to (255, 255, 85).
        EXPECT_NE(first.find("\x1b]4;227;rgb:FF/FF/55"), std::string::npos);
        EXPECT_NE(first.find("\x1b]4;19;rgb:00/00/AA"), std::string::npos);
        EXPECT_NE(first.find("\x1b[38;5;227m"), std::string::npos);

        putText(d, 10, 5, "B", 1);
        tty.present(d);
        const std::string second = pty.take();
        EXPECT_NE(second.find('B'), std::string::npos);
        EXPECT_EQ(second.find("KORVALIS"), std::string::npos);
        EXPECT_NE(second.find("\x1b[38;5;19m"), std::string::npos);  // blue, PC 1
        EXPECT_LT(second.size(), 100u) << second;

        tty.present(d);  // nothing changed: nothing sent
        EXPECT_EQ(pty.take(), "");
    }
    // Leaving gives the terminal back: the normal screen, the cursor and the colours return.
    const std::string last = pty.take();
    EXPECT_NE(last.find("\x1b[?1049l"), std::string::npos);
    EXPECT_NE(last.find("\x1b[?25h"), std::string::npos);
    EXPECT_NE(last.find("\x1b]104"), std::string::npos);
}

TEST_F(TtyOnPty, CursorShowsOnlyWhileALineIsTyped) {
    Pty pty(80, 25);
    REQUIRE_PTY(pty);
    Display d;
    putText(d, 18, 5, "Enter Scenario: ");
    TtyBackend tty(pty.out, pty.in, "xterm-256color");
    tty.present(d);
    EXPECT_EQ(pty.take().find("\x1b[?25h"), std::string::npos);  // hidden while nothing is typed

    d.setCursor(18, 21, true);
    tty.present(d);
    std::string out = pty.take();
    EXPECT_NE(out.find("\x1b[?25h"), std::string::npos);  // (where it stands: the e2e title test)

    putText(d, 18, 21, "a");
    d.setCursor(18, 22, true);
    tty.present(d);
    out = pty.take();
    EXPECT_NE(out.find('a'), std::string::npos);
    EXPECT_EQ(out.find("\x1b[?25"), std::string::npos);  // still shown: no change of mode

    d.setCursor(18, 22, false);
    tty.present(d);
    EXPECT_NE(pty.take().find("\x1b[?25l"), std::string::npos);
}

TEST_F(TtyOnPty, WithoutUtf8TheMapIsDrawnInAscii) {
    setenv("LC_ALL", "C", 1);
    Pty pty(80, 25);
    REQUIRE_PTY(pty);
    Display d;
    d.setMode(ScreenMode::CGA);
    d.fillBox(0, 0, 15, 7, 1);  // two full cells
    TtyBackend tty(pty.out, pty.in, "xterm-256color");
    EXPECT_FALSE(tty.unicode());
    tty.present(d);
    const std::string out = pty.take();
    EXPECT_NE(out.find("##"), std::string::npos);
    EXPECT_EQ(out.find("\xe2\xa3\xbf"), std::string::npos);  // no braille
}

TEST_F(TtyOnPty, TerminalSequencesBecomeKeys) {
    Pty pty(80, 25);
    REQUIRE_PTY(pty);
    TtyBackend tty(pty.out, pty.in, "xterm-256color");
    struct Case { const char* cap; Key key; };
    const Case caps[] = {{"kcuu1", Key::ext(scan::Up)},    {"kcud1", Key::ext(scan::Down)},
                         {"kcub1", Key::ext(scan::Left)},  {"kcuf1", Key::ext(scan::Right)},
                         {"khome", Key::ext(scan::Home)},  {"kend", Key::ext(scan::End)},
                         {"kpp", Key::ext(scan::PgUp)},    {"knp", Key::ext(scan::PgDn)},
                         {"kich1", Key::ext(scan::Ins)},   {"kdch1", Key::ext(scan::Del)},
                         {"kf1", Key::ext(scan::F1)},      {"kf10", Key::ext(scan::F10)}};
    for (const Case& c : caps) {
        const char* seq = tigetstr(c.cap);
        ASSERT_TRUE(seq != nullptr && seq != reinterpret_cast<char*>(-1)) << c.cap;
        pty.type(seq);
        EXPECT_EQ(tty.readKey(2000), c.key) << c.cap;
    }
    struct Raw { std::string bytes; Key key; };
    const Raw raws[] = {{"\r", Key::ch(13)}, {"\x7f", Key::ch(8)}, {"\b", Key::ch(8)},
                        {"q", Key::ch('q')}, {"\x1b", Key::ch(27)}};
    for (const Raw& r : raws) {
        pty.type(r.bytes);
        EXPECT_EQ(tty.readKey(2000), r.key);
    }
    // Two keys typed at once come one at a time; then nothing is waiting.
    pty.type("ab");
    EXPECT_EQ(tty.readKey(2000), Key::ch('a'));
    EXPECT_EQ(tty.readKey(0), Key::ch('b'));
    EXPECT_EQ(tty.readKey(0), Key::none());
    EXPECT_EQ(tty.readKey(30), Key::none());
}

TEST_F(TtyOnPty, SmallTerminalShowsTheSizeLineThenTheDisplayOnceItFits) {
    Pty pty(70, 20);
    REQUIRE_PTY(pty);
    Display d;
    d.setMode(ScreenMode::Text);
    putText(d, 7, 38, "KORVALIS");
    TtyBackend tty(pty.out, pty.in, "xterm-256color");
    tty.present(d);
    std::string out = pty.take();
    EXPECT_NE(out.find("Korvalis needs a terminal of at least 80 x 25; this one is 70 x 20."),
              std::string::npos);
    EXPECT_EQ(out.find("KORVALIS"), std::string::npos);

    // Keys typed while nothing can be seen are not handed to the game.
    pty.type("x");
    EXPECT_EQ(tty.readKey(100), Key::none());

    pty.resize(80, 25);
    raise(SIGWINCH);  // what the terminal's owner would receive
    EXPECT_EQ(tty.readKey(200), Key::none());  // the wait notices the new size and redraws
    pty.type("y");
    EXPECT_EQ(tty.readKey(2000), Key::ch('y'));
    out = pty.take();
    EXPECT_NE(out.find("KORVALIS"), std::string::npos);

    // Too small again: the page says how to go on, with the hint of the program, and Esc leaves.
    tty.setTooSmallHint([](int, int needRows, int, int) {
        return std::vector<std::string>{"need " + std::to_string(needRows) + " rows"};
    });
    pty.resize(80, 20);
    raise(SIGWINCH);
    EXPECT_EQ(tty.readKey(200), Key::none());
    out = pty.take();
    EXPECT_NE(out.find("Or press Esc to leave Korvalis."), std::string::npos);
    EXPECT_NE(out.find("need 25 rows"), std::string::npos);
    pty.type("\x1b");
    EXPECT_THROW(tty.readKey(2000), PlayerLeft);
}

TEST_F(TtyOnPty, TerminalsOfFewerColoursKeepTheirOwnPalette) {
    // A 256-colour terminal that cannot change its colours uses the fixed entries; one of 8 or 16
    // colours its own blue, and neither is sent new colour values.
    struct Case { const char* term; const char* blue; };
    const Case cases[] = {{"screen-256color", "\x1b[38;5;19m"}, {"screen", "\x1b[34m"}};
    for (const Case& c : cases) {
        Pty pty(80, 25);
        REQUIRE_PTY(pty);
        Display d;
        putText(d, 3, 3, "B", 1);
        TtyBackend tty(pty.out, pty.in, c.term);
        tty.present(d);
        const std::string out = pty.take();
        EXPECT_NE(out.find(c.blue), std::string::npos) << c.term;
        EXPECT_EQ(out.find("\x1b]4;"), std::string::npos) << c.term;
    }
}

TEST_F(TtyOnPty, ATonePassesItsTimeOnceAndNoneWhenFast) {
    Pty pty(80, 25);
    REQUIRE_PTY(pty);
    Display d;
    TtyBackend tty(pty.out, pty.in, "xterm-256color");
    Console con(d, tty);
    // Measured on the backend's own clock, the one its waits use.
    const auto took = [&tty](auto play) {
        const uint64_t start = tty.nowMs();
        play();
        return tty.nowMs() - start;
    };
    // 5.46 ticks of 1/18.2 s are 300 ms; twice that would be the console and the terminal both
    // waiting.
    const uint64_t tone = took([&con] { con.tone(440, 5.46); });
    EXPECT_GE(tone, 300u);
    EXPECT_LT(tone, 550u);
    con.setFast(true);
    EXPECT_LT(took([&con] {
                  con.tone(440, 5.46);
                  con.tone(880, 18.2);
                  con.beep();
              }),
              150u);
}

}  // namespace
}  // namespace kv
