#pragma once
// The game in a web page (compiled to WebAssembly): the Display's screen drawn on a canvas,
// scaled by whole factors to the page, the keys of the page's keyboard events, and the beep and
// tones through the page's audio. Waiting (keys, pauses) gives the page back to the browser, so
// the rules' code blocks as it does elsewhere while nothing runs.

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/font.h"
#include "platform/pixels.h"

namespace kv {

struct WebOptions {
    bool aspect = false;  // show every screen at 4:3
    Phosphor phosphor = Phosphor::White;
    bool sound = true;    // false: beeps and tones are silent (--fast)
    std::string fontDir;  // the console fonts, as embedded in the page
};

class WebBackend final : public Backend {
public:
    explicit WebBackend(const WebOptions& o);  // throws std::runtime_error without its fonts
    WebBackend(const WebBackend&) = delete;
    WebBackend& operator=(const WebBackend&) = delete;

    // ---- Backend ----
    void present(Display& d) override;
    Key readKey(int timeoutMs) override;
    uint64_t nowMs() override;
    void sleepMs(int ms) override;
    void beep() override;
    void tone(int hz, int ms) override;

private:
    // Takes what the page has queued: keys into keys_, a changed page size into a new layout.
    void takeEvents();
    void layout();  // the canvas's size on the page for the screen and the page's size

    WebOptions opt_;
    std::map<int, BitmapFont> fonts_;  // by cell size, w * 100 + h
    std::deque<Key> keys_;
    std::vector<uint32_t> frame_;
    std::vector<uint8_t> rgba_;
    FrameWatch shown_;  // what the last frame showed
    int texW_ = 0, texH_ = 0;
};

// Tells the page the program has ended with `status` (and why, when not simply left): it says
// so over the last screen.
void webProgramEnded(int status, const std::string& message = {});

}  // namespace kv
