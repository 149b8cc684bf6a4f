// Recorded battles: the text form, the recorder, the replayer and the replay's own directory.
#include "flow/recording.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <charconv>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <type_traits>

#include "core/config.h"
#include "core/files.h"
#include "core/ship_fields.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/replay_backend.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

// The first word of a recording's header line; the parser checks for it twice, first as a prefix
// of line one so that a foreign file gets "not a korvalis recording", then as the exact first
// word.
constexpr std::string_view kMagic = "korvalis-recording";

// ---------------------------------------------------------------- hashing

uint32_t fnv32(uint32_t h, std::string_view s) {
    // An FNV-1a step for each byte: xor the byte into the hash, then multiply by the 32-bit FNV
    // prime, wrapping modulo 2^32. The caller passes in the starting value, so hashes can be
    // chained.
    for (unsigned char c : s) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

// Writes the low `digits` hex digits of v, lowest digit last, with leading zeros and higher digits
// dropped. For example hex(255, 4) fills "0000" from the right with 'f', 'f', '0', '0' and gives
// "00ff".
std::string hex(uint64_t v, int digits) {
    static constexpr char d[] = "0123456789abcdef";
    std::string out(static_cast<size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, v >>= 4) out[static_cast<size_t>(i)] = d[v & 15];
    return out;
}

// The check of a line: over the previous line's check and the line's text.
uint32_t lineCheck(uint32_t previous, std::string_view body) {
    // The chain starts from 0 at the header. Because the previous check is hashed in as its
    // 8-digit text, each check depends on every earlier line. Editing or dropping one line breaks
    // its own check and, once it is repaired, every check after it.
    return fnv32(fnv32(2166136261u, hex(previous, 8)), body);
}

// The bits of a float (std::bit_cast where the library has it; the web page's has not).
uint32_t floatBits(float f) {
#if defined(__cpp_lib_bit_cast)
    // The memcpy branch gives the same bits as bit_cast without the aliasing a pointer cast would
    // need.
    return std::bit_cast<uint32_t>(f);
#else
    uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
#endif
}

// A 64-bit FNV-1a hash over a byte stream. Every value is fed in as 8 bytes, lowest first, so the
// result does not depend on the host's byte order.
class Hasher {
public:
    void byte(unsigned char b) {
        h_ ^= b;
        h_ *= 1099511628211ull;
    }
    void u64(uint64_t v) {
        for (int i = 0; i < 8; ++i) byte(static_cast<unsigned char>(v >> (8 * i)));
    }
    // A field by its type: a float by its bits, a whole number by its value.
    template <class T>
    void v(T x) {
        // A double is narrowed to float first, so doubles are compared only at float precision. A
        // whole number goes through int64_t, so negatives are sign-extended; bools and enums are
        // hashed the same way.
        if constexpr (std::is_floating_point_v<T>)
            u64(floatBits(static_cast<float>(x)));
        else
            u64(static_cast<uint64_t>(static_cast<int64_t>(x)));
    }
    // The length comes before the characters, so that "ab" followed by "c" hashes differently from
    // "a" followed by "bc".
    void str(const std::string& s) {
        u64(s.size());
        for (char c : s) byte(static_cast<unsigned char>(c));
    }
    // The kind goes in as well as the code, so a character key and an extended key with the same
    // code differ.
    void key(const Key& k) {
        v(static_cast<int>(k.kind));
        v(k.code);
    }
    uint64_t value() const { return h_; }

private:
    // The 64-bit FNV offset basis; it is also the value of a hash fed nothing.
    uint64_t h_ = 14695981039346656037ull;
};

// A stored field by its type, from the stored-field tables.
template <class R>
void hashField(Hasher& h, const StoredField<R>& f, const R& r) {
    // Each table entry names either a whole-number member or a real member, and the member pointer
    // picks that field out of r.
    if (f.isWhole())
        h.v(r.*f.whole);
    else
        h.v(r.*f.real);
}

// The stored fields in file order, each turret group followed by its assigned target, then the
// run-time fields.
void hashShip(Hasher& h, const Ship& sh) {
    // The order has to match on every run and build, because stored checksums are compared later:
    // name, leading fields, groups 1 to GUN_GROUPS (index 0 is not hashed), torpedoes, remaining
    // fields, then the run-time fields.
    h.str(sh.name);
    for (size_t k = 0; k < SHIP_FIELDS_BEFORE_GROUPS; ++k) hashField(h, SHIP_FIELDS[k], sh);
    for (int k = 1; k <= GUN_GROUPS; ++k) {
        const TurretGroup& g = sh.guns[static_cast<size_t>(k)];
        for (const auto& f : GUN_FIELDS) hashField(h, f, g);
        h.v(g.assignedTarget);
    }
    for (const auto& f : TORPEDO_FIELDS) hashField(h, f, sh.torpedoes);
    for (size_t k = SHIP_FIELDS_BEFORE_GROUPS; k < std::size(SHIP_FIELDS); ++k)
        hashField(h, SHIP_FIELDS[k], sh);
    h.v(sh.detected), h.v(sh.evadingTorpedoes), h.v(sh.torpedoReload), h.v(sh.aiShoalTurns);
    h.v(sh.aiRange), h.v(sh.aiBearing);
}

// Every spread field is fed in a fixed order, the same on every run.
void hashSpread(Hasher& h, const TorpedoSpread& t) {
    h.v(t.speed), h.v(t.target), h.v(t.course), h.v(t.endTime), h.v(t.countAndDiameter);
    h.v(t.x), h.v(t.y), h.v(t.launchTime), h.v(t.spreadAngle), h.v(t.range), h.v(t.bearing);
    h.v(t.wakesSighted), h.v(t.missDistance), h.v(t.timeToTarget), h.v(t.warhead);
}

// ---------------------------------------------------------------- text helpers

std::vector<std::string_view> words(std::string_view s) {
    // Splits on single spaces and drops the empty pieces. For example "  a  bc " gives "a" and
    // "bc". Tabs are not separators, which is why recorded names containing spaces are left out of
    // the header.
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

// Succeeds only when the whole of s is one number in the given base and it fits in T. "12x", an
// empty string, or "-1" read into an unsigned type all give false.
template <class T>
bool number(std::string_view s, T& out, int base = 10) {
    if (s.empty()) return false;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out, base);
    return ec == std::errc() && p == s.data() + s.size();
}

// For example an extended key with code 72 becomes "key X 72", the form that parseRecording reads
// back.
std::string keyText(const Key& k) {
    return std::string("key ") + (k.kind == Key::Kind::Extended ? "X " : "C ") + std::to_string(k.code);
}

}  // namespace

