#pragma once
// A player at the keyboard for the battles the tests and benchmarks play: a wait for a key without
// a time limit takes the next key typed, and when none is left the player's answer() types more; a
// wait with a time limit ends at once with no key. The clock moves only by such waits and by
// sleeps, so pauses pass at once.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/display.h"
#include "platform/headless/headless_backend.h"

namespace kvtest {

class TypingPlayer : public kv::Backend {
public:
    void present(kv::Display&) override {}
    uint64_t nowMs() override { return clock_; }
    void sleepMs(int ms) override { clock_ += static_cast<uint64_t>(ms); }
    void beep() override {}
    void tone(int, int) override {}
    kv::Key readKey(int timeoutMs) override {
        if (timeoutMs >= 0) {
            clock_ += static_cast<uint64_t>(timeoutMs);
            return kv::Key::none();
        }
        if (queue_.empty()) answer();
        const kv::Key k = queue_.front();
        queue_.erase(queue_.begin());
        return k;
    }

protected:
    // Types at least one key: the program waits for one and none is left.
    virtual void answer() = 0;
    void type(const std::string& text) {
        for (char c : text) queue_.push_back(kv::Key::ch(static_cast<unsigned char>(c)));
    }

private:
    uint64_t clock_ = 0;
    std::vector<kv::Key> queue_;
};

// The prompt the cursor stands after: the text left of it on its row, or the row above when the
// cursor starts its row after nothing but spaces; without trailing spaces.
inline std::string promptAtCursor(const kv::Display& d) {
    const auto trim = [](std::string t) {
        while (!t.empty() && t.back() == ' ') t.pop_back();
        return t;
    };
    const int r = d.cursorRow();
    std::string t = trim(kv::rowText(d, r).substr(0, static_cast<size_t>(d.cursorCol() - 1)));
    if (t.empty() && r > 1) t = trim(kv::rowText(d, r - 1));
    return t;
}

}  // namespace kvtest
