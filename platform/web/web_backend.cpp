#include "platform/web/web_backend.h"

#include <emscripten.h>

#include <algorithm>
#include <stdexcept>

#include "platform/display.h"
#include "platform/headless/headless_backend.h"

// The page's side (platform/web/page.js) keeps the events, the canvas and the sound; these
// reach it.
// Events are numbers: a character as itself, an extended key as kExtended plus its scan code,
// kResized when the page changed size.

// The next event the page has queued, 0 when none.
EM_JS(int, kv_web_take, (), { return Module['kvTake'](); });
// Gives the page back to the browser until an event comes, or ms have passed (ms >= 0).
EM_ASYNC_JS(void, kv_web_wait, (int ms), { await Module['kvWait'](ms); });
// The picture: w x h RGBA bytes at px, put on the canvas at once.
EM_JS(void, kv_web_draw, (const uint8_t* px, int w, int h), {
    Module['kvDraw'](HEAPU8.subarray(px, px + w * h * 4), w, h);
});
// The page's size for the screen, in device pixels, and the canvas's place in it.
EM_JS(int, kv_web_page_width, (), { return Module['kvPageSize']()[0]; });
EM_JS(int, kv_web_page_height, (), { return Module['kvPageSize']()[1]; });
EM_JS(void, kv_web_place, (int x, int y, int w, int h), { Module['kvPlace'](x, y, w, h); });
EM_JS(void, kv_web_tone, (int hz, int ms), { Module['kvTone'](hz, ms); });
// Whether the page wants the screen's text too (its tests read it), and the text.
EM_JS(int, kv_web_wants_text, (), { return Module['kvWantText'] ? 1 : 0; });
EM_JS(void, kv_web_text, (const char* s), { Module['kvText'] = UTF8ToString(s); });
EM_JS(void, kv_web_ended, (int status, const char* message),
      { Module['kvEnded'](status, UTF8ToString(message)); });

namespace kv {

namespace {

constexpr int kExtended = 0x1000000;
constexpr int kResized = -2;
constexpr int kBeepHz = 800;
constexpr int kBeepMs = 250;

}  // namespace

WebBackend::WebBackend(const WebOptions& o) : opt_(o) {
    if (opt_.fontDir.empty()) opt_.fontDir = BitmapFont::defaultDir();
    std::string error;
    for (const auto& [w, h] : {std::pair{8, 8}, {8, 14}, {8, 16}, {9, 14}}) {
        auto f = BitmapFont::forCell(w, h, opt_.fontDir, error);
        if (!f) throw std::runtime_error(error);
        fonts_.emplace(w * 100 + h, std::move(*f));
    }
}

void WebBackend::present(Display& d) {
    // A frame only when something shows differently: a cell, the mode or the cursor.
    if (!shown_.changed(d)) return;
    auto font = fonts_.find(cellWidth(d) * 100 + cellHeight(d));
    if (font == fonts_.end()) font = fonts_.begin();
    PixelOptions po;
    po.phosphor = opt_.phosphor;
    po.cursor = true;
    renderScreen(d, font->second, po, frame_);
    d.clearDirty();
    const int w = screenWidth(d), h = screenHeight(d);
    rgba_.resize(frame_.size() * 4);
    for (size_t i = 0; i < frame_.size(); ++i) {
        const uint32_t p = frame_[i];
        rgba_[i * 4] = static_cast<uint8_t>(p >> 16);
        rgba_[i * 4 + 1] = static_cast<uint8_t>(p >> 8);
        rgba_[i * 4 + 2] = static_cast<uint8_t>(p);
        rgba_[i * 4 + 3] = 255;
    }
    if (kv_web_wants_text() != 0) kv_web_text(screenText(d).c_str());
    kv_web_draw(rgba_.data(), w, h);
    if (w != texW_ || h != texH_) {
        texW_ = w;
        texH_ = h;
        layout();
    }
}

void WebBackend::layout() {
    if (texW_ <= 0 || texH_ <= 0) return;
    const Placement p =
        placeScreen(texW_, texH_, kv_web_page_width(), kv_web_page_height(), opt_.aspect);
    kv_web_place(p.x, p.y, p.w, p.h);
}

void WebBackend::takeEvents() {
    for (int e = kv_web_take(); e != 0; e = kv_web_take()) {
        if (e == kResized) layout();
        else if (e >= kExtended) keys_.push_back(Key::ext(e - kExtended));
        else if (e > 0) keys_.push_back(Key::ch(e));
    }
}

Key WebBackend::readKey(int timeoutMs) {
    const uint64_t deadline = nowMs() + static_cast<uint64_t>(std::max(timeoutMs, 0));
    for (;;) {
        // Everything already queued first, so that a poll sees keys typed a moment ago.
        takeEvents();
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
        // The page runs on until an event or the time: nothing spins while the game waits.
        kv_web_wait(wait);
    }
}

uint64_t WebBackend::nowMs() { return static_cast<uint64_t>(emscripten_get_now()); }

void WebBackend::sleepMs(int ms) {
    // Time passes with the page running; keys typed meanwhile wait for the next read.
    const uint64_t deadline = nowMs() + static_cast<uint64_t>(std::max(ms, 0));
    for (uint64_t now = nowMs(); now < deadline; now = nowMs())
        emscripten_sleep(static_cast<unsigned>(deadline - now));
}

void WebBackend::beep() {
    if (opt_.sound) kv_web_tone(kBeepHz, kBeepMs);
}

void WebBackend::tone(int hz, int ms) {
    if (opt_.sound && ms > 0) kv_web_tone(hz, ms);
}

void webProgramEnded(int status, const std::string& message) {
    kv_web_ended(status, message.c_str());
}

}  // namespace kv
