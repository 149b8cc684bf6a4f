// The game in a window on an X server in memory (Xvfb, started here): keys sent through the
// window's event queue reach the prompts, and the window shows exactly the screen the headless
// backend holds, pixel for pixel once the scaling is undone.

#include <SDL2/SDL.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "flow/program.h"
#include "platform/font.h"
#include "platform/pixels.h"
#include "platform/window/window_backend.h"
#include "tests/flow/flow_fixture.h"

namespace kvtest {
namespace {

// An X server of our own for the whole suite.
class Xvfb {
public:
    static bool start(std::string& why) {
        int fds[2];
        if (pipe(fds) != 0) return why = "pipe", false;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
                   "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        char buf[32] = {};
        ssize_t got = 0;
        for (ssize_t n = 0; got < 31 && (n = read(fds[0], buf + got, 1)) > 0 && buf[got] != '\n';)
            got += n;
        close(fds[0]);
        if (got <= 0) {
            stop();
            return why = "Xvfb did not start", false;
        }
        setenv("DISPLAY", (":" + std::string(buf, static_cast<size_t>(got))).c_str(), 1);
        return true;
    }
    static void stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }
    static bool installed() { return std::system("command -v Xvfb >/dev/null 2>&1") == 0; }

private:
    static inline pid_t pid_ = -1;
};

// The key script has been played: the test looks at the screen, then the program stops.
struct ScriptDone {};

// Passes the window's keys on and stops the program when it waits for a key after the last one
// scripted, taking a picture of the window first.
class StopAfter final : public Backend {
public:
    StopAfter(WindowBackend& w, size_t keys) : w_(w), left_(keys) {}
    void present(Display& d) override { w_.present(d); }
    Key readKey(int timeoutMs) override {
        if (left_ == 0 && timeoutMs < 0) {
            keyToFrameMs = std::chrono::duration<double, std::milli>(
                               std::chrono::steady_clock::now() - lastKey_).count();
            w_.capture(picture, width, height);
            throw ScriptDone{};
        }
        const Key k = w_.readKey(timeoutMs);
        if (!k.empty()) {
            --left_;
            lastKey_ = std::chrono::steady_clock::now();
        }
        return k;
    }
    uint64_t nowMs() override { return w_.nowMs(); }
    void sleepMs(int ms) override { w_.sleepMs(ms); }
    void beep() override { w_.beep(); }
    void tone(int hz, int ms) override { w_.tone(hz, ms); }

