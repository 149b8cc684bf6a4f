#include "platform/console.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/utf8.h"

namespace kv {

namespace {

// Length of the longest number at the start of s (sign, digits, point, exponent), 0 if none.
size_t numberPrefix(std::string_view s) {
    // The sign and point are optional, and digits before and after the point count together. For
    // example, "-.5E+3x" gives 6: sign, point, one digit, then an exponent with one digit.
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    }
    // A sign or a point alone is not a number.
    if (digits == 0) return 0;
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        size_t expDigits = 0;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j, ++expDigits;
        // An exponent letter with no digits after it is left out, so "12E" gives 2 and parseNumber
        // refuses it.
        if (expDigits > 0) i = j;
    }
    return i;
}

double numberOf(std::string_view s) {
    std::string t(s);
    // A D exponent is spelled as E because strtod reads only E.
    for (char& c : t)
        if (c == 'D' || c == 'd') c = 'E';
    return std::strtod(t.c_str(), nullptr);
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The exact decimal digits of |v| rounded half away from zero to `decimals` places:
// integer part (no leading zeros, "" for zero) and exactly `decimals` fraction digits.
void roundDecimal(double v, int decimals, std::string& intPart, std::string& fracPart) {
    // 30 digits beyond the rounding one are exact enough for a float; past 60 decimals a float
    // has only zeros to show, which the padding below supplies.
    char buf[256];
    // Works on |v|, so rounding half up here is half away from zero for negative values. The
    // caller's values are floats below about 3.4E38, so at most 39 integer digits plus 90 fraction
    // digits fit in the buffer.
    std::snprintf(buf, sizeof buf, "%.*f", std::min(decimals, 60) + 30, std::fabs(v));
    const std::string s(buf);
    const size_t dot = s.find('.');
    std::string ip = s.substr(0, dot);
    std::string fp = dot == std::string::npos ? std::string() : s.substr(dot + 1);
    // Pads to one digit past the kept ones, which decides the rounding; past 60 decimals that
    // digit and the padding are zeros.
    fp.resize(static_cast<size_t>(decimals) + 1, '0');
    // Example: 2.45 as a float is 2.4500000476..., so with 1 decimal fp starts "45", the digit at
    // index 1 is '5', and the value rounds up.
    const bool up = fp[static_cast<size_t>(decimals)] >= '5';
    fp.resize(static_cast<size_t>(decimals));
    std::string all = ip + fp;
    // The carry runs through integer and fraction digits together. With 9.96 and 1 decimal, "99"
    // becomes "00" and then "100", giving "10" and "0".
    if (up) {
        int i = static_cast<int>(all.size()) - 1;
        while (i >= 0 && all[static_cast<size_t>(i)] == '9') all[static_cast<size_t>(i--)] = '0';
        if (i < 0)
            all.insert(all.begin(), '1');
        else
            ++all[static_cast<size_t>(i)];
    }
    intPart = all.substr(0, all.size() - static_cast<size_t>(decimals));
    fracPart = all.substr(all.size() - static_cast<size_t>(decimals));
    // A zero integer part comes back empty, and numberField decides whether to show a 0.
    const size_t nz = intPart.find_first_not_of('0');
    intPart = nz == std::string::npos ? std::string() : intPart.substr(nz);
}

// One "#" field: intDigits positions before the point, decimals after, point shown or not.
std::string numberField(double value, int intDigits, int decimals, bool point) {
    // Rounds to float first, so the field shows what a single-precision value holds.
    const double v = static_cast<double>(static_cast<float>(value));  // the single-precision value
    if (!std::isfinite(v)) {
        // NaN and infinities take freeFormat's text without its blanks, behind a '%', as in "%Inf"
        // or "%-Inf".
        std::string t = freeFormat(static_cast<float>(v));
        t.pop_back();
        if (t.front() == ' ') t.erase(0, 1);
        return std::string(1, '%').append(t);
    }
    std::string ip, fp;
    roundDecimal(v, decimals, ip, fp);
    // Zero is judged after rounding, so -0.004 with 2 decimals prints as ".00" with no minus sign.
    const bool zero = ip.empty() && fp.find_first_not_of('0') == std::string::npos;
    const bool negative = v < 0 && !zero;
    std::string body;
    if (negative) body.push_back('-');
    // A digit position before the point shows 0 for a value below 1, when the sign leaves room.
    if (ip.empty() && static_cast<int>(body.size()) < intDigits) body.push_back('0');
    body.append(ip);
    // Only the sign and integer digits are measured against intDigits. 123 in "##" gives "%123",
    // unpadded.
    const bool fits = static_cast<int>(body.size()) <= intDigits;
    if (point) body.append(1, '.').append(fp);
    const int width = intDigits + (point ? 1 + decimals : 0);
    if (!fits) return std::string(1, '%').append(body);
    // Right-aligned in the full width of the field, point and decimals included.
    return std::string(static_cast<size_t>(width) - body.size(), ' ').append(body);
}

std::string textField(const MaskValue& val, size_t width) {
    std::string t;
    if (const auto* sv = std::get_if<std::string_view>(&val))
        t = std::string(*sv);
    else
        t = freeFormat(static_cast<float>(std::get<double>(val)));
    // Cut by characters, not bytes.
    const std::u32string u = decodeUtf8(t);
    std::string out;
    for (size_t i = 0; i < width; ++i) {
        if (i < u.size())
            appendUtf8(out, u[i]);
        else
            out.push_back(' ');
    }
    return out;
}

}  // namespace

