#pragma once
// What shows the Display and returns input: the terminal, the headless test backend, a window.

#include <cstdint>
#include <optional>
#include <stdexcept>

namespace kv {

class Display;

// One key as the rules see it: a character, or an extended key (scan code).
struct Key {
    enum class Kind : uint8_t { None, Char, Extended };
    Kind kind = Kind::None;
    int code = 0;  // the character (Enter 13, Esc 27, Backspace 8) or the scan code

    static Key none() { return {}; }
    static Key ch(int c) { return {Kind::Char, c}; }
    static Key ext(int scan) { return {Kind::Extended, scan}; }
    bool empty() const { return kind == Kind::None; }
    bool isChar(int c) const { return kind == Kind::Char && code == c; }
    bool isExt(int scan) const { return kind == Kind::Extended && code == scan; }
    bool operator==(const Key&) const = default;
};

namespace scan {
inline constexpr int Up = 72, Down = 80, Left = 75, Right = 77, Home = 71, End = 79, PgUp = 73,
                     PgDn = 81, Ins = 82, Del = 83, F1 = 59, F10 = 68;
}

// The player asked to leave from a screen of the backend itself (Esc on the terminal's
// too-small screen): the program ends without finishing what it was doing.
struct PlayerLeft : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Backend {
public:
    virtual ~Backend() = default;
    // Shows what changed on the display since the last present.
    virtual void present(Display& d) = 0;
    // Waits up to timeoutMs (negative: forever, 0: just look) for a key. Blocks without spinning.
    virtual Key readKey(int timeoutMs) = 0;
    // Milliseconds on this backend's clock (monotonic; virtual in the headless backend).
    virtual uint64_t nowMs() = 0;
    // Lets time pass without input (tones, beeps). Headless: advances the virtual clock.
    virtual void sleepMs(int ms) = 0;
    // Sound only: both return at once. The Console owns the waiting (sleepMs), and skips it with
    // --fast.
    virtual void beep() = 0;
    virtual void tone(int hz, int ms) = 0;
};

}  // namespace kv
