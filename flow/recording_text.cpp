// The text form of a recording: each line's check, and reading a recording back.
#include "flow/recording_text.h"

#include <charconv>
#include <map>
#include <system_error>

#include "core/files.h"
#include "core/game.h"
#include "core/text.h"
#include "flow/base64.h"

namespace kv {

// Writes the low `digits` hex digits of v, most significant first, in lower case and padded with
// zeros; higher bits are dropped. For example, hexDigits(255, 4) gives "00ff".
std::string hexDigits(uint64_t v, int digits) {
    static constexpr char d[] = "0123456789abcdef";
    std::string out(static_cast<size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, v >>= 4) out[static_cast<size_t>(i)] = d[v & 15];
    return out;
}

namespace {

// One FNV-1a pass over s, continuing from h rather than from the standard start value, so that
// lineCheck can run two texts through a single hash.
uint32_t fnv32(uint32_t h, std::string_view s) {
    for (unsigned char c : s) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

// The check of a line: over the previous line's check and the line's text.
uint32_t lineCheck(uint32_t previous, std::string_view body) {
    // The previous check is hashed as its 8 lower-case hex digits, and the body is hashed after
    // it. The first line therefore hashes "00000000" and then its text. A line moved elsewhere
    // meets a different previous check and fails to match.
    return fnv32(fnv32(2166136261u, hexDigits(previous, 8)), body);
}

// Splits on spaces only, so tabs stay inside a word. A run of spaces counts as one gap, and no
// empty word is produced: "key  C 65 " gives "key", "C", "65".
std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && s[i] == ' ') ++i;
        const size_t j = s.find(' ', i);
        const size_t end = j == std::string_view::npos ? s.size() : j;
        if (end > i) out.push_back(s.substr(i, end - i));
        i = end;
    }
    return out;
}

// Succeeds only when the whole of s is the number. "12x", an empty s and a value that overflows T
// all give false. A "0x" prefix is never accepted in base 16.
template <class T>
bool number(std::string_view s, T& out, int base = 10) {
    if (s.empty()) return false;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out, base);
    return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

uint32_t recordingLineCheck(uint32_t previous, std::string_view body) {
    return lineCheck(previous, body);
}

std::string recordingKeyText(const Key& k) {
    return std::string("key ") + (k.kind == Key::Kind::Extended ? "X " : "C ") + std::to_string(k.code);
}