// ---------------------------------------------------------------- numbers

std::string freeFormat(float value) {
    // NaN, infinities and zero are answered directly, since the digit work below needs a nonzero
    // finite value.
    if (std::isnan(value)) return " NaN ";
    if (std::isinf(value)) return value < 0 ? "-Inf " : " Inf ";
    if (value == 0.0f) return " 0 ";
    // Exact decimal expansion, then 7 significant digits rounded half away from zero.
    char buf[128];
    // The mantissa's digits come out with the decimal exponent of the leading digit, which drives
    // the choice of layout below.
    std::snprintf(buf, sizeof buf, "%.40e", std::fabs(static_cast<double>(value)));
    std::string s(buf);
    const size_t epos = s.find('e');
    int exp10 = std::atoi(s.c_str() + epos + 1);
    std::string digits;
    for (size_t i = 0; i < epos; ++i)
        if (s[i] >= '0' && s[i] <= '9') digits.push_back(s[i]);
    // Makes sure an eighth digit exists to round on.
    digits.resize(std::max<size_t>(digits.size(), 8), '0');
    const bool up = digits[7] >= '5';
    digits.resize(7);
    if (up) {
        int i = 6;
        while (i >= 0 && digits[static_cast<size_t>(i)] == '9') digits[static_cast<size_t>(i--)] = '0';
        // All nines carry into a new leading digit: 9999999.5 becomes "1000000" with the exponent
        // raised by one.
        if (i < 0) {
            digits = "1000000";
            ++exp10;
        } else {
            ++digits[static_cast<size_t>(i)];
        }
    }
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const int n = static_cast<int>(digits.size());
    // The number of digits after the point in fixed notation. For 0.001234, digits "1234" with
    // exp10 -3 give 4 - 1 + 3 = 6.
    const int decimals = std::max(0, n - 1 - exp10);
    std::string body;
    // Exponent form is used from ten million up, or when more than 7 decimals are needed. 12345678
    // becomes "1.234568E+07", 0.0001234 stays ".0001234", and 0.00001234 becomes "1.234E-05".
    if (exp10 >= 7 || decimals > 7) {
        body = digits.substr(0, 1);
        if (n > 1) body.append(1, '.').append(digits, 1);
        char e[16];
        std::snprintf(e, sizeof e, "E%c%02d", exp10 < 0 ? '-' : '+', std::abs(exp10));
        body += e;
    } else if (exp10 >= 0) {
        // Zeros fill the integer part when the digits run out: 1200 has digits "12" and exp10 3,
        // so intLen is 4 and the result is "1200".
        const size_t intLen = static_cast<size_t>(exp10) + 1;
        std::string d = digits;
        if (d.size() < intLen) d.append(intLen - d.size(), '0');
        body = d.substr(0, intLen);
        if (d.size() > intLen) body.append(1, '.').append(d, intLen);
    } else {
        // Values below 1 have no leading zero: 0.05 becomes ".05".
        body.assign(1, '.').append(static_cast<size_t>(-exp10 - 1), '0').append(digits);
    }
    // A blank takes the sign's place for non-negative values, and a blank always follows the
    // number.
    std::string out(1, value < 0 ? '-' : ' ');
    return out.append(body).append(1, ' ');
}