// Exposes the chained line check outside this file.
uint32_t recordingLineCheck(uint32_t previous, std::string_view body) {
    return lineCheck(previous, body);
}

// ---------------------------------------------------------------- checksum

uint64_t battleChecksum(const BattleState& s, const RandomSource* rnd) {
    // Every field in the order of the state's declaration. A field added to the state belongs
    // here too, in its place.
    Hasher h;
    // The raw count is hashed as it stands, but the loop bound is clamped to 0..MAX_SHIPS so that
    // a bad count cannot index past the ship table.
    h.v(s.shipCount);
    const int ships = s.count() < 0 ? 0 : (s.count() > MAX_SHIPS ? MAX_SHIPS : s.count());
    for (int k = 1; k <= ships; ++k) hashShip(h, s.ship(k));
    // Spread slots are indexed from 1, like ships and gun groups, so slot 0 is not hashed.
    for (int k = 1; k <= MAX_SPREADS; ++k) hashSpread(h, s.spreads[static_cast<size_t>(k)]);
    h.v(s.battleTime), h.v(s.visibility), h.v(s.radarRange), h.v(s.computerOpponent);
    for (const std::string& n : s.sideName) h.str(n);
    h.v(s.surpriseMinutes), h.v(s.quietMinutes), h.v(s.gunfireThisMinute);
    h.v(s.torpedoesRunning), h.v(s.computerJustMoved), h.v(s.currentShip), h.v(s.targetShip);
    h.v(s.displayMode), h.v(s.mapScale), h.v(s.mapTorpedoFlags);
    h.str(s.scenarioName), h.str(s.landFileName);
    for (size_t k = 0; k < s.coastX.size(); ++k) h.v(s.coastX[k]), h.v(s.coastY[k]);
    for (size_t k = 0; k < s.shoalX.size(); ++k)
        h.v(s.shoalX[k]), h.v(s.shoalY[k]), h.v(s.shoalRadiusSquared[k]);
    h.v(s.coastPointCount), h.v(s.shoalCount);
    for (const std::string& n : s.jamSideName) h.str(n);
    for (const std::string& n : s.positionName) h.str(n);
    h.key(s.commandKey), h.key(s.pendingKey);
    h.v(s.assignMode), h.v(s.salvo.fireDirection), h.v(s.lastOrderedShip);
    h.v(s.salvo.fireRange), h.v(s.salvo.relativeTargetBearing), h.v(s.salvo.targetAspect), h.v(s.salvo.hitChance);
    // A bool goes in as the float 1.0 or 0.0, giving it the bits of a float field.
    h.v(s.salvo.shellsInSalvo), h.v(s.salvo.salvoPenetrations), h.v(s.salvo.deckHit ? 1.0f : 0.0f), h.v(s.salvo.penetrationOutcome);
    h.v(s.salvo.nearMissPending ? 1.0f : 0.0f), h.v(s.salvo.hitGroup), h.v(s.floodingAmount), h.v(s.floodingFromTorpedo);
    h.v(s.turnSkipped), h.v(s.endAfterSave), h.v(s.dispatchNow);
    // The generator's state and draw count are included only when rnd is a Random. A null pointer
    // or any other source adds nothing, so two runs agree only if they use the same kind of
    // source.
    if (const auto* r = dynamic_cast<const Random*>(rnd)) h.u64(r->state()), h.u64(r->draws());
    return h.value();
}

