#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
// The platform headers come before curses.h, whose macros (box, clear, ...) would clash.
#include "platform/tty/tty_backend.h"
#include "platform/display.h"

#include <curses.h>
#include <poll.h>
#include <unistd.h>
#include <langinfo.h>
#include <term.h>
#undef tone  // a terminfo capability name; here it is our method's

#include <algorithm>
#include <bit>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <exception>

namespace kv {

// ---------------------------------------------------------------------------------------------
// Pure parts
// ---------------------------------------------------------------------------------------------
namespace tty {

char asciiChar(uint8_t dots) {
    const int n = std::popcount(static_cast<unsigned>(dots));
    if (n == 0) return ' ';
    if (n <= 2) return '.';
    if (n <= 5) return ':';
    return '#';
}

char asciiFallback(char32_t ch) {
    if (ch >= 0x20 && ch < 0x7f) return static_cast<char>(ch);
    if (ch < 0x20 || ch == 0x7f) return ' ';
    if (ch == 0xa0) return ' ';
    if (ch >= 0x2800 && ch <= 0x28ff) return asciiChar(static_cast<uint8_t>(ch - 0x2800));
    if (ch >= 0x2500 && ch <= 0x257f) {
        // Box drawing: horizontal and vertical strokes, everything else is a corner or a joint.
        switch (ch) {
            case 0x2500: case 0x2501: case 0x2550: case 0x2504: case 0x2505: case 0x2508:
            case 0x2509: case 0x254c: case 0x254d:
                return '-';
            case 0x2502: case 0x2503: case 0x2551: case 0x2506: case 0x2507: case 0x250a:
            case 0x250b: case 0x254e: case 0x254f:
                return '|';
            default:
                return '+';
        }
    }
    if (ch >= 0x2580 && ch <= 0x259f) return '#';  // blocks and shades
    return '?';
}

CursesColour cursesColour(int pc, int terminalColours) {
    // PC order (blue first) against the terminal's (red first).
    static constexpr short base[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    pc &= 15;
    const short c = base[pc & 7];
    if (pc < 8) return {c, false};
    if (terminalColours >= 16) return {static_cast<short>(c + 8), false};
    return {c, true};
}

Key translateKey(int code, bool isKeyCode) {
    if (isKeyCode) {
        switch (code) {
            case KEY_UP: return Key::ext(scan::Up);
            case KEY_DOWN: return Key::ext(scan::Down);
            case KEY_LEFT: return Key::ext(scan::Left);
            case KEY_RIGHT: return Key::ext(scan::Right);
            case KEY_HOME: case KEY_A1: return Key::ext(scan::Home);
            case KEY_END: case KEY_C1: return Key::ext(scan::End);
            case KEY_PPAGE: case KEY_A3: return Key::ext(scan::PgUp);
            case KEY_NPAGE: case KEY_C3: return Key::ext(scan::PgDn);
            case KEY_IC: return Key::ext(scan::Ins);
            case KEY_DC: return Key::ext(scan::Del);
            case KEY_ENTER: return Key::ch(13);
            case KEY_BACKSPACE: return Key::ch(8);
            default: break;
        }
        if (code >= KEY_F(1) && code <= KEY_F(10)) return Key::ext(scan::F1 + (code - KEY_F(1)));
        return Key::none();
    }
    if (code == '\n' || code == '\r') return Key::ch(13);
    if (code == 127 || code == 8) return Key::ch(8);
    if (code < 0) return Key::none();
    return Key::ch(code);
}

Rgb pcRgb(int pc) {
    static constexpr Rgb table[16] = {
        {0, 0, 0},      {0, 0, 170},     {0, 170, 0},     {0, 170, 170},
        {170, 0, 0},    {170, 0, 170},   {170, 85, 0},    {170, 170, 170},
        {85, 85, 85},   {85, 85, 255},   {85, 255, 85},   {85, 255, 255},
        {255, 85, 85},  {255, 85, 255},  {255, 255, 85},  {255, 255, 255},
    };
    return table[pc & 15];
}

short fixed256(int pc) {
    static constexpr int cube[6] = {0, 95, 135, 175, 215, 255};
    const Rgb want = pcRgb(pc);
    auto distance = [&want](int r, int g, int b) {
        return (r - want.r) * (r - want.r) + (g - want.g) * (g - want.g) + (b - want.b) * (b - want.b);
    };
    int best = 16, bestDistance = 1 << 30;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b) {
                const int d = distance(cube[r], cube[g], cube[b]);
                if (d < bestDistance) bestDistance = d, best = 16 + 36 * r + 6 * g + b;
            }
    for (int i = 0; i < 24; ++i) {
        const int v = 8 + 10 * i;
        const int d = distance(v, v, v);
        if (d < bestDistance) bestDistance = d, best = 232 + i;
    }
    return static_cast<short>(best);
}

int directColour(int pc) {
    const Rgb c = pcRgb(pc);
    const int value = c.r << 16 | c.g << 8 | c.b;
    return value == 0 ? 0x010101 : value;
}

short colourScale(int channel) { return static_cast<short>((channel * 1000 + 254) / 255); }

std::string tooSmallMessage(int needCols, int needRows, int haveCols, int haveRows) {
    return "Korvalis needs a terminal of at least " + std::to_string(needCols) + " x " +
           std::to_string(needRows) + "; this one is " + std::to_string(haveCols) + " x " +
           std::to_string(haveRows) + ".";
}

std::vector<std::string> tooSmallScreen(int needCols, int needRows, int haveCols, int haveRows,
                                        const std::vector<std::string>& hint) {
    std::vector<std::string> text{
        tooSmallMessage(needCols, needRows, haveCols, haveRows),
        "Make the window at least " + std::to_string(needCols) + " x " + std::to_string(needRows) +
            " and the game goes on where it was.",
        "Or press Esc to leave Korvalis.",
    };
    if (!hint.empty()) text.emplace_back();
    text.insert(text.end(), hint.begin(), hint.end());
    return text;
}

Offset centreOffset(int cols, int rows, int termCols, int termRows, bool centred) {
    if (!centred) return {};
    return {std::max(0, (termRows - rows) / 2), std::max(0, (termCols - cols) / 2)};
}

}  // namespace tty

// ---------------------------------------------------------------------------------------------
// Giving the terminal back on every way out
// ---------------------------------------------------------------------------------------------
namespace {

SCREEN* g_screen = nullptr;  // the screen in use, for the exit paths
std::FILE* g_out = nullptr;

void restoreTerminal() {
    if (g_screen != nullptr && !isendwin()) {
        endwin();
        if (g_out != nullptr) std::fflush(g_out);
    }
}

// Every signal whose default action ends the process. SIGXFSZ is not among them: it is ignored,
// so that a save beyond the file size limit fails and says so while the battle goes on.
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGPIPE,
                            SIGSEGV, SIGBUS, SIGFPE, SIGILL};
struct sigaction g_oldAction[NSIG];
std::terminate_handler g_oldTerminate = nullptr;

bool isFault(int sig) { return sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL; }

extern "C" void onFatalSignal(int sig, siginfo_t* info, void* /*context*/) {
    restoreTerminal();
    // A fault of the program itself repeats when the instruction runs again, and goes to whoever
    // had the signal before (usually the default: end the process). Any other signal, a fault
    // sent by another process included, takes its default action: the process ends by it.
    const bool sent = info == nullptr || info->si_code <= 0;
    if (isFault(sig) && !sent) {
        sigaction(sig, &g_oldAction[sig], nullptr);
        return;
    }
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    raise(sig);
}

void onTerminate() {
    restoreTerminal();
    if (g_oldTerminate != nullptr) g_oldTerminate();
    std::abort();
}

void installExitPaths() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    for (int sig : kSignals) {
        struct sigaction old {};
        sigaction(sig, nullptr, &old);
        // A signal ignored by our parent (nohup, background job) stays ignored.
        if (old.sa_handler == SIG_IGN && !isFault(sig)) continue;
        g_oldAction[sig] = old;
        struct sigaction sa {};
        sa.sa_sigaction = onFatalSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_SIGINFO;
        sigaction(sig, &sa, nullptr);
    }
    signal(SIGXFSZ, SIG_IGN);
    std::atexit(restoreTerminal);
    g_oldTerminate = std::set_terminate(onTerminate);
}