std::string formatMask(std::string_view mask, std::initializer_list<MaskValue> values) {
    std::string out;
    auto next = values.begin();
    bool anyField = false;
    for (;;) {
        size_t i = 0;
        while (i < mask.size()) {
            const char c = mask[i];
            // A numeric field starts at a '#' or at a '.' directly followed by '#'.
            const bool numStart = c == '#' || (c == '.' && i + 1 < mask.size() && mask[i + 1] == '#');
            if (numStart) {
                // When the values run out, the output stops at this field and the rest of the mask
                // is dropped.
                if (next == values.end()) return out;
                anyField = true;
                int intDigits = 0, decimals = 0;
                bool point = false;
                while (i < mask.size() && mask[i] == '#') ++intDigits, ++i;
                if (i < mask.size() && mask[i] == '.') {
                    point = true;
                    ++i;
                    while (i < mask.size() && mask[i] == '#') ++decimals, ++i;
                }
                double v = 0;
                if (const auto* d = std::get_if<double>(&*next))
                    v = *d;
                else
                    v = numericValue(std::get<std::string_view>(*next));
                ++next;
                out += numberField(v, intDigits, decimals, point);
                continue;
            }
            if (c == '\\') {
                size_t j = i + 1;
                while (j < mask.size() && mask[j] == ' ') ++j;
                if (j < mask.size() && mask[j] == '\\') {
                    if (next == values.end()) return out;
                    anyField = true;
                    out += textField(*next, j - i + 1);
                    ++next;
                    i = j + 1;
                    continue;
                }
            }
            out.push_back(c);
            ++i;
        }
        // A mask with more values than fields starts again from its beginning.
        if (!anyField || next == values.end()) return out;
    }
}

double numericValue(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    text.remove_prefix(i);
    // Only the leading number counts: "12abc" gives 12, and "abc" gives 0.
    const size_t n = numberPrefix(text);
    if (n == 0) return 0.0;
    // Beyond the single-precision range the value stops at the largest one.
    const double big = static_cast<double>(std::numeric_limits<float>::max());
    return std::clamp(numberOf(text.substr(0, n)), -big, big);
}

bool parseNumber(std::string_view text, double& out) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    // An empty or blank answer is taken as 0.
    if (text.empty()) {
        out = 0.0;
        return true;
    }
    // The whole trimmed text must be one number: "12 3" and "1E" are both refused.
    if (numberPrefix(text) != text.size()) return false;
    const double v = numberOf(text);
    // A number no single-precision value can hold is asked for again.
    if (!(std::fabs(v) <= static_cast<double>(std::numeric_limits<float>::max()))) return false;
    out = v;
    return true;
}

// ---------------------------------------------------------------- console

Console::Console(Display& display, Backend& backend) : display_(display), backend_(backend) {
    winBottom_ = display_.rows();
}

void Console::screen(ScreenMode m) {
    // Commits a partly printed line to the log before the screen it was printed on is replaced.
    commitLogLine();
    display_.setMode(m);
    winTop_ = 1;
    winBottom_ = display_.rows();
    row_ = col_ = 1;
}

void Console::cls() {
    commitLogLine();
    display_.clearAll();
    row_ = winTop_;
    col_ = 1;
}

void Console::setTextWindow(int top, int bottom) {
    top = std::clamp(top, 1, display_.rows());
    bottom = std::clamp(bottom, 1, display_.rows());
    // Rows are clamped to the screen and put in order, so (25, 3) becomes the window 3..25, with
    // the cursor at its top.
    if (top > bottom) std::swap(top, bottom);
    winTop_ = top;
    winBottom_ = bottom;
    row_ = top;
    col_ = 1;
}

void Console::resetTextWindow() { setTextWindow(1, display_.rows()); }

void Console::clearTextWindow() {
    commitLogLine();
    display_.clearRows(winTop_, winBottom_, static_cast<uint8_t>(bg_));
    row_ = winTop_;
    col_ = 1;
}

void Console::locate(int row, int col) {
    // Clamps to the whole screen, not the window, so the cursor may sit outside the window.
    row_ = std::clamp(row, 1, display_.rows());
    col_ = std::clamp(col, 1, display_.cols());
}

// Five bits of the foreground are kept, but only the low four reach the display and the log.
void Console::setColour(int fg) { fg_ = fg & 31; }