// ---------------------------------------------------------------- base64

std::string base64Encode(const std::vector<unsigned char>& bytes) {
    // The standard base64 alphabet, with '=' padding. For example the single byte 'M' gives v =
    // 0x4D0000, indices 19 and 16, and so "TQ==". Five bytes reserve (5+2)/3*4 = 8 characters.
    static constexpr char a[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t n = bytes.size() - i < 3 ? bytes.size() - i : 3;
        uint32_t v = static_cast<uint32_t>(bytes[i]) << 16;
        if (n > 1) v |= static_cast<uint32_t>(bytes[i + 1]) << 8;
        if (n > 2) v |= bytes[i + 2];
        out.push_back(a[(v >> 18) & 63]);
        out.push_back(a[(v >> 12) & 63]);
        out.push_back(n > 1 ? a[(v >> 6) & 63] : '=');
        out.push_back(n > 2 ? a[v & 63] : '=');
    }
    return out;
}

// The exact inverse of base64Encode. The length must be a multiple of 4, and '=' is accepted only
// in the third and fourth places of the last group. Once padding starts, any later real digit is
// refused, so "TQ=A" fails. Empty text succeeds with no bytes, which is what a "-" file entry
// relies on.
bool base64Decode(std::string_view text, std::vector<unsigned char>& out) {
    out.clear();
    if (text.size() % 4 != 0) return false;
    auto val = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    for (size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int pad = 0;
        uint32_t v = 0;
        for (size_t k = 0; k < 4; ++k) {
            const char c = text[i + k];
            if (c == '=' && last && k >= 2) {
                ++pad;
                // A pad still shifts v so the decoded bytes stay aligned, and the bytes it covers
                // are not pushed: "TQ==" yields one byte.
                v <<= 6;
                continue;
            }
            const int d = val(c);
            if (d < 0 || pad > 0) return false;
            v = (v << 6) | static_cast<uint32_t>(d);
        }
        out.push_back(static_cast<unsigned char>(v >> 16));
        if (pad < 2) out.push_back(static_cast<unsigned char>(v >> 8));
        if (pad < 1) out.push_back(static_cast<unsigned char>(v));
    }
    return true;
}

// ---------------------------------------------------------------- reading

