#include "platform/window/window_backend.h"

#include <SDL2/SDL.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "platform/display.h"
#include "platform/utf8.h"

namespace kv {

namespace {

constexpr int kBeepHz = 800;
constexpr int kBeepMs = 250;

// The window's title.
constexpr const char* kTitle = "Korvalis";

// A key of the keyboard (not text) as the game sees it; none for keys that only type text.
Key translate(const SDL_Keysym& k) {
    const bool numLock = (k.mod & KMOD_NUM) != 0;
    switch (k.sym) {
    case SDLK_RETURN: case SDLK_KP_ENTER: return Key::ch(13);
    case SDLK_ESCAPE: return Key::ch(27);
    case SDLK_BACKSPACE: return Key::ch(8);
    case SDLK_TAB: return Key::ch(9);
    case SDLK_UP: return Key::ext(scan::Up);
    case SDLK_DOWN: return Key::ext(scan::Down);
    case SDLK_LEFT: return Key::ext(scan::Left);
    case SDLK_RIGHT: return Key::ext(scan::Right);
    case SDLK_HOME: return Key::ext(scan::Home);
    case SDLK_END: return Key::ext(scan::End);
    case SDLK_PAGEUP: return Key::ext(scan::PgUp);
    case SDLK_PAGEDOWN: return Key::ext(scan::PgDn);
    case SDLK_INSERT: return Key::ext(scan::Ins);
    case SDLK_DELETE: return Key::ext(scan::Del);
    default: break;
    }
    if (k.sym >= SDLK_F1 && k.sym <= SDLK_F10) return Key::ext(scan::F1 + (k.sym - SDLK_F1));
    // The keypad without Num Lock moves the cursor; with it, it types digits (text input).
    if (!numLock) {
        switch (k.sym) {
        case SDLK_KP_8: return Key::ext(scan::Up);
        case SDLK_KP_2: return Key::ext(scan::Down);
        case SDLK_KP_4: return Key::ext(scan::Left);
        case SDLK_KP_6: return Key::ext(scan::Right);
        case SDLK_KP_7: return Key::ext(scan::Home);
        case SDLK_KP_1: return Key::ext(scan::End);
        case SDLK_KP_9: return Key::ext(scan::PgUp);
        case SDLK_KP_3: return Key::ext(scan::PgDn);
        case SDLK_KP_0: return Key::ext(scan::Ins);
        case SDLK_KP_PERIOD: return Key::ext(scan::Del);
        default: break;
        }
    }
    // Ctrl with a letter: the control character (Ctrl-P for the messages).
    if ((k.mod & KMOD_CTRL) != 0 && (k.mod & KMOD_ALT) == 0 && k.sym >= SDLK_a && k.sym <= SDLK_z)
        return Key::ch(k.sym - SDLK_a + 1);
    return Key::none();
}

// Starts SDL's video on a screen someone can see: the X or Wayland display named in the
// environment, else the console's own graphics. The invisible drivers (offscreen, dummy) are
// used only when SDL_VIDEODRIVER asks for them: a window nobody sees would wait forever.
bool initVideo() {
    const auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v != nullptr && *v != 0;
    };
    if (!set("SDL_VIDEODRIVER")) {
        if (set("WAYLAND_DISPLAY")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland,x11");
        else if (set("DISPLAY")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        else SDL_SetHint(SDL_HINT_VIDEODRIVER, "KMSDRM");
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const std::string driver = SDL_GetCurrentVideoDriver();
    if (!set("SDL_VIDEODRIVER") && (driver == "offscreen" || driver == "dummy")) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_SetError("no display");
        return false;
    }
    return true;
}

}  // namespace

bool WindowBackend::available() {
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return true;
    if (!initVideo()) return false;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return true;
}

WindowBackend::WindowBackend(const WindowOptions& o) : opt_(o) {
    if (opt_.fontDir.empty()) opt_.fontDir = BitmapFont::defaultDir();
    // The fonts first: without them there is nothing to show.
    std::string error;
    for (const auto& [w, h] : {std::pair{8, 8}, {8, 14}, {8, 16}, {9, 14}}) {
        auto f = BitmapFont::forCell(w, h, opt_.fontDir, error);
        if (!f) throw WindowError("korvalis: " + error);
        fonts_.emplace(w * 100 + h, std::move(*f));
    }
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (!initVideo()) {
        const char* x = std::getenv("DISPLAY");
        const char* wl = std::getenv("WAYLAND_DISPLAY");
        if ((x == nullptr || *x == 0) && (wl == nullptr || *wl == 0))
            throw WindowError("korvalis: cannot open a window: no display to open it on "
                              "(DISPLAY is not set)");
        throw WindowError(std::string("korvalis: cannot open a window: ") + SDL_GetError());
    }
    // The first size: the text screen (640 x 400) scaled as large as fits 70% of the desktop.
    int w = 640, h = 400;
    fittingSize(640, 400, w, h);
    win_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                            SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (win_ == nullptr) {
        const std::string why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw WindowError("korvalis: cannot open a window: " + why);
    }
    SDL_SetWindowMinimumSize(win_, 320, 200);
    ren_ = SDL_CreateRenderer(win_, -1, SDL_RENDERER_ACCELERATED);
    if (ren_ == nullptr) ren_ = SDL_CreateRenderer(win_, -1, SDL_RENDERER_SOFTWARE);
    if (ren_ == nullptr) {
        const std::string why = SDL_GetError();
        SDL_DestroyWindow(win_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw WindowError("korvalis: cannot draw in the window: " + why);
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");  // nearest pixel: sharp scaling
    SDL_StartTextInput();

    // Without a sound card the sound servers are the only places to play to; asking the card's
    // own driver then only fills the terminal with its complaints.
    if (std::getenv("SDL_AUDIODRIVER") == nullptr && !std::filesystem::exists("/dev/snd"))
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "pulseaudio,pipewire");
    if (opt_.sound && SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        SDL_AudioSpec want{}, have{};
        want.freq = 44100;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 1024;
        audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (audio_ != 0) {
            audioRate_ = have.freq;
            SDL_PauseAudioDevice(audio_, 0);
        } else {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);  // no device: silent
        }
    }
}

WindowBackend::~WindowBackend() {
    if (audio_ != 0) {
        SDL_CloseAudioDevice(audio_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    if (tex_ != nullptr) SDL_DestroyTexture(tex_);
    if (ren_ != nullptr) SDL_DestroyRenderer(ren_);
    if (win_ != nullptr) SDL_DestroyWindow(win_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
}

void WindowBackend::fittingSize(int srcW, int srcH, int& w, int& h) const {
    // The usable part of the desktop, in the window's units (points on a high-DPI screen).
    SDL_Rect r{0, 0, 1024, 768};
    const int display = win_ != nullptr ? std::max(0, SDL_GetWindowDisplayIndex(win_)) : 0;
    if (SDL_GetDisplayUsableBounds(display, &r) != 0 || r.w <= 0 || r.h <= 0) r = {0, 0, 1024, 768};
    firstWindowSize(srcW, srcH, r.w, r.h, opt_.aspect, w, h);
}

const BitmapFont& WindowBackend::fontFor(int w, int h) {
    auto it = fonts_.find(w * 100 + h);
    return it != fonts_.end() ? it->second : fonts_.begin()->second;
}

void WindowBackend::present(Display& d) {
    // A frame only when something shows differently: a cell, the mode or the cursor.
    if (!shown_.changed(d)) return;
    const BitmapFont& font = fontFor(cellWidth(d), cellHeight(d));
    PixelOptions po;
    po.phosphor = opt_.phosphor;
    renderScreen(d, font, po, shot_);
    po.cursor = true;
    renderScreen(d, font, po, frame_);
    d.clearDirty();
    const int w = screenWidth(d), h = screenHeight(d);
    if (tex_ == nullptr || w != texW_ || h != texH_) {
        if (tex_ != nullptr) SDL_DestroyTexture(tex_);
        tex_ = SDL_CreateTexture(ren_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, h);
        texW_ = w;
        texH_ = h;
        // A screen of another size: the window takes that screen's first size, unless the
        // player chose a size or full screen.
        if (!userSized_ && !fullScreen()) {
            int ww = 0, wh = 0;
            fittingSize(w, h, ww, wh);
            int cw = 0, ch = 0;
            SDL_GetWindowSize(win_, &cw, &ch);
            if (cw != ww || ch != wh) {
                setW_ = ww;
                setH_ = wh;
                SDL_SetWindowSize(win_, ww, wh);
                // The size takes effect when the window system confirms it.
                SDL_Event e;
                for (int n = 0; n < 50 && (cw != ww || ch != wh); ++n) {
                    if (SDL_WaitEventTimeout(&e, 10) != 0) handle(e);
                    SDL_GetWindowSize(win_, &cw, &ch);
                }
            }
        }
    }
    if (tex_ != nullptr)
        SDL_UpdateTexture(tex_, nullptr, frame_.data(), w * static_cast<int>(sizeof(uint32_t)));
    redraw();
}

Placement WindowBackend::placement() const {
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(ren_, &ow, &oh);  // pixels, also on a high-DPI screen
    return placeScreen(texW_, texH_, ow, oh, opt_.aspect);
}

// The screen's picture at its place, on black: drawn in the back buffer, not yet shown.
void WindowBackend::paint() {
    SDL_SetRenderDrawColor(ren_, 0, 0, 0, 255);
    SDL_RenderClear(ren_);
    if (tex_ != nullptr) {
        const Placement p = placement();
        const SDL_Rect dst{p.x, p.y, p.w, p.h};
        SDL_RenderCopy(ren_, tex_, nullptr, &dst);
    }
}

void WindowBackend::redraw() {
    paint();
    SDL_RenderPresent(ren_);
    ++frames_;
}

bool WindowBackend::capture(std::vector<uint32_t>& px, int& w, int& h) {
    SDL_GetRendererOutputSize(ren_, &w, &h);
    px.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    // The picture is drawn again and read before it is shown, as the back buffer is undefined
    // after a present.
    paint();
    const bool ok = SDL_RenderReadPixels(ren_, nullptr, SDL_PIXELFORMAT_RGB888, px.data(),
                                         w * static_cast<int>(sizeof(uint32_t))) == 0;
    SDL_RenderPresent(ren_);
    for (uint32_t& p : px) p &= 0xFFFFFF;
    return ok;
}

uint32_t WindowBackend::windowId() const { return SDL_GetWindowID(win_); }

bool WindowBackend::fullScreen() const {
    return (SDL_GetWindowFlags(win_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

std::string WindowBackend::saveScreenshot() {
    if (shot_.empty()) return {};
    char stamp[32];
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    namespace fs = std::filesystem;
    fs::path path = fs::path(opt_.screenshotDir) / (std::string("korvalis-") + stamp + ".png");
    for (int n = 2; fs::exists(path); ++n)
        path = fs::path(opt_.screenshotDir) /
               (std::string("korvalis-") + stamp + "-" + std::to_string(n) + ".png");
    std::string error;
    if (!writePng(path.string(), shot_, texW_, texH_, error)) {
        std::fprintf(stderr, "korvalis: screenshot not saved: %s\n", error.c_str());
        SDL_SetWindowTitle(win_, "Korvalis - screenshot not saved");
        return {};
    }
    const std::string shown = fs::absolute(path).lexically_normal().string();
    std::fprintf(stderr, "korvalis: screenshot saved as %s\n", shown.c_str());
    SDL_SetWindowTitle(win_, (std::string(kTitle) + " - saved " + path.filename().string()).c_str());
    return shown;
}

void WindowBackend::handle(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
        closed_ = true;
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: closed_ = true; break;
        case SDL_WINDOWEVENT_RESIZED:
            if (e.window.data1 != setW_ || e.window.data2 != setH_) userSized_ = true;
            redraw();
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
            redraw();
            break;
        default: break;
        }
        break;
    case SDL_KEYDOWN: {
        const SDL_Keysym& k = e.key.keysym;
        const bool alt = (k.mod & KMOD_ALT) != 0;
        if (alt && (k.sym == SDLK_RETURN || k.sym == SDLK_KP_ENTER)) {
            if (e.key.repeat == 0)
                SDL_SetWindowFullscreen(win_, fullScreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
            break;
        }
        if (k.sym == SDLK_F12) {
            if (e.key.repeat == 0) saveScreenshot();
            break;
        }
        const Key key = translate(k);
        if (!key.empty()) keys_.push_back(key);
        break;
    }
    case SDL_TEXTINPUT: {
        if ((SDL_GetModState() & KMOD_CTRL) != 0) break;  // Ctrl-letters come as key presses
        for (const char32_t c : decodeUtf8(e.text.text)) keys_.push_back(Key::ch(static_cast<int>(c)));
        break;
    }
    default: break;
    }
}

Key WindowBackend::readKey(int timeoutMs) {
    const uint64_t deadline = nowMs() + static_cast<uint64_t>(std::max(timeoutMs, 0));
    SDL_Event e;
    for (;;) {
        // Everything already waiting first, so that a poll sees keys typed a moment ago.
        while (SDL_PollEvent(&e) != 0) handle(e);
        if (closed_) throw PlayerLeft("the window was closed");
        if (!keys_.empty()) {
            const Key k = keys_.front();
            keys_.pop_front();
            return k;
        }
        int wait = -1;
        if (timeoutMs >= 0) {
            const uint64_t now = nowMs();
            if (now >= deadline) return Key::none();
            wait = static_cast<int>(deadline - now);
        }
        // Sleeps until an event comes: nothing spins while the game waits.
        const int got = wait < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, wait);
        if (got != 0) handle(e);
    }
}

uint64_t WindowBackend::nowMs() { return SDL_GetTicks64(); }

void WindowBackend::sleepMs(int ms) {
    // Time passes; the window still redraws, and keys typed meanwhile wait for the next read.
    const uint64_t deadline = nowMs() + static_cast<uint64_t>(std::max(ms, 0));
    SDL_Event e;
    for (uint64_t now = nowMs(); now < deadline; now = nowMs()) {
        if (SDL_WaitEventTimeout(&e, static_cast<int>(deadline - now)) != 0) handle(e);
    }
}

void WindowBackend::queueSquare(int hz, int ms) {
    if (audio_ == 0 || ms <= 0) return;
    const size_t n = static_cast<size_t>(static_cast<long long>(audioRate_) * ms / 1000);
    std::vector<int16_t> samples(n, 0);
    // Audible tones only; anything else is a silence of the same length.
    if (hz >= 20 && hz <= 20000) {
        const double half = audioRate_ / (2.0 * hz);
        for (size_t i = 0; i < n; ++i)
            samples[i] = (static_cast<long long>(static_cast<double>(i) / half) % 2 == 0) ? 3000 : -3000;
    }
    SDL_QueueAudio(audio_, samples.data(), static_cast<uint32_t>(n * sizeof(int16_t)));
}

void WindowBackend::beep() { queueSquare(kBeepHz, kBeepMs); }

void WindowBackend::tone(int hz, int ms) { queueSquare(hz, ms); }

bool writePng(const std::string& path, const std::vector<uint32_t>& px, int w, int h,
              std::string& error) {
    if (w <= 0 || h <= 0 || px.size() < static_cast<size_t>(w) * static_cast<size_t>(h)) {
        error = "no picture";
        return false;
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        error = "cannot write " + path;
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        error = "cannot write " + path;
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<size_t>(w) * 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint32_t p = px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
            row[static_cast<size_t>(x) * 3] = static_cast<png_byte>(p >> 16);
            row[static_cast<size_t>(x) * 3 + 1] = static_cast<png_byte>(p >> 8);
            row[static_cast<size_t>(x) * 3 + 2] = static_cast<png_byte>(p);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    const bool ok = std::fclose(f) == 0;
    if (!ok) error = "cannot write " + path;
    return ok;
}

}  // namespace kv