void Console::setColour(int fg, int bg) {
    fg_ = fg & 31;
    bg_ = bg & 15;
}

void Console::lineFeed() {
    // Scrolls at the window's bottom row, and also at the screen's last row when the cursor was
    // placed outside the window.
    if (row_ == winBottom_ || row_ >= display_.rows()) {
        display_.scrollRows(winTop_, winBottom_, static_cast<uint8_t>(bg_));
        // Counted so that inputLine can shift its remembered rows after the screen scrolls under
        // them.
        ++scrolls_;
        row_ = winBottom_;
    } else {
        ++row_;
    }
}

void Console::newline() {
    if (discardText_) return;
    if (!inputting_) commitLogLine();  // a typed answer that wraps stays on its prompt's line
    col_ = 1;
    lineFeed();
}

void Console::putGlyph(char32_t ch) {
    // The cursor may rest one column past the end, and the wrap happens only when the next glyph
    // comes. This lets a line end exactly in the last column.
    if (col_ > display_.cols()) newline();
    // The log keeps the same foreground colour as the screen.
    if (logsHere()) logGlyph(ch);
    display_.putChar(row_, col_, ch, static_cast<uint8_t>(fg_ & 15), static_cast<uint8_t>(bg_));
    ++col_;
}

void Console::print(std::string_view s) {
    if (discardText_) return;
    for (char32_t c : decodeUtf8(s)) {
        if (c == U'\n' || c == U'\r') {
            newline();
        } else if (c == U'\t') {
            if (col_ > display_.cols()) newline();
            // Blanks up to the next tab stop: from column 3, the cursor moves to column 9. The
            // blanks stop at the row's end.
            do putGlyph(U' ');
            while ((col_ - 1) % 8 != 0 && col_ <= display_.cols());
        } else {
            putGlyph(c);
        }
    }
}

void Console::printLine(std::string_view s) {
    print(s);
    newline();
}

void Console::printNumber(float v) {
    if (discardText_) return;
    const std::string t = freeFormat(v);
    // A number that would not fit on the rest of the row starts on the next one.
    if (col_ > 1 && col_ + static_cast<int>(t.size()) - 1 > display_.cols()) newline();
    print(t);
}

void Console::printMask(std::string_view mask, std::initializer_list<MaskValue> values) {
    if (discardText_) return;
    print(formatMask(mask, values));
}

void Console::tab(int column) {
    if (discardText_) return;
    column = std::clamp(column, 1, display_.cols());
    // A tab column left of the cursor moves the output to the next line first.
    if (col_ > column) newline();
    while (col_ < column) putGlyph(U' ');
}

void Console::updateCursor() {
    // Caps the column because col_ can be one past the last column.
    display_.setCursor(row_, std::min(col_, display_.cols()), inputting_);
}

void Console::flush() {
    updateCursor();
    backend_.present(display_);
}

// ---------------------------------------------------------------- input