bool parseRecording(std::string_view text, Recording& out, std::string& error) {
    // Every line is "body #cccccccc", a body followed by its 8-hex-digit chained check. Line one
    // is the header, and after that each body is one entry. A later error still leaves out holding
    // whatever was read up to that line.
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
        // A partial last line is not an error. It only sets cutShort, and everything before it
        // still counts.
        if (nl == std::string_view::npos) {
            // Written line by line with the line end last: a line without one was cut off by a
            // crash while it was written.
            out.cutShort = true;
            break;
        }
        std::string_view line = text.substr(pos, nl - pos);
        pos = nl + 1;
        // A trailing CR is dropped before the check is computed, so a recording whose line ends
        // were changed to CRLF still matches.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::string at = "line " + std::to_string(lineNo) + ": ";

        if (lineNo == 1 && !line.starts_with(kMagic)) {
            error = "not a korvalis recording";
            return false;
        }
        if (out.complete) {
            error = at + "entries after the end of the recording";
            return false;
        }
        const size_t mark = line.rfind(" #");
        uint32_t check = 0;
        // The check must be exactly 8 hex digits after the last " #". Looking for the last one
        // lets a body contain " #" itself.
        if (mark == std::string_view::npos || !number(line.substr(mark + 2), check, 16) ||
            line.size() - mark - 2 != 8) {
            error = at + "damaged or edited (its check is missing)";
            return false;
        }
        const std::string_view body = line.substr(0, mark);
        const std::vector<std::string_view> w = words(body);
        if (lineNo == 1) {
            int format = 0;
            if (w.size() != 3 || w[0] != kMagic || !number(w[1], format)) {
                error = "not a korvalis recording";
                return false;
            }
            if (format != RECORDING_FORMAT) {
                error = "recording format " + std::string(w[1]) + ", but this program reads format " +
                        std::to_string(RECORDING_FORMAT);
                return false;
            }
            out.programVersion = std::string(w[2]);
        }
        // The header's own check is verified here too, before the continue, so the chain covers
        // line one.
        if (lineCheck(chain, body) != check) {
            error = at + "damaged or edited (its check does not match)";
            return false;
        }
        chain = check;
        if (lineNo == 1) continue;

        const std::string_view kind = w.empty() ? std::string_view() : w[0];
        auto bad = [&](const std::string& what) {
            error = at + what;
            return false;
        };
        // Display modes 0 to 4 are accepted. ReplayDirectory::enter writes KV.CFG only for 1 to 4.
        if (kind == "config" && w.size() == 2) {
            if (!number(w[1], out.configMode) || out.configMode < 0 || out.configMode > 4)
                return bad("bad display mode");
        } else if ((kind == "name" && w.size() == 2) || (kind == "file" && w.size() == 4)) {
            const std::string name(w[1]);
            // Names come from outside: each must stay inside the replay's directory.
            if (!isPlainFileName(name)) return bad("'" + name + "' is not a plain file name");
            // Names are keyed case-insensitively, so "A.KV" and "a.kv" cannot both be named. A
            // file entry must still match the named spelling exactly; otherwise it is reported as
            // recorded twice.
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
            // "-" stands for empty contents, since an empty fourth word would vanish in words()
            // and change the count. The decoded length must equal the stated size.
            const std::string_view data = w[3] == "-" ? std::string_view() : w[3];
            if (!base64Decode(data, f.bytes) || f.bytes.size() != size)
                return bad("the contents of " + name + " are damaged");
            f.hasContents = true;
        } else if (kind == "seed" && w.size() == 2) {
            Checkpoint c;
            c.kind = Checkpoint::Kind::Seed;
            // Battles are numbered from 1 by their seed lines, in order. Sum and over lines carry
            // their own battle number, which Replayer checks.
            c.battle = ++battles;
            if (!number(w[1], c.value)) return bad("bad seed");
            out.checkpoints.push_back(c);
        } else if (kind == "key" && w.size() == 3 && (w[1] == "C" || w[1] == "X")) {
            int code = 0;
            // Codes above 0x10FFFF, the largest Unicode code point, are refused.
            if (!number(w[2], code) || code < 0 || code > 0x10FFFF) return bad("bad key");
            out.keys.push_back(w[1] == "C" ? Key::ch(code) : Key::ext(code));
        } else if ((kind == "sum" || kind == "over") && w.size() == 4) {
            Checkpoint c;
            c.kind = kind == "sum" ? Checkpoint::Kind::Minute : Checkpoint::Kind::Over;
            const std::string_view value = w[3];
            if (!number(w[1], c.battle) || !number(w[2], c.minute) ||
                value.size() != 16 || !number(value, c.value, 16))
                return bad("bad state check");
            out.checkpoints.push_back(c);
        } else if (kind == "end" && w.size() == 1) {
            // After "end", any further line is an error (checked at the top of the loop).
            out.complete = true;
        } else {
            return bad("unknown entry '" + std::string(body.substr(0, 20)) + "'");
        }
    }
    // Empty text, or text holding only a cut-off first line, is not a recording. One whole header
    // line with no entries is accepted.
    if (lineNo == 0 || (lineNo == 1 && out.cutShort)) {
        error = "not a korvalis recording (empty)";
        return false;
    }
    return true;
}

