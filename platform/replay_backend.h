#pragma once
// Backends that wrap another backend for recorded battles: one tells a listener of every key the
// player types; the other feeds recorded keys to the program while the wrapped backend shows the
// screen, keeps the time and watches for Esc.

#include <functional>
#include <stdexcept>

#include "platform/backend.h"

namespace kv {

// Passes everything through to `inner` and tells `onKey` of every key it returns, in order.
class KeyRecordingBackend final : public Backend {
public:
    KeyRecordingBackend(Backend& inner, std::function<void(const Key&)> onKey)
        : inner_(inner), onKey_(std::move(onKey)) {}

    void present(Display& d) override { inner_.present(d); }
    Key readKey(int timeoutMs) override;
    uint64_t nowMs() override { return inner_.nowMs(); }
    void sleepMs(int ms) override { inner_.sleepMs(ms); }
    void beep() override { inner_.beep(); }
    void tone(int hz, int ms) override { inner_.tone(hz, ms); }

private:
    Backend& inner_;
    std::function<void(const Key&)> onKey_;
};

// The viewer pressed Esc during a replay.
struct ReplayInterrupted : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Gives the program the keys of a recording, one each time it waits for a key, `keyDelayMs`
// after it starts waiting (0: at once), so that a person can follow the typing. A look for a key
// (timeout 0) and a timed wait (a pause) find none: pauses last as long as in play. Keys the
// viewer types on `screen` are not passed on; Esc throws ReplayInterrupted. `nextKey` supplies
// the recorded keys and throws when there are none left.
class KeyReplayBackend final : public Backend {
public:
    KeyReplayBackend(Backend& screen, std::function<Key()> nextKey, int keyDelayMs)
        : screen_(screen), nextKey_(std::move(nextKey)), keyDelayMs_(keyDelayMs) {}

    void present(Display& d) override { screen_.present(d); }
    Key readKey(int timeoutMs) override;
    uint64_t nowMs() override { return screen_.nowMs(); }
    void sleepMs(int ms) override { screen_.sleepMs(ms); }
    void beep() override { screen_.beep(); }
    void tone(int hz, int ms) override { screen_.tone(hz, ms); }

private:
    Backend& screen_;
    std::function<Key()> nextKey_;
    int keyDelayMs_;
    // Lets up to ms pass on the screen backend, throwing on Esc.
    void watch(int ms);
};

}  // namespace kv
