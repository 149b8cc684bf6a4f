// A TOML text refused before the parser sees it when it is nested deeper, or has a dotted key of
// more parts, than any scenario or settings file needs.
#include "core/toml_nesting.h"

#include <algorithm>
#include <cctype>

namespace kv {

namespace {

// The deepest nesting and the most parts of one key a scenario may have: a scenario needs two
// levels ([[ship]], [ship.Fwd]), so these are far above any real one and far below what
// exhausts the parser's stack (it descends once for each level and each part of a dotted key).
constexpr int kMaxNesting = 32;
constexpr int kMaxKeyParts = 32;

}  // namespace

// A text nested deeper than kMaxNesting brackets or braces, or with a dotted key or table name
// of more than kMaxKeyParts parts. Strings and comments are skipped; a number has at most one
// dot, so a run of dots outside them is a dotted key.
bool tomlNestingFault(std::string_view t, int& faultLine, std::string& why) {
    int line = 1, depth = 0, dots = 0;
    size_t i = 0;
    auto skipString = [&](char q) {
        const std::string_view three = q == '"' ? "\"\"\"" : "'''";
        const bool multi = t.substr(i, 3) == three;
        i += multi ? 3 : 1;
        while (i < t.size()) {
            const char c = t[i];
            if (c == '\n') {
                if (!multi) return;
                ++line;
            } else if (c == '\\' && q == '"') {
                ++i;  // the escaped character
                if (i < t.size() && t[i] == '\n') ++line;
            } else if (c == q && !multi) {
                ++i;
                return;
            } else if (c == q && t.substr(i, 3) == three) {
                i += 3;
                while (i < t.size() && t[i] == q) ++i;  // up to two more quotes end the text
                return;
            }
            ++i;
        }
    };
    while (i < t.size()) {
        const char c = t[i];
        if (c == '"' || c == '\'') {
            skipString(c);
            continue;
        }
        if (c == '#') {
            while (i < t.size() && t[i] != '\n') ++i;
            continue;
        }
        if (c == '\n') ++line;
        if (c == '[' || c == '{') {
            if (++depth > kMaxNesting) {
                faultLine = line;
                why = "nested deeper than " + std::to_string(kMaxNesting) +
                      " levels (a scenario needs two)";
                return true;
            }
        } else if (c == ']' || c == '}') {
            depth = std::max(0, depth - 1);
        }
        const auto u = static_cast<unsigned char>(c);
        if (c == '.') {
            if (++dots >= kMaxKeyParts) {
                faultLine = line;
                why = "a key of more than " + std::to_string(kMaxKeyParts) +
                      " dotted parts (a scenario needs two)";
                return true;
            }
        } else if (!(std::isalnum(u) || c == '_' || c == '-' || c == ' ' || c == '\t')) {
            dots = 0;
        }
        ++i;
    }
    return false;
}

}  // namespace kv
