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

}  // namespace kv