// Reads at most MAX_RECORDING_BYTES and puts the path in front of every error message.
bool loadRecording(const std::string& path, Recording& out, std::string& error) {
    std::vector<unsigned char> bytes;
    std::string why;
    // Read past the observer: a recording is not one of the battle's files.
    const FileReadObserver observer = setFileReadObserver(nullptr);
    const bool ok = readWholeFile(path, MAX_RECORDING_BYTES, bytes, why);
    setFileReadObserver(observer);
    if (!ok) {
        error = path + ": " + why;
        return false;
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!parseRecording(text, out, why)) {
        error = path + ": " + why;
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- position

void PlayPosition::newBattle() {
    // Battles count from 1: the first call takes battle_ from its starting value up to the first
    // battle.
    ++battle_;
    point_ = CyclePoint::Setup;
    minute_ = 0;
}

void PlayPosition::reached(const BattleState& s, CyclePoint p) {
    point_ = p;
    // The battle time is truncated to whole minutes for labels and checkpoints.
    minute_ = static_cast<int>(s.battleTime);
}

std::string PlayPosition::label() const {
    // The battle number appears only from battle 2 on. For example battle 2 at minute 5 of the
    // order phase gives "battle 2, the minute 5 order phase", and battle 1 gives just "the minute
    // 5 order phase".
    std::string out = battle_ > 1 ? "battle " + std::to_string(battle_) + ", " : "";
    const std::string m = "minute " + std::to_string(minute_);
    switch (point_) {
        case CyclePoint::Setup: return out + "the title and setup";
        case CyclePoint::OrderPhase: return out + "the " + m + " order phase";
        case CyclePoint::Resolution: return out + "the " + m + " resolution";
        case CyclePoint::BattleOver: return out + "the final report";
    }
    return out;
}

// ---------------------------------------------------------------- recorder

Recorder::~Recorder() {
    // Puts back whichever file-read observer was in place before writeHeader, and closes the file
    // opened by openFile.
    if (observing_) setFileReadObserver(std::move(previous_));
    if (out_) std::fclose(out_);
}

void Recorder::line(const std::string& body) {
    // With neither a file nor a held buffer, nothing is written and the chain does not advance, so
    // the checks stay in step with what was actually written.
    if (!out_ && !holding_) return;
    chain_ = lineCheck(chain_, body);
    // The newline comes last, and each line is flushed at once. A crash therefore leaves at most
    // one partial final line, which parseRecording treats as cut short rather than damaged.
    const std::string text = body + " #" + hex(chain_, 8) + "\n";
    if (holding_) {
        heldText_ += text;
        return;
    }
    std::fwrite(text.data(), 1, text.size(), out_);
    std::fflush(out_);
}

// The header is written only after the file is open. On failure no observer is installed and
// nothing is held.
bool Recorder::start(const std::string& path, std::string& error) {
    if (!openFile(path, error)) return false;
    writeHeader();
    return true;
}

// The header's lines go into heldText_ with the chain running as usual, so writing them out
// unchanged later gives a valid recording.
void Recorder::startHeld() {
    holding_ = true;
    heldText_.clear();
    writeHeader();
}

bool Recorder::release(const std::string& path, std::string& error) {
    // Without a held recording there is nothing to release. The result then says only whether a
    // file is already open.
    if (!holding_) return out_ != nullptr;
    if (!openFile(path, error)) return false;
    holding_ = false;
    // The held text is written in one piece. From here on line() writes straight to the file,
    // because holding_ is now false.
    std::fwrite(heldText_.data(), 1, heldText_.size(), out_);
    std::fflush(out_);
    heldText_.clear();
    heldText_.shrink_to_fit();
    return true;
}

// Opens for writing with truncation, so an existing regular file is overwritten. O_NOCTTY stops a
// terminal from becoming the controlling terminal, and O_CLOEXEC keeps the descriptor out of child
// processes.
bool Recorder::openFile(const std::string& path, std::string& error) {
    // Only a regular file is written: a pipe with no reader would wait for ever, and a device
    // is not a recording.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        error = path + ": not a regular file";
        return false;
    }
    // O_NONBLOCK makes opening a FIFO that has no reader fail at once instead of hanging.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC |
                                            O_NOCTTY, 0666);
    if (fd < 0) {
        error = path + ": cannot be written (" + std::strerror(errno) + ")";
        return false;
    }
    // The type is checked again on the opened descriptor, since the path may have been replaced
    // between the stat and the open.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = path + ": not a regular file";
        return false;
    }
    (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // From here on the FILE owns the descriptor, and the destructor's fclose closes it.
    out_ = ::fdopen(fd, "wb");
    if (!out_) {
        ::close(fd);
        error = path + ": cannot be written (" + std::strerror(errno) + ")";
        return false;
    }
    return true;
}

void Recorder::writeHeader() {
    // The header line has three words: the magic word, the format number and the program version.
    // parseRecording requires exactly these three, so KV_VERSION must contain no space.
    line(std::string(kMagic) + " " + std::to_string(RECORDING_FORMAT) + " " + KV_VERSION);
    line("config " + std::to_string(readConfig()));
    // Every scenario and land file of the directory is named, so that the replay's directory
    // lists the same files; their contents follow when the program reads them.
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(".", ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code ec2;
        if (!it->is_regular_file(ec2)) continue;
        const std::string name = it->path().filename().string();
        const std::string upper = upperCase(name);
        // Names with a space are skipped because the parser splits entries on spaces. Such a name
        // would give a name line with the wrong number of words.
        if (!isPlainFileName(name) || name.find(' ') != std::string::npos) continue;
        if (!upper.ends_with(".KV") && !upper.ends_with(".LND")) continue;
        // The cap is the one parseRecording enforces. Names that differ only in case are listed
        // once, whichever the directory gives first.
        if (present_.size() >= MAX_RECORDED_FILES || !present_.insert(upper).second) continue;
        names.push_back(name);
    }
    // Sorting makes the header the same whatever order the directory is listed in.
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) line("name " + n);
    // Installed last, so files read while the header is written are not recorded. The earlier
    // observer is saved for the destructor or finish() to put back.
    previous_ = setFileReadObserver(
        [this](const std::string& p, const std::vector<unsigned char>& bytes) { fileRead(p, bytes); });
    observing_ = true;
}

void Recorder::fileRead(const std::string& path, const std::vector<unsigned char>& bytes) {
    const fs::path p(path);
    const fs::path parent = p.parent_path();
    // Only files in the current directory are recorded, since the replay directory is flat.
    if (!parent.empty() && parent != ".") return;
    const std::string name = p.filename().string();
    const std::string upper = upperCase(name);
    // A file made during the recording (a save) is made again by the replay; a file already
    // kept holds what the replay starts from.
    if (!present_.count(upper) || !kept_.insert(upper).second) return;
    // An oversized file keeps its name line but gets no contents. Replaying it then writes an
    // empty file in its place.
    if (bytes.size() > MAX_RECORDED_FILE_BYTES) return;
    line("file " + name + " " + std::to_string(bytes.size()) + " " +
         (bytes.empty() ? std::string("-") : base64Encode(bytes)));
}

