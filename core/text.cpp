// Small text helpers: ASCII case and blanks at the ends of a text.
#include "core/text.h"

#include "platform/utf8.h"

namespace kv {

namespace {

// Only a to z change, so bytes above 127, such as those of a UTF-8 sequence, pass through
// unchanged.
char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::string upperCase(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = upperAscii(c);
    return out;
}

bool equalNoCase(std::string_view a, std::string_view b) {
    // Upper-casing keeps each byte one byte, so texts of different lengths can never match.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (upperAscii(a[i]) != upperAscii(b[i])) return false;
    return true;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return prefix.size() <= text.size() && equalNoCase(text.substr(0, prefix.size()), prefix);
}

std::string trimRight(std::string_view s, std::string_view blanks) {
    const size_t end = s.find_last_not_of(blanks);
    // An empty or all-blank text gives npos and so an empty result; "AB  " gives end 1 and keeps
    // two bytes.
    return std::string(end == std::string_view::npos ? std::string_view() : s.substr(0, end + 1));
}

std::string trim(std::string_view s, std::string_view blanks) {
    const size_t start = s.find_first_not_of(blanks);
    // All blanks returns early, before substr is called with npos.
    if (start == std::string_view::npos) return {};
    return trimRight(s.substr(start), blanks);
}

std::string printableText(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char32_t c : decodeUtf8(s)) {
        // C0 controls, DEL and C1 controls (0x80 to 0x9F) become '?'.
        if (c < 0x20 || (c >= 0x7F && c < 0xA0)) c = U'?';
        else if ((c >= 0xD800 && c < 0xE000) || c > 0x10FFFF) c = 0xFFFD;
        appendUtf8(out, c);
    }
    return out;
}

}  // namespace kv
