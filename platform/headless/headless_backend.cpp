/*
 * Stands in for a screen and keyboard by playing a queue of scripted keys, advancing a simulated
 * clock instead of waiting, and recording presents, pauses, beeps and tones as events. rowText and
 * screenText read a Display's grid back as UTF-8 text.
 */
#include "platform/headless/headless_backend.h"

#include "platform/display.h"
#include "platform/utf8.h"

namespace kv {

void HeadlessBackend::pushKey(Key k) { keys_.push_back({k, false}); }

void HeadlessBackend::pushKeyDuringPause(Key k) { keys_.push_back({k, true}); }

void HeadlessBackend::type(std::string_view text) {
    for (const char32_t c : decodeUtf8(text)) {
        const int cp = static_cast<int>(c);
        // Newlines become 13, the same key typeLine appends.
        pushChar(cp == '\n' ? 13 : cp);
    }
}

void HeadlessBackend::typeLine(std::string_view text) {
    type(text);
    pushChar(13);
}

void HeadlessBackend::present(Display& d) {
    ++presents_;
    events_.push_back({Event::Kind::Present, 0, 0});
    // Clearing the dirty flags here means each present sees only the changes made since the
    // previous one.
    d.clearDirty();
}

Key HeadlessBackend::readKey(int timeoutMs) {
    if (timeoutMs < 0) {
        // Waiting: the next key typed; keys meant for a pause wait for one.
        for (auto it = keys_.begin(); it != keys_.end(); ++it) {
            // A blocking read skips keys queued for a pause and leaves them in place, then throws
            // once no other key is left.
            if (it->duringPause) continue;
            const Key k = it->key;
            keys_.erase(it);
            return k;
        }
        throw ScriptExhausted("the program waits for a key and the script has none left");
    }
    if (timeoutMs == 0) {
        // A poll: the next key, unless the next one is only pressed during a pause.
        if (keys_.empty() || keys_.front().duringPause) return Key::none();
        const Key k = keys_.front().key;
        keys_.pop_front();
        return k;
    }
    // A pause: a key pressed during it ends it at once; otherwise the whole time passes.
    if (!keys_.empty() && keys_.front().duringPause) {
        const Key k = keys_.front().key;
        keys_.pop_front();
        events_.push_back({Event::Kind::Pause, 0, timeoutMs});
        return k;
    }
    clock_ += static_cast<uint64_t>(timeoutMs);
    events_.push_back({Event::Kind::Pause, timeoutMs, timeoutMs});
    return Key::none();
}

void HeadlessBackend::sleepMs(int ms) {
    if (ms > 0) clock_ += static_cast<uint64_t>(ms);
}

void HeadlessBackend::beep() { events_.push_back({Event::Kind::Beep, 0, 0}); }

void HeadlessBackend::tone(int hz, int ms) { events_.push_back({Event::Kind::Tone, hz, ms}); }

std::string rowText(const Display& d, int row) {
    std::string out;
    for (int c = 1; c <= d.cols(); ++c) {
        const Cell& cell = d.cell(row, c);
        // In graphics modes a cell not marked as text shows the raster, so it reads as a space.
        appendUtf8(out, (cell.text || !d.graphics()) ? cell.ch : U' ');
    }
    return out;
}

std::string screenText(const Display& d) {
    std::string out;
    for (int r = 1; r <= d.rows(); ++r) {
        std::string line = rowText(d, r);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        if (r > 1) out.push_back('\n');
        out += line;
    }
    return out;
}

}  // namespace kv
