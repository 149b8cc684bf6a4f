#pragma once
// The game in a desktop window (SDL2): the Display's screen drawn pixel for pixel, scaled to the
// window, the keys of the keyboard, and the beep and tones as square waves.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/font.h"
#include "platform/pixels.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace kv {

// The window cannot be opened (no display, no font).
struct WindowError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct WindowOptions {
    bool aspect = false;           // show every screen at 4:3
    Phosphor phosphor = Phosphor::White;
    bool sound = true;             // false: beeps and tones are silent (--fast)
    std::string fontDir;           // empty: BitmapFont::defaultDir()
    std::string screenshotDir = ".";
};

class WindowBackend final : public Backend {
public:
    explicit WindowBackend(const WindowOptions& o = {});  // throws WindowError
    ~WindowBackend() override;
    WindowBackend(const WindowBackend&) = delete;
    WindowBackend& operator=(const WindowBackend&) = delete;

    // Whether a window can be opened here (a display to connect to).
    static bool available();

    // ---- Backend ----
    void present(Display& d) override;
    // Closing the window throws PlayerLeft: the program ends without a save.
    Key readKey(int timeoutMs) override;
    uint64_t nowMs() override;
    void sleepMs(int ms) override;
    void beep() override;
    void tone(int hz, int ms) override;

    // ---- for tests and figures ----
    // The window's picture as drawn now (0xRRGGBB), in the renderer's pixels.
    bool capture(std::vector<uint32_t>& px, int& w, int& h);
    // Where the screen sits in the window's pixels.
    Placement placement() const;
    // The screen at its own resolution, as F12 saves it (no cursor).
    const std::vector<uint32_t>& screenPixels() const { return shot_; }
    int screenW() const { return texW_; }
    int screenH() const { return texH_; }
    // Saves the screen as a PNG in the screenshot folder; returns its path (empty on failure).
    std::string saveScreenshot();
    int framesPresented() const { return frames_; }
    uint32_t windowId() const;
    bool fullScreen() const;
    bool audioOpen() const { return audio_ != 0; }

private:
    void handle(const SDL_Event& e);
    void paint();
    void redraw();  // the texture to the window, letterboxed
    const BitmapFont& fontFor(int w, int h);
    void queueSquare(int hz, int ms);
    void fittingSize(int srcW, int srcH, int& w, int& h) const;

    WindowOptions opt_;
    SDL_Window* win_ = nullptr;
    SDL_Renderer* ren_ = nullptr;
    SDL_Texture* tex_ = nullptr;
    int texW_ = 0, texH_ = 0;
    uint32_t audio_ = 0;
    int audioRate_ = 0;
    std::deque<Key> keys_;
    std::map<int, BitmapFont> fonts_;  // by cell size, w * 100 + h
    std::vector<uint32_t> frame_, shot_;
    FrameWatch shown_;  // what the last frame showed
    int frames_ = 0;
    bool closed_ = false;
    bool userSized_ = false;     // the player resized the window: it keeps that size
    int setW_ = 0, setH_ = 0;    // the size the program last gave the window
};

// Writes 0xRRGGBB pixels as an 8-bit RGB PNG. False with a reason on failure.
bool writePng(const std::string& path, const std::vector<uint32_t>& px, int w, int h,
              std::string& error);

}  // namespace kv
