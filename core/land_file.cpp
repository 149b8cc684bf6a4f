// Land files: a stream of numbers forming coastline sections (pairs, ended by a pair whose x is
// 99) and shoal sections (triples, ended by a triple whose third value is 0). A first pair whose
// x is 99 names another land file to read instead.
#include "core/land_file.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <vector>

#include "core/files.h"
#include "core/text.h"

namespace kv {

namespace {

constexpr int MAX_REDIRECTS = 16;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

class Tokens {
public:
    explicit Tokens(std::string_view text) : text_(text) {}

    // Skips separators; true when nothing but separators is left.
    bool atEnd() {
        skip();
        return pos_ >= text_.size();
    }
    int line() const { return line_; }

    // The next item, without its separators; empty at the end.
    std::string_view item() {
        skip();
        const size_t start = pos_;
        while (pos_ < text_.size() && text_[pos_] != ',' && !isBlank(text_[pos_])) ++pos_;
        return text_.substr(start, pos_ - start);
    }

    // The next item read as a text: up to a comma or the end of the line, blanks around it
    // removed, quotes around it removed.
    std::string textItem() {
        skip();
        if (pos_ < text_.size() && text_[pos_] == '"') {
            const size_t start = ++pos_;
            while (pos_ < text_.size() && text_[pos_] != '"' && text_[pos_] != '\n') ++pos_;
            std::string s(text_.substr(start, pos_ - start));
            if (pos_ < text_.size() && text_[pos_] == '"') ++pos_;
            return s;
        }
        const size_t start = pos_;
        while (pos_ < text_.size() && text_[pos_] != ',' && text_[pos_] != '\n' &&
               text_[pos_] != '\r')
            ++pos_;
        return trimRight(text_.substr(start, pos_ - start), " \t\r\n\f\v");
    }

private:
    void skip() {
        while (pos_ < text_.size() && (text_[pos_] == ',' || isBlank(text_[pos_]))) {
            if (text_[pos_] == '\n') ++line_;
            ++pos_;
        }
    }
    std::string_view text_;
    size_t pos_ = 0;
    int line_ = 1;
};

// Whether a well-formed number (digits, an optional point, an optional exponent with E) is
// below 1 in size, judged from its digits alone: it may lie beyond the range of any floating
// type.
bool belowOne(std::string_view t) {
    size_t k = 0;
    if (k < t.size() && (t[k] == '-' || t[k] == '+')) ++k;
    // The power of ten of the first non-zero digit, before the exponent.
    long long lead = 0;
    bool found = false, afterPoint = false;
    long long intDigits = 0, zerosAfterPoint = 0;
    for (; k < t.size() && t[k] != 'e' && t[k] != 'E'; ++k) {
        if (t[k] == '.') {
            afterPoint = true;
            continue;
        }
        if (!found && t[k] != '0') {
            found = true;
            lead = afterPoint ? -(zerosAfterPoint + 1) : 0;
        }
        if (found && !afterPoint) ++intDigits;
        if (!found && afterPoint) ++zerosAfterPoint;
    }
    if (!found) return true;  // zero
    if (!afterPoint || intDigits > 0) lead = intDigits - 1;
    long long exponent = 0;
    if (k < t.size()) {
        ++k;
        bool negative = false;
        if (k < t.size() && (t[k] == '-' || t[k] == '+')) negative = t[k++] == '-';
        for (; k < t.size(); ++k) exponent = std::min(exponent * 10 + (t[k] - '0'), 1000000000LL);
        if (negative) exponent = -exponent;
    }
    return lead + exponent < 0;
}

// A number as the files write them: sign, digits, a point, an exponent with E or D, and an
// optional type mark ! or #.
bool parseFloat(std::string_view s, float& out) {
    std::string t(s);
    if (!t.empty() && (t.back() == '!' || t.back() == '#')) t.pop_back();
    for (char& c : t)
        if (c == 'd' || c == 'D') c = 'E';
    size_t k = 0;
    if (!t.empty() && t.front() == '+')
        t.erase(0, 1);
    else if (!t.empty() && t.front() == '-')
        ++k;
    bool digits = false;
    while (k < t.size() && t[k] >= '0' && t[k] <= '9') ++k, digits = true;
    if (k < t.size() && t[k] == '.') {
        ++k;
        while (k < t.size() && t[k] >= '0' && t[k] <= '9') ++k, digits = true;
    }
    if (!digits) return false;
    if (k < t.size() && (t[k] == 'e' || t[k] == 'E')) {
        ++k;
        if (k < t.size() && (t[k] == '+' || t[k] == '-')) ++k;
        bool exp = false;
        while (k < t.size() && t[k] >= '0' && t[k] <= '9') ++k, exp = true;
        if (!exp) return false;
    }
    if (k != t.size()) return false;
#if defined(__cpp_lib_to_chars)
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
#else
    // A library without from_chars for floats (the web page's): the text, checked above to be
    // a plain decimal number, is read by strtof in the C locale, which rounds it the same way.
    const std::string text(t);
    char* stop = nullptr;
    errno = 0;
    const float v = std::strtof(text.c_str(), &stop);
    const char* end = t.data() + (stop - text.c_str());
    std::errc ec{};
    if (errno == ERANGE && (v == 0 || std::isinf(v))) ec = std::errc::result_out_of_range;
    else out = v;
#endif
    if (ec == std::errc::result_out_of_range) {
        // Too small for a single is zero; too large is refused, however large.
        if (!belowOne(t)) return false;
        out = 0;
        return true;
    }
    return ec == std::errc() && end == t.data() + t.size();
}

struct LandTables {
    std::vector<float> coastX, coastY;
    std::vector<float> shoalX, shoalY, shoalR2;
};

std::string shown(std::string_view item) {
    std::string s(item.substr(0, 20));
    for (char& c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 32 || u >= 127) c = '?';
    }
    return s;
}

// Parses one file's text. A redirect (first pair 99, y, then a name) returns true with
// `redirect` set and the tables empty.
bool parse(std::string_view text, const std::string& label, LandTables& t,
           std::string* redirect, std::string& error) {
    // Text written on old systems ends with the end-of-file mark: nothing after it counts.
    text = text.substr(0, text.find('\x1a'));
    Tokens in(text);
    auto fail = [&](int line, const std::string& what) {
        error = label + ": line " + std::to_string(line) + ": " + what;
        return false;
    };
    // Reads `n` numbers of one pair or triple; the end of the file before the first of them is
    // the normal end of the stream.
    enum class Got { End, Ok, Fault };
    int groupLine = 1;  // the line on which the latest pair or triple began
    auto readGroup = [&](float* v, int n, const char* what) {
        for (int k = 0; k < n; ++k) {
            if (in.atEnd()) {
                if (k == 0) return Got::End;
                fail(groupLine, std::string("file ends inside a ") + what);
                return Got::Fault;
            }
            const int line = in.line();
            if (k == 0) groupLine = line;
            const std::string_view item = in.item();
            if (!parseFloat(item, v[k])) {
                // Built by appending: GCC 12 at -O3 takes "..." + std::string for an
                // overlapping copy (-Wrestrict).
                std::string why(1, '"');
                why.append(shown(item)).append("\" is not a number");
                fail(line, why);
                return Got::Fault;
            }
        }
        return Got::Ok;
    };

    bool first = true;
    for (;;) {
        // Coastline section.
        for (;;) {
            float p[2];
            const Got got = readGroup(p, 2, "coastline pair");
            if (got == Got::End) return true;
            if (got == Got::Fault) return false;
            if (first && p[0] == 99) {
                const int nameLine = in.line();
                std::string name = in.atEnd() ? std::string() : in.textItem();
                if (!redirect)
                    return fail(groupLine, "names another land file, which only a land file read "
                                      "from disk may do");
                if (name.empty()) return fail(nameLine, "no land file name after the 99 pair");
                *redirect = name;
                return true;
            }
            first = false;
            if (t.coastX.size() >= static_cast<size_t>(MAX_COAST_POINTS))
                return fail(groupLine, "more than " + std::to_string(MAX_COAST_POINTS) +
                                      " coastline entries");
            t.coastX.push_back(p[0]);
            t.coastY.push_back(p[1]);
            if (p[0] == 99) break;
        }
        // Shoal section.
        for (;;) {
            float q[3];
            const Got got = readGroup(q, 3, "shoal triple");
            if (got == Got::End) return true;
            if (got == Got::Fault) return false;
            if (q[2] == 0) break;
            if (t.shoalX.size() >= static_cast<size_t>(MAX_SHOALS))
                return fail(groupLine, "more than " + std::to_string(MAX_SHOALS) + " shoals");
            t.shoalX.push_back(q[0]);
            t.shoalY.push_back(q[1]);
            t.shoalR2.push_back(q[2]);
        }
    }
}

void clearLand(BattleState& s) {
    s.coastX.fill(0);
    s.coastY.fill(0);
    s.shoalX.fill(0);
    s.shoalY.fill(0);
    s.shoalRadiusSquared.fill(0);
    s.coastPointCount = 0;
    s.shoalCount = 0;
}

void store(const LandTables& t, BattleState& s) {
    clearLand(s);
    for (size_t k = 0; k < t.coastX.size(); ++k) {
        s.coastX[k + 1] = t.coastX[k];
        s.coastY[k + 1] = t.coastY[k];
    }
    for (size_t k = 0; k < t.shoalX.size(); ++k) {
        s.shoalX[k + 1] = t.shoalX[k];
        s.shoalY[k + 1] = t.shoalY[k];
        s.shoalRadiusSquared[k + 1] = t.shoalR2[k];
    }
    s.coastPointCount = static_cast<int16_t>(t.coastX.size());
    s.shoalCount = static_cast<int16_t>(t.shoalX.size());
}

}  // namespace

