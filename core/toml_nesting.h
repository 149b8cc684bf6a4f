#pragma once
// A guard in front of the TOML parser, which descends once for each level of nesting and each
// part of a dotted key and so could exhaust its stack on a crafted text.

#include <string>
#include <string_view>

namespace kv {

// Whether a TOML text is nested deeper, or has a dotted key of more parts, than any scenario or
// settings file needs (far below what exhausts the parser's stack): then its line and why.
bool tomlNestingFault(std::string_view text, int& line, std::string& why);

}  // namespace kv
