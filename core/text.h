#pragma once
// Small text helpers shared by every layer: ASCII upper case, comparison without regard to case,
// and blanks cut from the ends of a text.

#include <string>
#include <string_view>

namespace kv {

// ASCII upper case: letters a to z become A to Z, every other byte stays as it is.
std::string upperCase(std::string_view s);
// Equal but for ASCII case.
bool equalNoCase(std::string_view a, std::string_view b);
// True when `text` begins with `prefix`, compared without regard to ASCII case.
bool startsWithNoCase(std::string_view text, std::string_view prefix);

// `s` without the characters of `blanks` at its end (a fixed-length field's padding).
std::string trimRight(std::string_view s, std::string_view blanks = " ");
// `s` without the characters of `blanks` at either end (a typed answer).
std::string trim(std::string_view s, std::string_view blanks = " ");

// A text from a file or the network made safe to print on a terminal: read as the screen reads
// 8-bit text (a valid UTF-8 sequence is its character, any other byte the character of the same
// number) and written as UTF-8, with every control character (C0, DEL and C1) shown as '?', so
// that no escape sequence reaches the terminal.
std::string printableText(std::string_view s);

}  // namespace kv
