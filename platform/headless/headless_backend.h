#pragma once
// A backend without a screen: keys come from a script, time is virtual, and tests read every
// cell and pixel of the Display. Serves the tests, replays and batch runs.

#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"

namespace kv {

// Thrown when the program waits for a key and the script has none left.
struct ScriptExhausted : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class HeadlessBackend final : public Backend {
public:
    // ---- the script ----
    void pushKey(Key k);
    void pushChar(int c) { pushKey(Key::ch(c)); }
    void pushExt(int scan) { pushKey(Key::ext(scan)); }
    // Each character of text as a key ("\r" is Enter).
    void type(std::string_view text);
    // Text followed by Enter.
    void typeLine(std::string_view text);
    // A key that arrives while the program pauses (ends the pause early) instead of when it
    // next polls or waits. The script keeps its order: a pause takes such a key only when it is
    // the next one; a poll finds nothing while it is next; a wait passes over it.
    void pushKeyDuringPause(Key k);
    size_t keysLeft() const { return keys_.size(); }

    // ---- what happened ----
    struct Event {
        enum class Kind { Pause, Beep, Tone, Present } kind;
        int a = 0, b = 0;  // pause: ms waited, ms asked for; tone: hz, ms
    };
    const std::vector<Event>& events() const { return events_; }
    void clearEvents() { events_.clear(); }
    int presents() const { return presents_; }

    // ---- Backend ----
    void present(Display& d) override;
    Key readKey(int timeoutMs) override;
    uint64_t nowMs() override { return clock_; }
    void sleepMs(int ms) override;
    void beep() override;
    void tone(int hz, int ms) override;

private:
    struct Scripted { Key key; bool duringPause; };
    std::deque<Scripted> keys_;
    std::vector<Event> events_;
    uint64_t clock_ = 0;
    int presents_ = 0;
};

// The text of one screen row (1-based), trailing blanks kept, characters as UTF-8.
std::string rowText(const class Display& d, int row);
// The whole screen as rows joined by '\n', trailing blanks removed from each row.
std::string screenText(const class Display& d);

}  // namespace kv