// `out` is reset first. On failure it keeps whatever was read before the faulty line.
bool parseRecording(std::string_view text, Recording& out, std::string& error) {
    out = Recording{};
    if (text.size() > MAX_RECORDING_BYTES) {
        error = "too large for a recording (more than " + std::to_string(MAX_RECORDING_BYTES) +
                " bytes)";
        return false;
    }
    std::map<std::string, size_t> fileIndex;  // upper-case name -> entry of out.files
    uint32_t chain = 0;
    int lineNo = 0;
    int battles = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        ++lineNo;
        const size_t nl = text.find('\n', pos);
        // The trailing part after the last line end is neither checked nor read. Only cutShort
        // tells of it.
        if (nl == std::string_view::npos) {
            // Written line by line with the line end last: a line without one was cut off by a
            // crash while it was written.
            out.cutShort = true;
            break;
        }
        std::string_view line = text.substr(pos, nl - pos);
        pos = nl + 1;
        // A CR before the line end is dropped, and the check covers the text without it.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::string at = "line " + std::to_string(lineNo) + ": ";

        // Tested before the check, so a file of another kind is reported as not a recording rather
        // than as damaged.
        if (lineNo == 1 && !line.starts_with(RECORDING_MAGIC)) {
            error = "not a korvalis recording";
            return false;
        }
        // Once "end" has been read, any further line is refused, even an empty one.
        if (out.complete) {
            error = at + "entries after the end of the recording";
            return false;
        }
        // The check is the text after the last " #". The length test is needed because base-16
        // parsing alone would also accept fewer than 8 digits.
        const size_t mark = line.rfind(" #");
        uint32_t check = 0;
        if (mark == std::string_view::npos || !number(line.substr(mark + 2), check, 16) ||
            line.size() - mark - 2 != 8) {
            error = at + "damaged or edited (its check is missing)";
            return false;
        }
        const std::string_view body = line.substr(0, mark);
        const std::vector<std::string_view> w = words(body);
        if (lineNo == 1) {
            int format = 0;
            // The header must be exactly the magic word, a format number and one version word. The
            // version is kept only in printable form.
            if (w.size() != 3 || w[0] != RECORDING_MAGIC || !number(w[1], format)) {
                error = "not a korvalis recording";
                return false;
            }
            if (format != RECORDING_FORMAT) {
                error = "recording format " + std::string(w[1]) + ", but this program reads format " +
                        std::to_string(RECORDING_FORMAT);
                return false;
            }
            out.programVersion = printableText(w[2]);
        }
        // The header is part of the chain too. `chain` advances only after a match, so every check
        // depends on all the lines before it.
        if (lineCheck(chain, body) != check) {
            error = at + "damaged or edited (its check does not match)";
            return false;
        }
        chain = check;
        // Records the check of the last line that matched, and the byte offset just past that
        // line's end.
        out.lastCheck = check;
        out.wholeBytes = pos;
        if (lineNo == 1) continue;

        const std::string_view kind = w.empty() ? std::string_view() : w[0];
        auto bad = [&](const std::string& what) {
            error = at + what;
            return false;
        };
        if (kind == "config" && w.size() == 2) {
            // Display modes run from 0 to 4.
            if (!number(w[1], out.configMode) || out.configMode < 0 || out.configMode > 4)
                return bad("bad display mode");
        } else if (kind == "opponent" && w.size() == 2) {
            if (!parseOpponent(w[1], out.opponent)) return bad("unknown opponent");
        } else if ((kind == "name" && w.size() == 2) || (kind == "file" && w.size() == 4)) {
            const std::string name(w[1]);
            // Names come from outside: each must stay inside the replay's directory.
            if (!isPlainFileName(name)) return bad("'" + name + "' is not a plain file name");
            const std::string key = upperCase(name);
            auto it = fileIndex.find(key);
            if (kind == "name") {
                if (it != fileIndex.end()) return bad(name + " named twice");
                if (out.files.size() >= MAX_RECORDED_FILES) return bad("too many files");
                fileIndex[key] = out.files.size();
                out.files.push_back({name, false, {}});
                continue;
            }
            if (it == fileIndex.end()) return bad(name + " was not named at the start");
            RecordedFile& f = out.files[it->second];
            if (f.hasContents || f.name != name) return bad(name + " recorded twice");
            size_t size = 0;
            if (!number(w[2], size) || size > MAX_RECORDED_FILE_BYTES)
                return bad("bad size of " + name);
            // The word "-" stands for empty contents, as in "file A.SCN 0 -". The decoded length
            // must equal the SIZE word.
            const std::string_view data = w[3] == "-" ? std::string_view() : w[3];
            if (!base64Decode(data, f.bytes) || f.bytes.size() != size)
                return bad("the contents of " + name + " are damaged");
            f.hasContents = true;
        } else if (kind == "seed" && w.size() == 2) {
            Checkpoint c;
            c.kind = Checkpoint::Kind::Seed;
            // Battles are numbered 1, 2, … by the order of their seed lines. The battle numbers on
            // sum and over lines are taken as written and are not compared with this count.
            c.battle = ++battles;
            if (!number(w[1], c.value)) return bad("bad seed");
            out.checkpoints.push_back(c);
        } else if (kind == "key" && w.size() == 3 && (w[1] == "C" || w[1] == "X")) {
            int code = 0;
            // Both character codes and scan codes are limited to 0 to 0x10FFFF.
            if (!number(w[2], code) || code < 0 || code > 0x10FFFF) return bad("bad key");
            out.keys.push_back(w[1] == "C" ? Key::ch(code) : Key::ext(code));
        } else if ((kind == "sum" || kind == "over") && w.size() == 4) {
            Checkpoint c;
            c.kind = kind == "sum" ? Checkpoint::Kind::Minute : Checkpoint::Kind::Over;
            const std::string_view value = w[3];
            // The state value must be exactly 16 hex digits.
            if (!number(w[1], c.battle) || !number(w[2], c.minute) ||
                value.size() != 16 || !number(value, c.value, 16))
                return bad("bad state check");
            out.checkpoints.push_back(c);
        } else if (kind == "end" && w.size() == 1) {
            out.complete = true;
        } else {
            // An unknown kind, or a known kind with the wrong number of words, ends up here. At
            // most 20 characters of the entry are quoted.
            return bad("unknown entry '" + std::string(body.substr(0, 20)) + "'");
        }
    }
    // Empty text, or a header cut off before its line end, is refused. A complete header followed
    // by nothing is accepted as a recording with no entries.
    if (lineNo == 0 || (lineNo == 1 && out.cutShort)) {
        error = "not a korvalis recording (empty)";
        return false;
    }
    return true;
}

bool loadRecording(const std::string& path, Recording& out, std::string& error) {
    std::vector<unsigned char> bytes;
    std::string why;
    // Read past the observer: a recording is not one of the battle's files.
    const FileReadObserver observer = setFileReadObserver(nullptr);
    const bool ok = readWholeFile(path, MAX_RECORDING_BYTES, bytes, why);
    setFileReadObserver(observer);
    // The reasons quote the recording's own text: shown as the screen would, no control bytes.
    if (!ok) {
        // The reason may quote bytes of the file, so it passes through printableText too.
        error = printableText(path + ": " + why);
        return false;
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!parseRecording(text, out, why)) {
        error = printableText(path + ": " + why);
        return false;
    }
    return true;
}

}  // namespace kv