// Refuses a terminal type the terminfo database does not know, or one that cannot place the
// cursor (dumb, a printer), before the screen is set up: it would show only garbage.
void checkTerminalType(const std::string& name, std::FILE* out) {
    TERMINAL* saved = cur_term;
    int err = 0;
    if (setupterm(name.c_str(), fileno(out), &err) != OK) {
        set_curterm(saved);
        throw TerminalError("korvalis: cannot use the terminal \"" + name + "\"");
    }
    const char* cup = tigetstr(const_cast<char*>("cup"));
    const bool canPlace = cup != nullptr && cup != reinterpret_cast<char*>(-1);
    del_curterm(cur_term);
    set_curterm(saved);
    if (!canPlace) throw TerminalError("korvalis: the terminal \"" + name + "\" cannot place the cursor");
}

bool localeIsUtf8() {
    const char* cs = nl_langinfo(CODESET);
    return cs != nullptr && (std::strcmp(cs, "UTF-8") == 0 || std::strcmp(cs, "utf8") == 0);
}

}  // namespace

struct TtyBackend::Screen {
    SCREEN* screen = nullptr;
    std::FILE* out = nullptr;
    std::FILE* in = nullptr;
};

TtyBackend::TtyBackend() { init(stdout, stdin, nullptr); }