std::string Console::inputLine(std::string_view prompt, bool questionMark, size_t maxChars) {
    print(prompt);
    if (questionMark) print("? ");
    std::u32string buf;
    size_t pos = 0, shown = 0;
    // Where the answer begins; redraw rewrites the whole answer from here on every edit.
    int startRow = row_, startCol = col_;

    // Writes the line from its start, blanks what was longer before, and puts the cursor at pos.
    auto redraw = [&] {
        // Compares scroll counts before and after drawing, so the start row and cursor row move up
        // by as many lines as the window scrolled. An answer that wraps at the bottom row scrolls
        // once and moves startRow up by one.
        const int s0 = scrolls_;
        row_ = startRow;
        col_ = startCol;
        for (size_t i = 0; i < pos; ++i) putGlyph(buf[i]);
        int curRow = row_;
        const int curCol = col_;
        const int s1 = scrolls_;
        for (size_t i = pos; i < buf.size(); ++i) putGlyph(buf[i]);
        // Blanks the cells of characters deleted since the last draw.
        for (size_t i = buf.size(); i < shown; ++i) putGlyph(U' ');
        const int s2 = scrolls_;
        startRow = std::max(winTop_, startRow - (s2 - s0));
        curRow = std::max(winTop_, curRow - (s2 - s1));
        shown = buf.size();
        row_ = curRow;
        col_ = curCol;
    };

    inputting_ = true;
    for (;;) {
        const Key k = waitKey();
        if (k.kind == Key::Kind::Char) {
            if (k.code == 13 || k.code == 10) break;
            // Backspace and DEL delete the character left of the cursor, and Esc clears the whole
            // answer.
            if (k.code == 8 || k.code == 127) {
                if (pos > 0) buf.erase(--pos, 1);
            } else if (k.code == 27) {
                buf.clear();
                pos = 0;
            } else if (k.code >= 32 && buf.size() < std::min<size_t>(maxChars, 255)) {
                buf.insert(buf.begin() + static_cast<std::ptrdiff_t>(pos), static_cast<char32_t>(k.code));
                ++pos;
            } else {
                continue;
            }
        } else if (k.kind == Key::Kind::Extended) {
            if (k.code == scan::Left && pos > 0) --pos;
            else if (k.code == scan::Right && pos < buf.size()) ++pos;
            else if (k.code == scan::Home) pos = 0;
            else if (k.code == scan::End) pos = buf.size();
            else if (k.code == scan::Del && pos < buf.size()) buf.erase(pos, 1);
            else continue;
        } else {
            continue;
        }
        redraw();
    }
    // Moves the cursor to the end before the final draw, so the line feed comes after the whole
    // answer.
    pos = buf.size();
    redraw();
    inputting_ = false;
    // The question and its answer, once, as the answer stands at Enter.
    if (logsHere()) {
        logPrompt_ = true;
        for (char32_t c : buf) logGlyph(c);
    }
    newline();
    std::string out;
    for (char32_t c : buf) appendUtf8(out, c);
    return out;
}

double Console::inputNumber(std::string_view prompt, bool questionMark) {
    for (;;) {
        const std::string answer = inputLine(prompt, questionMark);
        double v = 0;
        if (parseNumber(answer, v)) return v;
        // Moves to a fresh line unless the cursor is already at one, then asks again with the same
        // prompt until parseNumber accepts the answer.
        if (col_ != 1) newline();
        markPromptLine();
        printLine("Redo from start");
    }
}

Key Console::poll() {
    if (!pending_.empty()) {
        const Key k = pending_.front();
        pending_.pop_front();
        return k;
    }
    // Presents the screen only when the backend is asked, not when a pending key is served.
    flush();
    return backend_.readKey(0);
}

Key Console::waitKey() {
    if (!pending_.empty()) {
        const Key k = pending_.front();
        pending_.pop_front();
        return k;
    }
    flush();
    for (;;) {
        // Keeps reading past any empty result, so only a real key returns.
        const Key k = backend_.readKey(-1);
        if (!k.empty()) return k;
    }
}

void Console::pause(int seconds) {
    if (seconds <= 0) return;
    flush();
    // With the fast option set, the screen is presented but no time passes.
    if (fast_) return;
    // Keys typed before the pause began wait for the next poll; they do not end it.
    for (Key k = backend_.readKey(0); !k.empty(); k = backend_.readKey(0)) pending_.push_back(k);
    const uint64_t end = backend_.nowMs() + static_cast<uint64_t>(seconds) * 1000u;
    for (;;) {
        const uint64_t now = backend_.nowMs();
        if (now >= end) return;
        // Waits only for the time left, and the first key typed during the pause ends it and is
        // kept for the next read.
        const Key k = backend_.readKey(static_cast<int>(end - now));
        if (!k.empty()) {
            pending_.push_back(k);
            return;
        }
    }
}

void Console::beep() {
    flush();
    backend_.beep();
    // The beep's quarter second passes here, and is skipped in fast mode.
    if (!fast_) backend_.sleepMs(250);
}

// ---------------------------------------------------------------- the battle log

void Console::startLog(int promptTop, int promptBottom, size_t limit) {
    log_.clear();
    headings_.clear();
    logLine_ = LogLine{};
    logPrompt_ = false;
    // A limit of 0 turns logging off.
    logging_ = limit > 0;
    logPromptOnly_ = false;
    logTop_ = promptTop;
    logBottom_ = promptBottom;
    logLimit_ = limit;
}

void Console::stopLog() {
    commitLogLine();
    headings_.clear();
    logging_ = false;
}

void Console::logPromptWindowOnly(bool only) {
    // Commits when the mode changes, so one logged line is never taken under both rules.
    if (only != logPromptOnly_) commitLogLine();
    logPromptOnly_ = only;
}

