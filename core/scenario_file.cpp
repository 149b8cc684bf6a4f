// Scenario and saved-game files: the little-endian layout, walked field by field through the
// stored-field tables, and loading into a fresh state.
#include "core/scenario_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>

#include "core/files.h"
#include "core/game.h"
#include "core/ship_fields.h"
#include "core/text.h"

namespace kv {

namespace {

constexpr size_t HEADER_BYTES = 12;

// ---------------------------------------------------------------- reading

class Reader {
public:
    explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    // Every read below assumes the caller asked has() first; they index the bytes unchecked, so
    // pos_ stays within the span only under that rule.
    bool has(size_t n) const { return bytes_.size() - pos_ >= n; }
    size_t pos() const { return pos_; }

    int16_t i16() {
        // Low byte first, then taken as signed: bytes FE FF read as -2.
        const auto v = static_cast<uint16_t>(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
        pos_ += 2;
        return static_cast<int16_t>(v);
    }
    float single() {
        uint32_t u = 0;
        // The bytes become the float's bits unchanged, so NaN and infinities pass through to the
        // later checks.
        for (size_t k = 0; k < 4; ++k) u |= static_cast<uint32_t>(bytes_[pos_ + k]) << (8 * k);
        pos_ += 4;
        float f;
        std::memcpy(&f, &u, sizeof f);
        return f;
    }
    std::string text(size_t n) {
        // Takes exactly n bytes, padding included; the ship name is trimmed by its caller, the
        // land file name is not.
        std::string s(reinterpret_cast<const char*>(bytes_.data() + pos_), n);
        pos_ += n;
        // NUL bytes pad like blanks; other control characters would reach the screen as they
        // stand, so they show as '?'.
        for (char& c : s) {
            const auto u = static_cast<unsigned char>(c);
            if (u == 0) c = ' ';
            else if (u < 32 || u == 127) c = '?';
        }
        return s;
    }

private:
    std::span<const uint8_t> bytes_;
    size_t pos_ = 0;
};

std::string numberText(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

// Indexed by group number counting from 1, for the warning and fault texts; entry 0 is never a
// group.
const char* const GROUP_NAMES[] = {"", "Fwd", "Aft", "Stbd", "Port", "torpedo"};

// ---------------------------------------------------------------- writing

class Writer {
public:
    // warnings may be null: values are still clamped, only the messages are dropped.
    explicit Writer(std::vector<std::string>* warnings) : warnings_(warnings) {}
    std::vector<uint8_t> bytes;

    void i16(int16_t v) {
        const auto u = static_cast<uint16_t>(v);
        bytes.push_back(static_cast<uint8_t>(u & 0xFF));
        bytes.push_back(static_cast<uint8_t>(u >> 8));
    }
    void single(float f) {
        uint32_t u;
        std::memcpy(&u, &f, sizeof u);
        for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<uint8_t>(u >> (8 * k)));
    }
    void text(const std::string& s, size_t n) {
        for (size_t k = 0; k < n; ++k)
            bytes.push_back(static_cast<uint8_t>(k < s.size() ? s[k] : ' '));
    }
    // A whole number for a 16-bit field: clamped (never wrapped) when it does not fit, with
    // one warning naming the value.
    void whole(float product, float shown, const char* field) {
        constexpr float lo = std::numeric_limits<int16_t>::min();
        constexpr float hi = std::numeric_limits<int16_t>::max();
        // NaN is stored as 0 and out-of-range values as the nearest limit; NaN also warns, since
        // it never equals itself.
        float v = product;
        if (std::isnan(v)) {
            v = 0;
        } else if (v < lo) {
            v = lo;
        } else if (v > hi) {
            v = hi;
        }
        // Example: a value 4000 scaled by 10 gives 40000, stored as 32767 with a warning quoting
        // 4000, the value before scaling.
        if (v != product && warnings_)
            warnings_->push_back(context + " " + field + " " + numberText(shown) +
                                 " does not fit its field");
        i16(static_cast<int16_t>(v));
    }
    void scaled(float value, float factor, const char* field) {
        // nearbyint rounds to nearest (ties to even in the default mode): 12.34 at factor 10
        // stores 123.
        whole(std::nearbyint(value * factor), value, field);
    }
    // The ship (and group) that the next fields belong to, for the warnings.
    std::string context;

private:
    std::vector<std::string>* warnings_;
};

// ---------------------------------------------------------------- fields

template <class R>
void readField(Reader& r, const StoredField<R>& f, R& rec) {
    // Single fields take 4 bytes and all others 2; the caller has already checked that the whole
    // record is there.
    switch (f.stored) {
    case Stored::Single:
        rec.*f.real = r.single();
        return;
    case Stored::Tenths:
    case Stored::TenthsDown:
    case Stored::Hundredths:
        // The inverse of the writer's scaling: the stored whole number divided by the kind's
        // scale.
        rec.*f.real = static_cast<float>(r.i16()) / static_cast<float>(scaleOf(f.stored));
        return;
    case Stored::Whole:
        rec.*f.whole = r.i16();
        return;
    case Stored::Degrees:
        rec.*f.real = static_cast<float>(r.i16());
        return;
    }
}

template <class R>
void writeField(Writer& w, const StoredField<R>& f, const R& rec) {
    // The cases must write the same widths, in the same order, as readField reads them, or every
    // later field shifts.
    switch (f.stored) {
    case Stored::Single:
        w.single(rec.*f.real);
        return;
    case Stored::Tenths:
    case Stored::Hundredths:
        w.scaled(rec.*f.real, static_cast<float>(scaleOf(f.stored)), f.words);
        return;
    case Stored::TenthsDown: {
        // Cut to the tenth below, never rounded.
        const float v = rec.*f.real;
        // floor, not rounding: 12.39 becomes 123 and -0.05 becomes -1.
        w.whole(std::floor(v * 10.0f), v, f.words);
        return;
    }
    case Stored::Whole:
        w.i16(rec.*f.whole);
        return;
    case Stored::Degrees: {
        // Whole degrees; a course below 360 that rounds up to 360 is stored as 0 (north).
        const float v = rec.*f.real;
        const float whole = std::nearbyint(v);
        // 359.6 rounds to 360 and is stored as 0; a value of exactly 360 is kept as 360.
        w.scaled(whole == 360.0f && v < 360.0f ? 0.0f : whole, 1, f.words);
        return;
    }
    }
}

// The first field of `rec` whose value the game cannot use, as "side 5 must be 0 or 1", or "".
template <class R, size_t N>
std::string firstFault(const StoredField<R> (&fields)[N], const R& rec) {
    for (const StoredField<R>& f : fields) {
        const float v = f.get(rec);
        if (const char* why = limitFault(f.limit, v))
            return std::string(f.words) + (f.limit == Limit::Finite ? "" : " " + numberText(v)) +
                   " " + why;
    }
    return "";
}

}  // namespace

// ---------------------------------------------------------------- decode

bool decodeScenario(std::span<const uint8_t> bytes, const std::string& fileLabel,
                    BattleState& out, std::string& error, size_t* used) {
    // Clearing here and again in fail means out never keeps a partly read file.
    clearBattleState(out);
    auto fail = [&](const std::string& what) {
        error = fileLabel + ": " + what;
        clearBattleState(out);
        return false;
    };
    if (bytes.size() > MAX_SCENARIO_BYTES)
        return fail("file is too large (" + std::to_string(bytes.size()) + " bytes)");
    Reader r(bytes);
    if (!r.has(4)) return fail("file ends before the ship count");
    const float count = r.single();
    // Non-finite values are tested first, so NaN and infinities get this message rather than the
    // range one; 2.5 also fails here.
    if (!std::isfinite(count) || count != std::floor(count))
        return fail("ship count " + numberText(count) + " is not a whole number");
    if (count < 1 || count > MAX_SHIPS)
        return fail("ship count " + numberText(count) + " is not 1 to " +
                    std::to_string(MAX_SHIPS));
    const int n = static_cast<int>(count);
    // Each has() from here guards one block read without further checks: this name, a ship record,
    // the spread count, a spread.
    if (!r.has(8)) return fail("file ends inside the land file name");
    out.shipCount = count;
    out.landFileName = r.text(8);

    for (int i = 1; i <= n; ++i) {
        // SHIP_BYTES must cover every byte the name and field tables read for one ship, as the
        // reads inside are not checked.
        if (!r.has(SHIP_BYTES))
            return fail("file ends inside ship " + std::to_string(i) + " of " +
                        std::to_string(n));
        Ship& sh = out.ship(i);
        sh.name = trimRight(r.text(SHIP_NAME_BYTES));
        // Record order: leading ship fields, each gun group from 1, the torpedo fields, then the
        // remaining ship fields; encodeScenario writes the same order.
        for (size_t k = 0; k < SHIP_FIELDS_BEFORE_GROUPS; ++k) readField(r, SHIP_FIELDS[k], sh);
        for (int k = 1; k <= GUN_GROUPS; ++k)
            for (const auto& f : GUN_FIELDS) readField(r, f, sh.guns[static_cast<size_t>(k)]);
        for (const auto& f : TORPEDO_FIELDS) readField(r, f, sh.torpedoes);
        for (size_t k = SHIP_FIELDS_BEFORE_GROUPS; k < std::size(SHIP_FIELDS); ++k)
            readField(r, SHIP_FIELDS[k], sh);
        // Values used in arithmetic or as table indexes.
        const std::string who = "ship " + std::to_string(i) + ": ";
        // Ship fields are judged first, then groups in number order; the first fault found is
        // reported, prefixed by its group's name.
        std::string fault = firstFault(SHIP_FIELDS, sh);
        for (int k = 1; k <= TORPEDO_GROUP && fault.empty(); ++k) {
            const std::string f = k == TORPEDO_GROUP
                                      ? firstFault(TORPEDO_FIELDS, sh.torpedoes)
                                      : firstFault(GUN_FIELDS, sh.guns[static_cast<size_t>(k)]);
            if (!f.empty()) fault = std::string(GROUP_NAMES[k]) + " " + f;
        }
        if (!fault.empty()) return fail(who + fault);
        normaliseCourses(sh);
    }

    if (!r.has(2)) return fail("file ends before the spread count");
    // Read as signed, so a count of 0x8000 or above appears negative and is refused.
    const int spreads = r.i16();
    if (spreads < 0) return fail("spread count " + std::to_string(spreads) + " is negative");
    if (spreads > MAX_SPREADS)
        return fail("spread count " + std::to_string(spreads) + " is more than " +
                    std::to_string(MAX_SPREADS));
    for (int k = 1; k <= spreads; ++k) {
        if (!r.has(SPREAD_BYTES))
            return fail("file ends inside spread " + std::to_string(k) + " of " +
                        std::to_string(spreads));
        TorpedoSpread& t = out.spreads[static_cast<size_t>(k)];
        for (const auto& f : SPREAD_FIELDS) readField(r, f, t);
        if (!firstFault(SPREAD_FIELDS, t).empty())
            return fail("spread " + std::to_string(k) + ": a value is not a finite number");
        // Only a spread in use needs a target, and it must be a whole ship number of this file:
        // target 3 with 2 ships fails.
        if (t.inUse() && (t.target != std::floor(t.target) || t.target < 1 || t.target > count))
            return fail("spread " + std::to_string(k) + ": target " + numberText(t.target) +
                        " is not a ship of this file");
    }
    // Bytes after the last spread are not examined; used tells the caller where they begin.
    if (used) *used = r.pos();
    return true;
}

// ---------------------------------------------------------------- encode

std::vector<uint8_t> encodeScenario(const BattleState& s, std::vector<std::string>* warnings) {
    Writer w(warnings);
    // A state always holds 1 to 50 ships; the count written never promises more records than
    // follow it.
    const float count = std::clamp(std::isnan(s.shipCount) ? 0.0f : std::floor(s.shipCount), 0.0f,
                                   static_cast<float>(MAX_SHIPS));
    const int n = static_cast<int>(count);
    w.bytes.reserve(HEADER_BYTES + SHIP_BYTES * static_cast<size_t>(n) + 2 +
                    SPREAD_BYTES * MAX_SPREADS);
    w.single(count);
    // Writer::text pads a short name with blanks and cuts a long one at 8 bytes; an empty name is
    // written as NO_LAND.
    w.text(s.landFileName.empty() ? std::string(NO_LAND) : s.landFileName, 8);
    for (int i = 1; i <= n; ++i) {
        const Ship& sh = s.ship(i);
        const std::string who = sh.name.empty() ? "ship " + std::to_string(i) : sh.name;
        w.text(sh.name, SHIP_NAME_BYTES);
        w.context = who;
        for (size_t k = 0; k < SHIP_FIELDS_BEFORE_GROUPS; ++k) writeField(w, SHIP_FIELDS[k], sh);
        for (int k = 1; k <= GUN_GROUPS; ++k) {
            w.context = who + " " + GROUP_NAMES[k];
            for (const auto& f : GUN_FIELDS) writeField(w, f, sh.guns[static_cast<size_t>(k)]);
        }
        w.context = who + " " + GROUP_NAMES[TORPEDO_GROUP];
        for (const auto& f : TORPEDO_FIELDS) writeField(w, f, sh.torpedoes);
        w.context = who;
        for (size_t k = SHIP_FIELDS_BEFORE_GROUPS; k < std::size(SHIP_FIELDS); ++k)
            writeField(w, SHIP_FIELDS[k], sh);
    }
    // Only spreads in use are counted and written, so gaps between slots close: slots 2 and 5 in
    // use come back from decodeScenario as slots 1 and 2.
    int16_t inUse = 0;
    for (int k = 1; k <= MAX_SPREADS; ++k)
        if (s.spreads[static_cast<size_t>(k)].inUse()) ++inUse;
    w.i16(inUse);
    for (int k = 1; k <= MAX_SPREADS; ++k) {
        const TorpedoSpread& t = s.spreads[static_cast<size_t>(k)];
        if (!t.inUse()) continue;
        // Every spread field is written as a single, while decodeScenario reads them through
        // readField, so the two agree only while each spread field is stored as Single.
        for (const auto& f : SPREAD_FIELDS)
            w.single(f.clockTime ? t.*f.real - s.battleTime : t.*f.real);
    }
    return std::move(w.bytes);
}

// ---------------------------------------------------------------- load

bool loadScenario(BattleState& s, const std::string& name, std::string& error) {
    const std::string label = upperCase(name) + ".KV";
    // Checked before any lookup, so a name with a separator never reaches the file system.
    if (!isPlainFileName(name)) {
        error = label + ": not a file name in this directory";
        return false;
    }
    // A save made in the player's own folder (when the current one could not be written).
    auto found = findFileNoCase(".", name + ".kv");
    // Only when the current directory has no match, ignoring case, is the player's folder
    // searched; its result is a full path, the other a bare name.
    if (!found && !playerDataDir().empty()) {
        if (const auto saved = findFileNoCase(playerDataDir(), name + ".kv"))
            found = (std::filesystem::path(playerDataDir()) / *saved).string();
    }
    if (!found) {
        error = label + ": no such file";
        return false;
    }
    std::vector<uint8_t> bytes;
    std::string why;
    if (!readWholeFile(*found, MAX_SCENARIO_BYTES, bytes, why)) {
        error = label + ": " + why;
        return false;
    }
    // Decoded into a separate state, so a file that fails leaves s exactly as it was.
    auto fresh = std::make_unique<BattleState>();
    if (!decodeScenario(bytes, label, *fresh, error)) return false;
    // Only these four are taken from the file; other fields of s keep their values, except the two
    // set below.
    s.shipCount = fresh->shipCount;
    s.ships = std::move(fresh->ships);
    s.spreads = fresh->spreads;
    s.landFileName = std::move(fresh->landFileName);
    s.battleTime = 0;
    s.scenarioName = upperCase(name);
    return true;
}

}  // namespace kv