TtyBackend::TtyBackend(std::FILE* out, std::FILE* in, const char* termType) {
    init(out, in, termType);
}

TtyBackend::~TtyBackend() { shutdown(); }

void TtyBackend::init(std::FILE* out, std::FILE* in, const char* termType) {
    std::setlocale(LC_ALL, "");
    unicode_ = localeIsUtf8();
    installExitPaths();
    const char* env = std::getenv("TERM");
    const std::string name = termType != nullptr ? termType : env != nullptr ? env : "";
    if (name.empty()) throw TerminalError("korvalis: no terminal type: TERM is not set");
    checkTerminalType(name, out);
    SCREEN* s = newterm(name.c_str(), out, in);
    if (s == nullptr) throw TerminalError("korvalis: cannot use the terminal \"" + name + "\"");
    set_term(s);
    scr_ = std::make_unique<Screen>(Screen{s, out, in});
    g_screen = s;
    g_out = out;
    cbreak();  // Ctrl-C still interrupts: the signal path restores the terminal
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    set_escdelay(50);  // a lone Esc is known after 50 ms
    leaveok(stdscr, TRUE);
    curs_set(0);
    setUpColours();
    redrawAll_ = true;
}

void TtyBackend::setUpColours() {
    depth_ = tty::ColourDepth::None;
    if (!has_colors()) return;
    start_color();
    colour_ = true;
    termColours_ = COLORS;
    const int rgbFlag = tigetflag(const_cast<char*>("RGB"));
    if (COLORS >= 0x1000000 || (rgbFlag > 0 && COLORS > 256)) {
        depth_ = tty::ColourDepth::Direct;
    } else if (COLORS >= 256) {
        depth_ = tty::ColourDepth::Fixed256;
        if (can_change_color()) {
            // The 16 entries nearest the PC colours take the PC's exact values; the terminal's
            // own palette comes back when the screen is given back.
            bool all = true;
            for (int pc = 0; pc < 16; ++pc) {
                const tty::Rgb c = tty::pcRgb(pc);
                all = init_extended_color(tty::fixed256(pc), tty::colourScale(c.r),
                                          tty::colourScale(c.g), tty::colourScale(c.b)) == OK &&
                      all;
            }
            if (all) depth_ = tty::ColourDepth::Redefined256;
        }
    } else {
        depth_ = tty::ColourDepth::Basic;
    }
}

void TtyBackend::setCentred(bool centred) {
    if (centred_ == centred) return;
    centred_ = centred;
    redrawAll_ = true;
}

void TtyBackend::shutdown() {
    if (!scr_) return;
    set_term(scr_->screen);
    if (!isendwin()) endwin();
    std::fflush(scr_->out);
    delscreen(scr_->screen);
    if (g_screen == scr_->screen) {
        g_screen = nullptr;
        g_out = nullptr;
    }
    scr_.reset();
}

// A PC colour as the terminal's colour number (a direct-colour value on such terminals).
int TtyBackend::terminalColour(int pc) const {
    switch (depth_) {
        case tty::ColourDepth::Direct: return tty::directColour(pc);
        case tty::ColourDepth::Fixed256:
        case tty::ColourDepth::Redefined256: return tty::fixed256(pc);
        default: return tty::cursesColour(pc, termColours_).colour;
    }
}

int TtyBackend::pairFor(int fg, int bg) {
    const int key = (fg & 15) << 4 | (bg & 15);
    auto it = pairs_.find(key);
    if (it != pairs_.end()) return it->second;
    if (nextPair_ >= COLOR_PAIRS || nextPair_ >= 32767) return 0;  // out of pairs: defaults
    const int p = nextPair_++;
    init_extended_pair(p, terminalColour(fg), terminalColour(bg));
    pairs_.emplace(key, p);
    return p;
}