void Console::logHeading(std::string text, LogLine::Kind kind) {
    if (!logging_) return;
    commitLogLine();
    // A minute heading drops the headings still waiting for a line, and a turn heading replaces
    // the turn heading just before it. Headings enter the log only when a line follows them.
    if (kind == LogLine::Kind::Minute) headings_.clear();
    if (kind == LogLine::Kind::Turn && !headings_.empty() && headings_.back().kind == kind)
        headings_.pop_back();
    LogLine h;
    h.kind = kind;
    h.colours.assign(decodeUtf8(text).size(), 15);
    h.text = std::move(text);
    headings_.push_back(std::move(h));
}

void Console::takeLogFrom(Console& other) {
    logging_ = other.logging_;
    logPromptOnly_ = other.logPromptOnly_;
    logTop_ = other.logTop_;
    logBottom_ = other.logBottom_;
    logLimit_ = other.logLimit_;
    log_ = std::move(other.log_);
    headings_ = std::move(other.headings_);
    logLine_ = std::move(other.logLine_);
    logPrompt_ = other.logPrompt_;
    other.log_.clear();
    other.headings_.clear();
    other.logLine_ = LogLine{};
    // The other console stops logging after the hand-over, so only one console logs at a time.
    other.logging_ = false;
}

void Console::logNote(std::string_view text) {
    if (!logging_ || discardText_) return;
    commitLogLine();
    // The note becomes a line of its own, and the prompt flag of the line in progress survives it.
    const bool prompt = logPrompt_;
    for (char32_t c : decodeUtf8(text)) logGlyph(c);
    commitLogLine();
    logPrompt_ = prompt;
}

bool Console::logsHere() const {
    if (!logging_ || discardText_ || inputting_) return false;
    if (!logPromptOnly_) return true;
    // In prompt-only mode, only text printed while the text window is exactly the prompt window,
    // with the cursor inside it, is logged.
    return winTop_ == logTop_ && winBottom_ == logBottom_ && row_ >= logTop_ && row_ <= logBottom_;
}

void Console::logGlyph(char32_t ch) {
    appendUtf8(logLine_.text, ch);
    logLine_.colours.push_back(static_cast<uint8_t>(fg_ & 15));
}

void Console::commitLogLine() {
    LogLine line = std::move(logLine_);
    logLine_ = LogLine{};
    const bool prompt = logPrompt_;
    logPrompt_ = false;
    size_t n = line.colours.size();
    // Trailing blanks are dropped with their colours; a blank is one byte and one glyph, so text
    // and colours stay aligned.
    while (!line.text.empty() && line.text.back() == ' ') {
        line.text.pop_back();
        --n;
    }
    // Blank lines are dropped, and so is everything while logging is off, but the line in progress
    // and its prompt flag are reset either way.
    if (line.text.empty() || !logging_) return;
    line.colours.resize(n);
    line.kind = prompt ? LogLine::Kind::Prompt : LogLine::Kind::Event;
    // Headings waiting for a line go in ahead of it.
    for (LogLine& h : headings_) log_.push_back(std::move(h));
    headings_.clear();
    log_.push_back(std::move(line));
    while (log_.size() > logLimit_) log_.pop_front();
}

Console::Snapshot Console::snapshot() const {
    // The snapshot holds its own copy of the display, so restore can bring back the whole screen.
    return {display_, row_, col_, winTop_, winBottom_, fg_, bg_};
}

void Console::restore(const Snapshot& s) {
    display_ = s.display;
    // Marks every cell as changed, so the next present redraws the restored screen in full.
    display_.markAllDirty();
    winTop_ = s.winTop;
    winBottom_ = s.winBottom;
    row_ = s.row;
    col_ = s.col;
    fg_ = s.fg;
    bg_ = s.bg;
}

void Console::tone(int hz, double ticks) {
    // Zero, negative and NaN durations play nothing. Ticks convert at 18.2 per second, so 9.1
    // ticks last 500 ms.
    if (!(ticks > 0)) return;
    const int ms = static_cast<int>(std::lround(ticks * 1000.0 / 18.2));
    flush();
    backend_.tone(hz, ms);  // starts the sound; the time it lasts passes here, once
    if (!fast_) backend_.sleepMs(ms);
}

}  // namespace kv