void Recorder::key(const Key& k) {
    // Every key counts, even one line() drops while there is no file.
    ++keys_;
    line(keyText(k));
}

void Recorder::finish() {
    // The parser refuses anything after "end", so this must be the last line. The observer is
    // released here, and the destructor will not restore it a second time.
    line("end");
    if (observing_) setFileReadObserver(std::move(previous_));
    observing_ = false;
}

// The seed is passed on unchanged. Only the replayer substitutes one.
uint64_t Recorder::battleSeed(uint64_t seed) {
    pos_.newBattle();
    line("seed " + std::to_string(seed));
    return seed;
}

void Recorder::cyclePoint(Game& g, CyclePoint p) {
    pos_.reached(g.s, p);
    // Only the order phase and the battle's end produce checkpoints. Their 16 hex digits are the
    // width parseRecording requires. Replayer::cyclePoint produces the same two kinds at the same
    // points for comparison.
    if (p == CyclePoint::OrderPhase) {
        lastSum_ = battleChecksum(g.s, &g.rnd);
        line("sum " + std::to_string(pos_.battle()) + " " + std::to_string(pos_.minute()) + " " +
             hex(lastSum_, 16));
    } else if (p == CyclePoint::BattleOver) {
        lastSum_ = battleChecksum(g.s, &g.rnd);
        line("over " + std::to_string(pos_.battle()) + " " + std::to_string(pos_.minute()) + " " +
             hex(lastSum_, 16));
    }
}

// ---------------------------------------------------------------- replayer

std::string Replayer::where() const {
    // For example "at key 12, in battle 2, the minute 5 order phase".
    return "at key " + std::to_string(nextKey_) + ", in " + pos_.label();
}

Key Replayer::nextKey() {
    // When the keys run out, it is a mismatch only if the recording was finished and sums are
    // being checked: a finished recording holds every key its run used. Otherwise the recording
    // simply ends here.
    if (nextKey_ >= rec_.keys.size()) {
        if (rec_.complete && checkSums_)
            throw ReplayStop(ReplayStop::Reason::Mismatch,
                             "replay no longer matches the recording: its keys run out " + where() +
                                 " (the rules have changed since it was recorded)");
        throw ReplayStop(ReplayStop::Reason::RecordingEnds,
                         std::string(rec_.cutShort ? "recording is cut short " : "recording ends ") +
                             where());
    }
    const Key k = rec_.keys[nextKey_++];
    // Each key handed to the program is also copied into the new recording when one is being made.
    if (rerecord_) rerecord_->key(k);
    return k;
}

void Replayer::check(const Checkpoint& got) {
    // Checkpoints are used up in recorded order. The index advances even when sums are not
    // checked, so position stays in step.
    if (nextCheckpoint_ >= rec_.checkpoints.size()) {
        // A recording cut short has nothing more to compare; a whole one must match throughout.
        if (rec_.complete && checkSums_)
            throw ReplayStop(ReplayStop::Reason::Mismatch,
                             "replay no longer matches the recording: it goes on past its end " +
                                 where() + " (the rules have changed since it was recorded)");
        return;
    }
    const Checkpoint& want = rec_.checkpoints[nextCheckpoint_++];
    // Seed checkpoints are not compared here; battleSeed consumes those.
    if (!checkSums_ || got.kind == Checkpoint::Kind::Seed) return;
    if (want.kind == got.kind && want.battle == got.battle && want.minute == got.minute &&
        want.value == got.value)
        return;
    std::string what;
    // A differing kind, battle or minute means the two runs are at different places. Only when the
    // place matches does the message show both hashes.
    if (want.kind != got.kind || want.battle != got.battle || want.minute != got.minute) {
        what = want.kind == Checkpoint::Kind::Over ? "the battle ended in the recording"
                                                   : "the recording was at another point";
    } else {
        what = "state " + hex(got.value, 16) + ", recorded " + hex(want.value, 16);
    }
    const std::string point = got.kind == Checkpoint::Kind::Minute
                                  ? "minute " + std::to_string(got.minute)
                                  : "the end of the battle (minute " + std::to_string(got.minute) + ")";
    const std::string battle = got.battle > 1 ? " of battle " + std::to_string(got.battle) : "";
    throw ReplayStop(ReplayStop::Reason::Mismatch,
                     "replay no longer matches the recording at " + point + battle + " (key " +
                         std::to_string(nextKey_) + ", " + what +
                         "): the rules have changed since it was recorded");
}