void TtyBackend::attrFor(int fg, int bg, unsigned& attrs, int& pair) {
    attrs = A_NORMAL;
    pair = 0;
    if (!colour_) {
        // No colours: bright text stands out in bold, light-on-dark otherwise plain.
        if (fg >= 8) attrs |= A_BOLD;
        if (bg != 0 && fg == 0) attrs |= A_REVERSE;
        return;
    }
    if (depth_ == tty::ColourDepth::Basic && tty::cursesColour(fg, termColours_).bold) attrs |= A_BOLD;
    pair = pairFor(fg, bg);
}

void TtyBackend::drawCell(const Display& d, int row, int col) {
    const Cell& c = d.cell(row, col);
    char32_t ch = U' ';
    int fg = 7, bg = 0;
    if (!d.graphics()) {
        ch = c.ch;
        fg = c.fg & 15;
        bg = c.bg & 15;
    } else if (c.text) {
        ch = c.ch;
        fg = d.shownColour(c.fg);
        bg = d.shownColour(c.bg);
    } else {
        const ModeInfo& mi = d.info();
        const tty::BlockDots b = tty::blockDots(
            (col - 1) * mi.cellW, (row - 1) * mi.cellH, mi.cellW, mi.cellH,
            [&d](int x, int y) { return d.pixel(x, y); },
            [&d](uint8_t v) { return d.shownColour(v); });
        bg = d.shownColour(0);
        if (b.lit > 0) {
            fg = b.colour;
            ch = unicode_ ? tty::brailleChar(b.dots) : static_cast<char32_t>(tty::asciiChar(b.dots));
        } else {
            fg = bg;
        }
    }
    if (ch < 0x20 || ch == 0x7f) ch = U' ';
    unsigned attrs = 0;
    int pair = 0;
    attrFor(fg, bg, attrs, pair);
    if (!unicode_ && ch >= 0x80) ch = static_cast<char32_t>(tty::asciiFallback(ch));
    wchar_t wide[2] = {static_cast<wchar_t>(ch), L'\0'};
    if (ch >= 0x80 && wcwidth(wide[0]) != 1) wide[0] = L'?';  // one cell each, or the grid shifts
    cchar_t cc;
    // The pair number goes through the extended argument: there may be more than 255 of them.
    setcchar(&cc, wide, static_cast<attr_t>(attrs), 0, &pair);
    mvadd_wch(offset_.rows + row - 1, offset_.cols + col - 1, &cc);
}

// True when the display fits; otherwise shows the too-small screen once per size.
bool TtyBackend::checkSize(const Display& d) {
    const int needCols = d.cols(), needRows = d.rows();
    if (COLS >= needCols && LINES >= needRows) {
        if (tooSmall_) {
            tooSmall_ = false;
            redrawAll_ = true;
        }
        const tty::Offset at = tty::centreOffset(needCols, needRows, COLS, LINES, centred_);
        if (at.rows != offset_.rows || at.cols != offset_.cols) {
            offset_ = at;
            redrawAll_ = true;
        }
        return true;
    }
    needCols_ = needCols;
    needRows_ = needRows;
    if (!tooSmall_ || shownCols_ != COLS || shownRows_ != LINES || redrawAll_) {
        if (cursorShown_) {
            curs_set(0);
            leaveok(stdscr, TRUE);
            cursorShown_ = false;
        }
        werase(stdscr);
        attrset(A_NORMAL);
        const std::vector<std::string> hint =
            hint_ ? hint_(needCols, needRows, COLS, LINES) : std::vector<std::string>{};
        // Each line on a row of its own when it fits; on a narrow terminal, broken between words.
        int y = 0;
        for (const std::string& msg : tty::tooSmallScreen(needCols, needRows, COLS, LINES, hint)) {
            size_t at = 0;
            if (msg.empty()) ++y;
            while (at < msg.size() && y < LINES) {
                size_t n = std::min(msg.size() - at, static_cast<size_t>(std::max(COLS, 1)));
                if (at + n < msg.size()) {
                    const size_t space = msg.rfind(' ', at + n);
                    if (space != std::string::npos && space > at) n = space - at;
                }
                mvaddnstr(y++, 0, msg.c_str() + at, static_cast<int>(n));
                at += n;
                while (at < msg.size() && msg[at] == ' ') ++at;
            }
        }
        wnoutrefresh(stdscr);
        doupdate();
        shownCols_ = COLS;
        shownRows_ = LINES;
    }
    tooSmall_ = true;
    redrawAll_ = true;  // everything is drawn again once it fits
    return false;
}

