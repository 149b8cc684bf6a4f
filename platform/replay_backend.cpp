// Key recording and key replay around another backend.
#include "platform/replay_backend.h"

namespace kv {

Key KeyRecordingBackend::readKey(int timeoutMs) {
    const Key k = inner_.readKey(timeoutMs);
    if (!k.empty() && onKey_) onKey_(k);
    return k;
}

void KeyReplayBackend::watch(int ms) {
    // Keys the viewer types are looked at only for Esc; the replay's own keys come from the
    // recording. First what is waiting, then the time asked for. Leaving the screen's own
    // too-small page with Esc stops the replay the same way.
    try {
        for (Key k = screen_.readKey(0); !k.empty(); k = screen_.readKey(0))
            if (k.isChar(27)) throw ReplayInterrupted("replay stopped with Esc");
        if (ms <= 0) return;
        const uint64_t end = screen_.nowMs() + static_cast<uint64_t>(ms);
        for (uint64_t now = screen_.nowMs(); now < end; now = screen_.nowMs()) {
            const Key k = screen_.readKey(static_cast<int>(end - now));
            if (k.isChar(27)) throw ReplayInterrupted("replay stopped with Esc");
        }
    } catch (const PlayerLeft&) {
        throw ReplayInterrupted("replay stopped with Esc");
    }
}

Key KeyReplayBackend::readKey(int timeoutMs) {
    if (timeoutMs >= 0) {
        watch(timeoutMs);
        return Key::none();
    }
    watch(keyDelayMs_);
    return nextKey_();
}

}  // namespace kv