uint64_t Replayer::battleSeed(uint64_t seed) {
    pos_.newBattle();
    // The next checkpoint should be this battle's seed. When it is, the recorded seed replaces the
    // program's own, so the random draws repeat.
    if (nextCheckpoint_ >= rec_.checkpoints.size() ||
        rec_.checkpoints[nextCheckpoint_].kind != Checkpoint::Kind::Seed) {
        // Running out of checkpoints in an unfinished recording just ends the replay. In a
        // finished one, or when a non-seed checkpoint comes next, it is a mismatch if sums are
        // checked; without checks the program's own seed is kept.
        if (nextCheckpoint_ >= rec_.checkpoints.size() && !rec_.complete)
            throw ReplayStop(ReplayStop::Reason::RecordingEnds,
                             std::string(rec_.cutShort ? "recording is cut short " : "recording ends ") +
                                 where());
        if (checkSums_)
            throw ReplayStop(ReplayStop::Reason::Mismatch,
                             "replay no longer matches the recording: a new battle begins " + where() +
                                 " where the recording has none");
    } else {
        seed = rec_.checkpoints[nextCheckpoint_++].value;
    }
    // The new recording gets the seed actually used, so it replays the same way.
    if (rerecord_) rerecord_->battleSeed(seed);
    return seed;
}

void Replayer::cyclePoint(Game& g, CyclePoint p) {
    pos_.reached(g.s, p);
    // The new recording hears the point before the comparison, so even a point that mismatches is
    // written to it.
    if (rerecord_) rerecord_->cyclePoint(g, p);
    if (p != CyclePoint::OrderPhase && p != CyclePoint::BattleOver) return;
    Checkpoint got;
    got.kind = p == CyclePoint::OrderPhase ? Checkpoint::Kind::Minute : Checkpoint::Kind::Over;
    got.battle = pos_.battle();
    got.minute = pos_.minute();
    // lastSum_ is set before check(), so lastChecksum() reports the state reached even when
    // check() throws.
    got.value = lastSum_ = battleChecksum(g.s, &g.rnd);
    check(got);
}

void Replayer::programEnded() {
    const size_t keysLeft = rec_.keys.size() - nextKey_;
    const size_t sumsLeft = rec_.checkpoints.size() - nextCheckpoint_;
    // A clean end needs every key and every checkpoint used. The message reports only the keys.
    if (keysLeft == 0 && sumsLeft == 0) return;
    throw ReplayStop(ReplayStop::Reason::Mismatch,
                     "replay no longer matches the recording: the program ended " + where() +
                         " with " + std::to_string(keysLeft) + " of its " +
                         std::to_string(rec_.keys.size()) +
                         " keys unused (the rules have changed since it was recorded)");
}

// ---------------------------------------------------------------- directory

ReplayDirectory::~ReplayDirectory() {
    if (dir_.empty()) return;
    std::error_code ec;
    // The process leaves the directory before it is removed, so it is not left sitting in a
    // deleted directory.
    if (!oldDir_.empty()) fs::current_path(oldDir_, ec);
    fs::remove_all(dir_, ec);
}

namespace {

constexpr std::string_view kReplayPrefix = "korvalis-replay-";

// Folders of replays whose process was ended by a signal ("korvalis-replay-PID-XXXXXX"): only
// this user's, only those whose process is gone.
void removeLeftReplayDirectories(const fs::path& base) {
    std::error_code ec;
    fs::directory_iterator it(base, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(kReplayPrefix)) continue;
        const std::string_view rest = std::string_view(name).substr(kReplayPrefix.size());
        const size_t dash = rest.find('-');
        // The remainder must be a nonempty PID, a dash and six more characters, as mkdtemp fills
        // them. For example "4242-a1B2c3" has dash 4, size 11 and 11 - 4 = 7.
        if (dash == 0 || dash == std::string_view::npos || rest.size() - dash != 7) continue;
        long pid = 0;
        bool digits = true;
        for (char c : rest.substr(0, dash)) {
            digits = digits && c >= '0' && c <= '9';
            // Capping keeps a long string of digits from overflowing; a capped value stays above
            // any normal PID.
            pid = std::min(pid * 10 + (c - '0'), 1L << 27);  // a long of 32 bits holds it
        }
        struct stat st {};
        // lstat does not follow links, so a symlink named like a replay directory is never
        // followed and removed.
        if (!digits || ::lstat(it->path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
            st.st_uid != ::getuid() || !processIsGone(pid))
            continue;
        std::error_code ec2;
        fs::remove_all(it->path(), ec2);
    }
}

}  // namespace