void TtyBackend::present(Display& d) {
    if (!scr_) return;
    set_term(scr_->screen);
    last_ = &d;
    if (d.generation() != generation_) {
        generation_ = d.generation();
        redrawAll_ = true;
    }
    if (!checkSize(d)) {
        d.clearDirty();
        return;
    }
    bool drawn = false;
    if (redrawAll_) {
        werase(stdscr);
        d.markAllDirty();
        redrawAll_ = false;
        drawn = true;
    }
    for (int r = 1; r <= d.rows(); ++r)
        for (int c = 1; c <= d.cols(); ++c)
            if (d.dirty(r, c)) {
                drawCell(d, r, c);
                drawn = true;
            }
    d.clearDirty();
    // The cursor shows only while a line is typed; otherwise it is hidden and left where the
    // last output put it (no moves sent for it).
    const bool visible = d.cursorVisible();
    const int cr = std::clamp(d.cursorRow(), 1, d.rows()), cc = std::clamp(d.cursorCol(), 1, d.cols());
    if (visible != cursorShown_ || (visible && (cr != cursorRow_ || cc != cursorCol_))) drawn = true;
    if (visible != cursorShown_) {
        curs_set(visible ? 1 : 0);
        leaveok(stdscr, visible ? FALSE : TRUE);
        cursorShown_ = visible;
    }
    if (visible) {
        wmove(stdscr, offset_.rows + cr - 1, offset_.cols + cc - 1);
        cursorRow_ = cr;
        cursorCol_ = cc;
    }
    if (drawn) {
        wnoutrefresh(stdscr);
        doupdate();
    }
}

namespace {

bool terminalGone() {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (::poll(&p, 1, 0) < 0) return false;
    return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

}  // namespace

Key TtyBackend::readKey(int timeoutMs) {
    if (!scr_) return Key::none();
    set_term(scr_->screen);
    const uint64_t deadline = timeoutMs >= 0 ? nowMs() + static_cast<uint64_t>(timeoutMs) : 0;
    for (;;) {
        int wait = -1;
        if (timeoutMs >= 0) {
            const uint64_t now = nowMs();
            wait = now >= deadline ? 0 : static_cast<int>(deadline - now);
        }
        wtimeout(stdscr, wait);
        wint_t wc = 0;
        const int r = wget_wch(stdscr, &wc);
        if (r == ERR) {
            // Timed out, or a signal broke the wait: look at the clock.
            if (timeoutMs >= 0 && nowMs() >= deadline) return Key::none();
            if (timeoutMs == 0) return Key::none();
            // A terminal that has gone away (closed while hang-ups are ignored, as under nohup)
            // answers every read at once: the game ends instead of spinning on it.
            if (terminalGone()) throw PlayerLeft("the terminal was closed");
            continue;
        }
        if (r == KEY_CODE_YES && wc == KEY_RESIZE) {
            // Everything is drawn again at the new size (or the size line shown).
            clearok(curscr, TRUE);
            redrawAll_ = true;
            if (last_ != nullptr) {
                last_->markAllDirty();
                present(*last_);
            }
            continue;
        }
        const Key k = tty::translateKey(static_cast<int>(wc), r == KEY_CODE_YES);
        if (k.empty()) continue;
        if (tooSmall_) {
            // Nothing is visible: typing blind would only surprise. Esc leaves.
            if (k.isChar(27))
                throw PlayerLeft(tty::tooSmallMessage(needCols_, needRows_, COLS, LINES));
            continue;
        }
        return k;
    }
}

uint64_t TtyBackend::nowMs() {
    using namespace std::chrono;
    return static_cast<uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void TtyBackend::sleepMs(int ms) {
    // A signal (a resized window) may cut a nap short: sleep on until the time has passed.
    if (ms <= 0) return;
    const uint64_t end = nowMs() + static_cast<uint64_t>(ms);
    for (uint64_t now = nowMs(); now < end; now = nowMs()) napms(static_cast<int>(end - now));
}

void TtyBackend::beep() {
    if (!scr_) return;
    set_term(scr_->screen);
    ::beep();
}

void TtyBackend::tone(int /*hz*/, int /*ms*/) {
    // The terminal has no tone generator: silent. The console lets the time pass.
}

}  // namespace kv