    std::vector<uint32_t> picture;
    int width = 0, height = 0;
    double keyToFrameMs = 0;  // from the last key read to the program waiting again

private:
    WindowBackend& w_;
    size_t left_;
    std::chrono::steady_clock::time_point lastKey_;
};

void pushText(const std::string& text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::snprintf(e.text.text, sizeof e.text.text, "%s", text.c_str());
    SDL_PushEvent(&e);
}

void pushKey(SDL_Keycode sym, uint16_t mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
}

class WindowTest : public FlowTest {
protected:
    static void SetUpTestSuite() {
        if (!Xvfb::installed()) {
            if (std::getenv("CI") != nullptr) FAIL() << "Xvfb is missing (scripts/setup installs it)";
            skip_ = true;
            return;
        }
        std::string why;
        if (!Xvfb::start(why)) FAIL() << why;
        // Sound goes nowhere, through the same queue: the tests make no noise on a desktop.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    static void TearDownTestSuite() { Xvfb::stop(); }
    void SetUp() override {
        FlowTest::SetUp();
        if (skip_) GTEST_SKIP() << "Xvfb is not installed";
        con.setFast(true);
        Ship a = ship("Alpha", 0);
        a.x = 1000;
        a.y = 2000;
        addShip(a);
        Ship b = ship("Bravo", 1);
        b.x = 4000;
        b.y = 3500;
        addShip(b);
        writeScenario("ALPHA.KV");
    }

    // The lines typed to reach the first "Enter Command" of a two-player battle in a mode.
    static std::vector<std::string> startLines(int mode) {
        return {std::to_string(mode), "alpha", "5", "2", "Blue", "Red"};
    }

    // The screen after the lines (each ended by Enter) and then the keys, played headless.
    void playHeadless(const std::vector<std::string>& lines, const std::string& keys) {
        std::filesystem::remove("KV.CFG");
        for (const auto& l : lines) backend.typeLine(l);
        backend.type(keys);
        ProgramOptions po;
        po.seed = 3;
        EXPECT_THROW(runProgram(con, po), ScriptExhausted);
    }

    // The same in a window, keys sent through its event queue; the picture the window showed.
    StopAfter* playWindow(WindowBackend& w, Display& shown, const std::vector<std::string>& lines,
                          const std::string& keys, std::unique_ptr<StopAfter>& stop) {
        std::filesystem::remove("KV.CFG");
        size_t count = keys.size();
        for (const auto& l : lines) {
            pushText(l);
            pushKey(SDLK_RETURN);
            count += l.size() + 1;
        }
        for (char c : keys) pushText(std::string(1, c));
        stop = std::make_unique<StopAfter>(w, count);
        Console wcon(shown, *stop);
        wcon.setFast(true);
        ProgramOptions po;
        po.seed = 3;
        EXPECT_THROW(runProgram(wcon, po), ScriptDone);
        return stop.get();
    }

    // The window's picture against the headless screen: inside the placement each screen pixel
    // is a block of the same colour, outside it black.
    void expectSamePicture(const StopAfter& got, const Placement& p, const Display& headless) {
        std::string error;
        const auto font = BitmapFont::forCell(cellWidth(headless), cellHeight(headless),
                                              BitmapFont::defaultDir(), error);
        ASSERT_TRUE(font) << error;
        PixelOptions po;
        po.cursor = true;
        std::vector<uint32_t> want;
        renderScreen(headless, *font, po, want);
        const int sw = screenWidth(headless), sh = screenHeight(headless);
        ASSERT_GT(p.w, 0);
        ASSERT_EQ(p.w % sw, 0);
        ASSERT_EQ(p.h % sh, 0);
        int wrong = 0;
        for (int y = 0; y < got.height; ++y) {
            for (int x = 0; x < got.width; ++x) {
                const bool inside = x >= p.x && x < p.x + p.w && y >= p.y && y < p.y + p.h;
                const uint32_t expect =
                    inside ? want[static_cast<size_t>(((y - p.y) * sh / p.h) * sw + (x - p.x) * sw / p.w)]
                           : 0;
                if (got.picture[static_cast<size_t>(y * got.width + x)] != expect && ++wrong <= 3)
                    ADD_FAILURE() << "window pixel " << x << "," << y << " differs";
            }
        }
        EXPECT_EQ(wrong, 0);
    }

    static inline bool skip_ = false;
};

// The status display in the EGA and VGA modes, and the CGA map in four colours: keys reach the
// prompts, and the window shows the headless screen exactly.
TEST_F(WindowTest, ShowsTheScreenTheHeadlessBackendHolds) {
    struct Case { int mode; std::string keys; ScreenMode want; const char* shot; };
    const Case cases[] = {
        {2, "S", ScreenMode::EGA, "window-ega-status.png"},
        {3, "S", ScreenMode::VGA, "window-vga-status.png"},
        {1, "M", ScreenMode::FourColour, "window-cga-map.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        display.setMode(ScreenMode::Text);
        playHeadless(startLines(c.mode), c.keys);
        ASSERT_EQ(display.mode(), c.want);

        WindowBackend w;
        Display shown;
        std::unique_ptr<StopAfter> stop;
        playWindow(w, shown, startLines(c.mode), c.keys, stop);
        EXPECT_EQ(screenText(shown), screenText(display));
        expectSamePicture(*stop, w.placement(), display);
        std::printf("[ figure ] mode %d: %dx%d shown at %dx%d in a %dx%d window; last key to "
                    "waiting again %.1f ms\n", c.mode, w.screenW(), w.screenH(), w.placement().w,
                    w.placement().h, stop->width, stop->height, stop->keyToFrameMs);
        // The figures of the note: KV_SHOT_DIR=docs saves the screens there.
        if (const char* dir = std::getenv("KV_SHOT_DIR")) {
            std::string error;
            EXPECT_TRUE(writePng(std::string(dir) + "/" + c.shot, w.screenPixels(), w.screenW(),
                                 w.screenH(), error)) << error;
        }
    }
}

// Keys as the keyboard sends them: extended keys with their scan codes, the keypad with and
// without Num Lock, Ctrl with a letter, Enter; Alt+Enter and F12 are the window's own.
TEST_F(WindowTest, KeysOfTheKeyboardReachTheGameAsScanCodes) {
    WindowBackend w;
    struct Case { SDL_Keycode sym; uint16_t mod; Key want; };
    const Case cases[] = {
        {SDLK_UP, KMOD_NONE, Key::ext(scan::Up)},      {SDLK_PAGEDOWN, KMOD_NONE, Key::ext(scan::PgDn)},
        {SDLK_DELETE, KMOD_NONE, Key::ext(scan::Del)}, {SDLK_F1, KMOD_NONE, Key::ext(59)},
        {SDLK_F10, KMOD_NONE, Key::ext(68)},           {SDLK_KP_7, KMOD_NONE, Key::ext(scan::Home)},
        {SDLK_KP_0, KMOD_NONE, Key::ext(scan::Ins)},   {SDLK_KP_ENTER, KMOD_NUM, Key::ch(13)},
        {SDLK_ESCAPE, KMOD_NONE, Key::ch(27)},         {SDLK_BACKSPACE, KMOD_NONE, Key::ch(8)},
        {SDLK_p, KMOD_LCTRL, Key::ch(16)},
    };
    for (const Case& c : cases) pushKey(c.sym, c.mod);
    pushKey(SDLK_KP_8, KMOD_NUM);  // with Num Lock the keypad types: the digit comes as text
    pushText("8");
    for (const Case& c : cases) EXPECT_EQ(w.readKey(1000), c.want) << "key " << c.sym;
    EXPECT_EQ(w.readKey(1000), Key::ch('8'));

    // Alt+Enter switches full screen once, not again on the repeats of a held key.
    pushKey(SDLK_RETURN, KMOD_LALT);
    SDL_Event rep{};
    rep.type = SDL_KEYDOWN;
    rep.key.keysym.sym = SDLK_RETURN;
    rep.key.keysym.mod = KMOD_LALT;
    rep.key.repeat = 1;
    SDL_PushEvent(&rep);
    EXPECT_TRUE(w.readKey(300).empty());
    EXPECT_TRUE(w.fullScreen());

    // F12 saves the screen as a PNG at the screen's own size, here in the current folder.
    Display d;
    d.setMode(ScreenMode::EGA);
    d.putChar(1, 1, U'A', 15, 0);
    w.present(d);
    pushKey(SDLK_F12);
    EXPECT_TRUE(w.readKey(300).empty());
    int pngs = 0;
    for (const auto& f : std::filesystem::directory_iterator("."))
        if (f.path().extension() == ".png") {
            ++pngs;
            EXPECT_EQ(readFile(f.path().string()).substr(16, 8),
                      std::string("\0\0\x02\x80\0\0\x01\x5e", 8));  // 640 x 350
        }
    EXPECT_EQ(pngs, 1);

    // Closing the window leaves the program.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_THROW(w.readKey(-1), PlayerLeft);
}

// Nothing is drawn when nothing changed, and waiting for a key uses no processor time.
TEST_F(WindowTest, AFrameOnlyWhenTheScreenChangedAndNoSpinningWhileWaiting) {
    WindowBackend w;
    Display d;
    d.setMode(ScreenMode::VGA);
    w.present(d);
    const int frames = w.framesPresented();
    w.present(d);
    EXPECT_EQ(w.framesPresented(), frames);
    d.putChar(2, 2, U'x', 14, 0);
    w.present(d);
    EXPECT_EQ(w.framesPresented(), frames + 1);

    EXPECT_TRUE(w.readKey(200).empty());  // the window system's first events
    const std::clock_t cpu0 = std::clock();
    EXPECT_TRUE(w.readKey(2000).empty());
    const double cpuMs = 1000.0 * static_cast<double>(std::clock() - cpu0) / CLOCKS_PER_SEC;
    std::printf("[ figure ] processor time while waiting 2 s for a key: %.1f ms\n", cpuMs);
    EXPECT_LT(cpuMs, 100.0);  // a spinning wait takes all 2000
}

}  // namespace
}  // namespace kvtest