bool parseLandText(std::string_view text, const std::string& label, BattleState& out,
                   std::string& error, std::string* redirect) {
    clearLand(out);
    if (redirect) redirect->clear();
    LandTables t;
    if (!parse(text, label, t, redirect, error)) return false;
    store(t, out);
    return true;
}

bool parseLandText(std::string_view text, const std::string& label, BattleState& out,
                   std::string& error) {
    return parseLandText(text, label, out, error, nullptr);
}

LandRead readLandFile(const std::string& dir, const std::string& name, BattleState& s,
                      std::string& message, const std::string& namedBy) {
    message.clear();
    clearLand(s);
    std::set<std::string> read;  // upper-case names of the files read so far
    std::string current = name;
    std::string from = namedBy;  // the file that named `current`, for messages
    for (int step = 0; step <= MAX_REDIRECTS; ++step) {
        const std::string label = upperCase(current) + ".LND";
        if (current.empty() && from.empty()) return LandRead::Missing;  // no land file named
        if (!isPlainFileName(current)) {
            message = (from.empty() ? label : from) + ": \"" + shown(current) +
                      "\" is not a land file name in this directory";
            return LandRead::Fault;
        }
        const auto found = findFileNoCase(dir, current + ".lnd");
        if (!found) {
            // A missing land file simply means a battle without land; a file that names a
            // missing one is worth a word.
            if (from.empty()) return LandRead::Missing;
            message = from + ": names " + label + ", which does not exist";
            return LandRead::Fault;
        }
        if (!read.insert(upperCase(current)).second) {
            message = from + ": names " + label + " again; the land files refer to each other "
                             "in a loop";
            return LandRead::Fault;
        }
        std::vector<unsigned char> bytes;
        std::string why;
        const std::string path =
            dir.empty() || dir == "." ? *found : (std::filesystem::path(dir) / *found).string();
        if (!readWholeFile(path, MAX_LAND_BYTES, bytes, why)) {
            message = label + ": " + why;
            return LandRead::Fault;
        }
        const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        std::string redirect;
        if (!parseLandText(text, label, s, message, &redirect)) {
            clearLand(s);
            return LandRead::Fault;
        }
        if (redirect.empty()) return LandRead::Loaded;
        from = label;
        current = redirect;
    }
    clearLand(s);
    message = from + ": too many land files named one after another";
    return LandRead::Fault;
}

void loadLandFile(BattleState& s, const std::string& name, std::string& message) {
    // A missing file gives no land: fewer than 2 entries.
    if (readLandFile(".", name, s, message) == LandRead::Missing) s.coastPointCount = 1;
}

}  // namespace kv