bool ReplayDirectory::enter(const Recording& r, std::string& error) {
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    // Old directories are cleared from the same base the new one is made in, and /tmp is used when
    // there is no temporary directory.
    removeLeftReplayDirectories(ec ? fs::path("/tmp") : base);
    std::string pattern = ((ec ? fs::path("/tmp") : base) /
                           (std::string(kReplayPrefix) + std::to_string(::getpid()) + "-XXXXXX"))
                              .string();
    // mkdtemp replaces the XXXXXX with a unique suffix and creates the directory.
    if (mkdtemp(pattern.data()) == nullptr) {
        error = "cannot make a directory for the replay (" + std::string(std::strerror(errno)) + ")";
        return false;
    }
    // dir_ is set right after creation, so if any later step fails the destructor still removes
    // the directory.
    dir_ = pattern;
    auto write = [&](const std::string& name, const std::vector<unsigned char>& bytes) {
        std::ofstream out(fs::path(dir_) / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (out) return true;
        error = "cannot write " + name + " for the replay";
        return false;
    };
    // Every named file is written, including ones whose contents were never recorded (as empty
    // files), so the listing matches the one at recording time.
    for (const RecordedFile& f : r.files)
        if (!write(f.name, f.bytes)) return false;
    if (r.configMode >= 1 && r.configMode <= 4) {
        const std::string text = std::to_string(r.configMode) + "\n";
        if (!write("KV.CFG", std::vector<unsigned char>(text.begin(), text.end()))) return false;
    }
    // If the current directory cannot be found, oldDir_ stays empty and the destructor removes the
    // replay directory without first going back.
    oldDir_ = fs::current_path(ec).string();
    if (ec) oldDir_.clear();
    fs::current_path(dir_, ec);
    if (ec) {
        error = "cannot enter the replay's directory (" + ec.message() + ")";
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- the whole replay

ReplayOutcome replayRecording(const Recording& r, Display& display, Backend& screen,
                              const ReplayOptions& opts) {
    ReplayOutcome outcome;
    std::string rerecordPath;
    if (!opts.rerecordTo.empty()) {
        std::error_code ec;
        // The path is made absolute before entering the replay directory. A relative path would
        // otherwise point into the temporary directory, which is removed when the replay ends.
        rerecordPath = fs::absolute(opts.rerecordTo, ec).string();
    }
    ReplayDirectory dir;
    std::string error;
    if (!dir.enter(r, error)) {
        outcome.end = ReplayOutcome::End::Refused;
        outcome.message = error;
        return outcome;
    }
    std::unique_ptr<Recorder> recorder;
    if (!rerecordPath.empty()) {
        recorder = std::make_unique<Recorder>();
        // The new recording is started inside the replay directory, so its header names the files
        // the recording supplied.
        if (!recorder->start(rerecordPath, error)) {
            outcome.end = ReplayOutcome::End::Refused;
            outcome.message = error;
            return outcome;
        }
    }
    Replayer replayer(r, opts.checkSums, recorder.get());
    // A watcher hears each point after the replay has checked it.
    struct Both final : ProgramObserver {
        ProgramObserver& first;
        ProgramObserver& second;
        Both(ProgramObserver& a, ProgramObserver& b) : first(a), second(b) {}
        uint64_t battleSeed(uint64_t seed) override { return second.battleSeed(first.battleSeed(seed)); }
        void cyclePoint(Game& g, CyclePoint p) override {
            first.cyclePoint(g, p);
            second.cyclePoint(g, p);
        }
    };
    // With no watcher, Both is built with the replayer twice but never installed; po.observer
    // takes the replayer directly.
    Both both(replayer, opts.watcher ? *opts.watcher : replayer);
    // Every key the program reads comes from the replayer, paced by keyDelayMs. When the keys run
    // out, nextKey throws ReplayStop, which is caught below.
    KeyReplayBackend backend(screen, [&replayer] { return replayer.nextKey(); }, opts.keyDelayMs);
    Console con(display, backend);
    ProgramOptions po;
    po.fast = opts.fast;
    po.observer = opts.watcher ? static_cast<ProgramObserver*>(&both) : &replayer;
    try {
        runProgram(con, po);
        replayer.programEnded();
        // The new recording gets its "end" line only after a clean finish. After any stop it stays
        // unfinished, and a later read sees it as incomplete.
        if (recorder) recorder->finish();
        outcome.end = ReplayOutcome::End::Finished;
        outcome.message = "replay complete (" + std::to_string(replayer.keysUsed()) + " keys)";
    } catch (const ReplayStop& e) {
        outcome.end = e.reason == ReplayStop::Reason::Mismatch ? ReplayOutcome::End::Mismatch
                                                               : ReplayOutcome::End::RecordingEnds;
        outcome.message = e.what();
    } catch (const ReplayInterrupted&) {
        outcome.end = ReplayOutcome::End::Interrupted;
        outcome.message = "replay stopped with Esc " + replayer.where();
    } catch (const std::exception& e) {
        outcome.end = ReplayOutcome::End::Failed;
        outcome.message = "the program failed " + replayer.where() + ": " + e.what();
    }
    // The key count and checksum are filled in on every path, including failures, and show how far
    // the replay got.
    outcome.keysUsed = replayer.keysUsed();
    outcome.finalChecksum = replayer.lastChecksum();
    // On return, the replay directory's destructor runs after the recorder's, so the new file is
    // closed before the process leaves the directory and it is removed.
    con.flush();
    return outcome;
}

}  // namespace kv
