// The text form of a scenario (TOML) and the checks of a scenario.
#include "core/scenario_text.h"

#include <algorithm>
#include <charconv>
#include <cfloat>
#include <cctype>
#include <cmath>
#include <optional>
#include <system_error>

#include <toml++/toml.h>

#include "core/geometry.h"
#include "core/scenario_file.h"
#include "core/ship_fields.h"
#include "core/text.h"
#include "core/toml_nesting.h"
#include "platform/utf8.h"

namespace kv {

namespace {

template <class R>
using Field = StoredField<R>;

// Entry 0 is empty so that group numbers 1..GUN_GROUPS index this array directly, the same way
// ship.guns is indexed.
const char* const kGroupNames[GUN_GROUPS + 1] = {"", "Fwd", "Aft", "Stbd", "Port"};
constexpr const char* kTorpedoTable = "torpedoes";
constexpr size_t kLandNameLength = 8;

// Decimal places shown for each stored kind: Hundredths 2, Degrees and Whole 0, and 1 for the rest
// (Tenths, TenthsDown, Single).
int decimalsOf(Stored k) {
    return k == Stored::Hundredths ? 2 : (k == Stored::Degrees || k == Stored::Whole ? 0 : 1);
}

// The 16-bit integer a scaled value is stored as (the value came from the file or from text,
// so it is that integer divided by 10 or 100 up to rounding).
long storedOf(float v, Stored k) {
    // Example: 3.7 as Tenths is 37. NaN fails both comparisons, and infinity or anything beyond
    // ±1e9 also gives 0, so the cast to long always gets a value in range.
    const double x = std::nearbyint(static_cast<double>(v) * scaleOf(k));
    if (!(x > -1e9 && x < 1e9)) return 0;
    return static_cast<long>(x);
}

// ---------------------------------------------------------------- writing text

std::string quoted(std::string_view s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out = "\"";
    for (char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u >= 0x20 && u < 0x7F) {
            out += c;
        } else {  // any other byte as the code point of the same number
            out += "\\u00";
            out += hex[u >> 4];
            out += hex[u & 15];
        }
    }
    out += '"';
    return out;
}

template <class R>
std::string valueText(const Field<R>& fd, const R& rec) {
    // Whole and Single values are printed as they are held. The scaled kinds print their stored
    // integer with its decimals, e.g. Tenths 123 as "12.3". A field marked count with a whole
    // value drops the point, so stored 40 in tenths prints "4".
    switch (fd.stored) {
    case Stored::Whole:
        return std::to_string(rec.*(fd.whole));
    case Stored::Single:
        return formatSingle(rec.*(fd.real));
    case Stored::Tenths:
    case Stored::TenthsDown:
    case Stored::Hundredths:
    case Stored::Degrees: {
        const long n = storedOf(rec.*(fd.real), fd.stored);
        if (fd.count && n % scaleOf(fd.stored) == 0) return std::to_string(n / scaleOf(fd.stored));
        return formatScaled(static_cast<int>(n), decimalsOf(fd.stored));
    }
    }
    // Reached only for a Stored value outside the cases above.
    return "0";
}

template <class R, size_t N>
void writeFields(std::string& out, const Field<R> (&fields)[N], const R& rec) {
    for (const auto& fd : fields) {
        out += fd.name;
        out += " = ";
        out += valueText(fd, rec);
        out += '\n';
    }
}

template <class R, size_t N>
bool allZero(const Field<R> (&fields)[N], const R& rec) {
    // Used to leave out gun groups, torpedo batteries and spreads that hold nothing; only exact +0
    // counts as nothing.
    for (const auto& fd : fields) {
        if (fd.isWhole()) {
            if (rec.*(fd.whole) != 0) return false;
        } else {
            const float v = rec.*(fd.real);
            // -0.0 and NaN are not "nothing": they must reach the file again.
            if (v != 0.0f || std::signbit(v)) return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------- reading text

struct Reader {
    // Faults and warnings share one list, which is sorted by line at the end. `failed` records
    // that a fault has occurred; reading still goes on, so several faults are reported from one
    // pass.
    std::vector<ScenarioNote>& notes;
    bool failed = false;

    void fault(int line, std::string text) {
        notes.push_back({line, false, std::move(text)});
        failed = true;
    }
    void warn(int line, std::string text) { notes.push_back({line, true, std::move(text)}); }
};

int lineOfNode(const toml::node& n) { return static_cast<int>(n.source().begin.line); }

// Integers and floats both become double; any other TOML type gives nullopt, which the caller
// reports as "must be a number".
std::optional<double> numberOf(const toml::node& n) {
    if (const auto* i = n.as_integer()) return static_cast<double>(i->get());
    if (const auto* f = n.as_floating_point()) return f->get();
    return std::nullopt;
}

// The single-precision value nearest to the decimal number that `d` was read from: the shortest
// text of the double is that decimal again, and it is converted once, straight to float.
std::optional<float> toSingle(double d) {
    // NaN keeps its sign, and infinity converts directly without the text round trip.
    if (std::isnan(d)) return std::signbit(d) ? -std::nanf("") : std::nanf("");
    if (std::isinf(d)) return static_cast<float>(d);
    char buf[64];
    // to_chars with no format gives the shortest text that reads back to the same double, e.g.
    // "0.1". from_chars then rounds that decimal once, straight to float, which is why the text
    // step is there instead of a plain cast.
    const auto r = std::to_chars(buf, buf + sizeof buf, d);
    float f = 0;
    const auto p = std::from_chars(buf, r.ptr, f);
    if (p.ec == std::errc::result_out_of_range) {
        // Out of range with a magnitude below 1 is an underflow, and the cast gives the nearest
        // tiny value or zero. A large magnitude overflows float and is refused.
        if (std::fabs(d) < 1.0) return static_cast<float>(d);  // underflow: the nearest tiny value
        return std::nullopt;
    }
    if (p.ec != std::errc()) return std::nullopt;
    return f;
}

// Shortest round-trip text of the value, used to quote the number in notes.
std::string describe(double d) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, r.ptr);
}

// Text of a TOML string as the bytes of a fixed-length text field: every code point up to 255
// is one byte (what a decompiled name with odd bytes holds); anything above is refused.
std::optional<std::string> bytesOf(std::string_view utf8) {
    std::string out;
    // Each code point up to 0xFF becomes the byte of the same number, so U+00C9 becomes byte 0xC9.
    for (const char32_t c : decodeUtf8(utf8)) {
        if (c > 0xFF) return std::nullopt;
        out += static_cast<char>(c);
    }
    return out;
}

template <class R>
void readValue(const Field<R>& fd, const toml::node& node, R& rec, const std::string& where,
               Reader& rd) {
    // On a fault the field keeps its earlier value; scenarioFromText only uses the record when no
    // fault was noted.
    const int line = lineOfNode(node);
    const auto num = numberOf(node);
    if (!num) {
        rd.fault(line, where + ": must be a number");
        return;
    }
    const double d = *num;
    switch (fd.stored) {
    case Stored::Whole:
        // NaN fails the equality with its floor, and infinities pass it but fail the range test
        // below, so both end as faults.
        if (!(d == std::floor(d))) {
            rd.fault(line, where + ": " + describe(d) + " must be a whole number");
        } else if (d < -32768.0 || d > 32767.0) {
            rd.fault(line, where + ": " + describe(d) +
                               " does not fit its stored field (-32768 to 32767)");
        } else {
            rec.*(fd.whole) = static_cast<int16_t>(d);
        }
        return;
    case Stored::Single: {
        const auto f = toSingle(d);
        if (!f) {
            rd.fault(line, where + ": " + describe(d) + " does not fit a single-precision value");
        } else {
            rec.*(fd.real) = *f;
        }
        return;
    }
    case Stored::Tenths:
    case Stored::TenthsDown:
    case Stored::Hundredths:
    case Stored::Degrees: {
        const int scale = scaleOf(fd.stored);
        const double scaled = d * scale;
        if (!std::isfinite(d)) {
            rd.fault(line, where + ": " + describe(d) + " is not a finite number");
            return;
        }
        // Example: 12.34 as Tenths scales to 123.4 and rounds to 123, so the field holds 12.3 and
        // the tolerance test below adds the warning "is stored as 12.3".
        const double n = std::nearbyint(scaled);
        if (n < -32768.0 || n > 32767.0) {
            rd.fault(line, where + ": " + describe(d) + " does not fit its stored field (" +
                               formatScaled(-32768, decimalsOf(fd.stored)) + " to " +
                               formatScaled(32767, decimalsOf(fd.stored)) + ")");
            return;
        }
        const auto stored = static_cast<int16_t>(n);
        // The relative tolerance absorbs the binary error of multiplying a decimal by its scale,
        // so a value like 12.3 that fits exactly draws no warning.
        if (std::fabs(scaled - n) > 1e-6 * std::max(1.0, std::fabs(scaled)))
            rd.warn(line, where + ": " + describe(d) + " is stored as " +
                              formatScaled(stored, decimalsOf(fd.stored)));
        // The field keeps the stored integer divided by its scale, which is what the binary file
        // will hold, rather than the exact value in the text.
        rec.*(fd.real) = static_cast<float>(stored) / static_cast<float>(scale);
        // Course fields are passed through normalizeBearing; when that changes the value, the
        // warning shows the value actually taken.
        if (fd.limit == Limit::Course) {
            const float v = rec.*(fd.real);
            rec.*(fd.real) = normalizeBearing(v);
            if (rec.*(fd.real) != v)
                rd.warn(line, where + ": " + describe(d) + " is taken as " + valueText(fd, rec));
        }
        return;
    }
    }
}

// Reads the fields of one table into `rec`. `prefix` names the table in the notes ("ship 2
// Fwd"); `keyPrefix` is the key prefix in ScenarioLines ("Fwd."). Keys in `extra` are left to the
// caller. Returns the required fields that are missing.
template <class R, size_t N>
std::vector<std::string> readTable(const toml::table& tbl, const Field<R> (&fields)[N], R& rec,
               const std::string& prefix, const std::string& keyPrefix,
               std::initializer_list<std::string_view> extra,
               std::map<std::string, int>* lineMap, Reader& rd) {
    // Optional fields left out keep what `rec` already held, which clearBattleState has zeroed for
    // a scenario read.
    std::vector<std::string> missing;
    for (const auto& fd : fields) {
        const toml::node* n = tbl.get(fd.name);
        if (!n) {
            if (!fd.optional) missing.emplace_back(fd.name);
            continue;
        }
        // Each line is recorded under keyPrefix plus the field name, e.g. "Fwd.maxRange", which
        // are the keys ScenarioLines::lineOf and the checks look up.
        if (lineMap) (*lineMap)[keyPrefix + fd.name] = lineOfNode(*n);
        readValue(fd, *n, rec, prefix + " " + fd.name, rd);
    }
    // Second pass over the table's keys: keys in `extra` are read by the caller, such as name and
    // the group tables, so only keys that are neither fields nor extras are faults.
    for (auto&& [key, node] : tbl) {
        const std::string_view k = key.str();
        bool known = std::find(extra.begin(), extra.end(), k) != extra.end();
        for (const auto& fd : fields) known = known || k == fd.name;
        if (!known)
            rd.fault(static_cast<int>(key.source().begin.line),
                     prefix + ": unknown field " + std::string(k));
        (void)node;
    }
    return missing;
}

// One fault for all the fields missing from a table, on the table's line.
void reportMissing(const toml::table& tbl, const std::string& prefix,
                   const std::vector<std::string>& missing, Reader& rd) {
    // Example: turrets and calibre missing from a Fwd group give one fault, "ship 2 Fwd: missing
    // fields turrets, calibre", on the group table's line.
    if (missing.empty()) return;
    std::string list;
    for (const auto& m : missing) list += (list.empty() ? "" : ", ") + m;
    rd.fault(lineOfNode(tbl),
             prefix + (missing.size() == 1 ? ": missing field " : ": missing fields ") + list);
}

const toml::table* tableOrFault(const toml::node& n, const std::string& what, Reader& rd) {
    const auto* t = n.as_table();
    if (!t) rd.fault(lineOfNode(n), what + " must be a table");
    return t;
}

void readShip(const toml::table& tbl, int index, Ship& ship, ScenarioLines& lines, Reader& rd) {
    auto& lineMap = lines.ships[static_cast<size_t>(index)];
    // The "" entry is the ship table's line, the last fallback of lineOf.
    lineMap[""] = lineOfNode(tbl);
    std::string label = "ship " + std::to_string(index);
    if (const toml::node* n = tbl.get("name")) {
        lineMap["name"] = lineOfNode(*n);
        const auto* str = n->as_string();
        std::optional<std::string> bytes;
        // The name is checked in order: text type, characters above 0xFF, then length in bytes.
        // The label gains the name only when it is accepted, so every later note for this ship
        // shows it.
        if (!str) {
            rd.fault(lineOfNode(*n), label + " name: must be a text in quotes");
        } else if (!(bytes = bytesOf(str->get()))) {
            rd.fault(lineOfNode(*n), label + " name: holds a character the game cannot store");
        } else if (bytes->size() > SHIP_NAME_BYTES) {
            rd.fault(lineOfNode(*n), label + " name: \"" + *bytes + "\" is longer than 20 characters");
        } else {
            ship.name = *bytes;
            label += " (" + trimRight(ship.name) + ")";
        }
    }
    std::vector<std::string> missing = readTable(
        tbl, SHIP_FIELDS, ship, label, "", {"name", "Fwd", "Aft", "Stbd", "Port", kTorpedoTable},
        &lineMap, rd);
    // The name is read separately from SHIP_FIELDS but reported with them, placed first in the
    // list of missing fields.
    if (!tbl.get("name")) missing.insert(missing.begin(), "name");
    reportMissing(tbl, label, missing, rd);
    for (int k = 1; k <= GUN_GROUPS; ++k) {
        const toml::node* n = tbl.get(kGroupNames[k]);
        if (!n) continue;
        const std::string g = kGroupNames[k];
        lineMap[g] = lineOfNode(*n);
        // A group given as something other than a table is a fault; a group left out keeps its
        // cleared values.
        if (const auto* t = tableOrFault(*n, label + " " + g, rd))
            reportMissing(*t, label + " " + g,
                          readTable(*t, GUN_FIELDS, ship.guns[static_cast<size_t>(k)],
                                    label + " " + g, g + ".", {}, &lineMap, rd),
                          rd);
    }
    if (const toml::node* n = tbl.get(kTorpedoTable)) {
        const std::string g = kTorpedoTable;
        lineMap[g] = lineOfNode(*n);
        if (const auto* t = tableOrFault(*n, label + " " + g, rd))
            reportMissing(*t, label + " " + g,
                          readTable(*t, TORPEDO_FIELDS, ship.torpedoes, label + " " + g, g + ".",
                                    {}, &lineMap, rd),
                          rd);
    }
}

// Refuses a plain value or an array holding anything but tables. On success every element is a
// table, which the callers rely on when they dereference as_table.
const toml::array* arrayOfTables(const toml::node& n, const std::string& what, Reader& rd) {
    const auto* a = n.as_array();
    if (!a || !a->is_array_of_tables()) {
        rd.fault(lineOfNode(n), what + " must be written as [[" + what + "]] tables");
        return nullptr;
    }
    return a;
}

bool nestingFault(std::string_view t, Reader& rd) {
    int line = 0;
    std::string why;
    if (!tomlNestingFault(t, line, why)) return false;
    rd.fault(line, why);
    return true;
}

void sortNotes(std::vector<ScenarioNote>& notes) {
    std::stable_sort(notes.begin(), notes.end(),
                     [](const ScenarioNote& a, const ScenarioNote& b) { return a.line < b.line; });
}

// ---------------------------------------------------------------- checks

std::string shipLabel(const BattleState& s, int i) {
    return "ship " + std::to_string(i) + " (" + trimRight(s.ship(i).name) + ")";
}

// A training limit as a person writes it: "210", "30.5".
std::string degreesText(float v) {
    // Examples: 30.5 is stored as 305 and prints "30.5"; 210 prints as "210.0", and the trailing
    // ".0" is cut to give "210".
    std::string t = formatScaled(static_cast<int>(storedOf(v, Stored::Tenths)), 1);
    if (t.size() > 2 && t.compare(t.size() - 2, 2, ".0") == 0) t.resize(t.size() - 2);
    return t;
}

std::string arcText(const TurretGroup& g) {
    return degreesText(g.trainLeft) + ".." + degreesText(g.trainRight);
}

// A fault for each field of `rec` (of ship `ship`, in `group`, "" for the ship's own fields)
// whose value the game cannot use.
template <class R, size_t N>
void limitFaults(const Field<R> (&fields)[N], const R& rec, int ship, const std::string& who,
                 const std::string& group, const ScenarioLines* lines,
                 std::vector<ScenarioNote>& notes) {
    for (const auto& f : fields) {
        const char* why = limitFault(f.limit, f.get(rec));
        if (!why) continue;
        // The key matches the names readTable recorded, e.g. "Fwd.calibre", so lineOf finds the
        // field's line or falls back to its group's line.
        const std::string key = group.empty() ? f.name : group + "." + f.name;
        // For Limit::Finite the value is left out of the message and only the reason is given.
        notes.push_back({lines ? lines->lineOf(ship, key) : 0, false,
                         who + (group.empty() ? "" : " " + group) + ": " + f.name +
                             (f.limit == Limit::Finite ? "" : " " + valueText(f, rec)) + " " +
                             why});
    }
}

// Fields that no ship can hold below 0, and those whose size no ship comes near (a position
// beyond the earth's circumference, a shell of 100,000 lb, a torpedo of 1,000 knots). The game
// loads them all the same; the designer hears of each.
constexpr const char* kNeverNegativeShip[] = {"length",   "beam",  "beltArmor",   "deckArmor",
                                              "maxSpeed", "speed", "orderedSpeed"};
constexpr const char* kNeverNegativeGun[] = {
    "turrets",  "gunsPerTurret", "rateOfFire", "ammunition",  "calibre",     "maxRange",
    "sideArmor", "topArmor",     "magazines",  "shellWeight", "barrelLength"};
struct Bound {
    const char* name;
    double most;
};
constexpr Bound kShipBounds[] = {{"x", 21600}, {"y", 21600}};
constexpr Bound kGunBounds[] = {{"shellWeight", 100000}};
constexpr Bound kTorpedoBounds[] = {{"lowSpeed", 1000}, {"highSpeed", 1000}, {"mediumSpeed", 1000}};

// A warning for each field of `rec` (of ship `ship`, `group` "" for its own fields) below 0
// where it may not be (every field when `allNonNegative`), or beyond its bound.
template <class R, size_t N, size_t M, size_t B>
void impossibleValues(const Field<R> (&fields)[N], const R& rec, const char* const (&nonNegative)[M],
                      bool allNonNegative, const Bound (&bounds)[B], int ship,
                      const std::string& who, const std::string& group, const ScenarioLines* lines,
                      std::vector<ScenarioNote>& notes) {
    for (const auto& f : fields) {
        const float v = f.get(rec);
        if (!std::isfinite(v)) continue;  // refused elsewhere
        const std::string key = group.empty() ? f.name : group + "." + f.name;
        const std::string what = who + (group.empty() ? "" : " " + group) + ": " + f.name + " " +
                                 (f.stored == Stored::Single ? formatSingle(v) : valueText(f, rec));
        const int line = lines ? lines->lineOf(ship, key) : 0;
        // Torpedoes pass allNonNegative, so every torpedo field must be 0 or more, and the list
        // passed with them adds nothing further.
        bool negative = allNonNegative;
        for (const char* n : nonNegative) negative = negative || std::string_view(n) == f.name;
        // A negative value gets only this warning, and its bound is not tested as well.
        if (negative && v < 0) {
            notes.push_back({line, true, what + " is below 0, which no ship can have"});
            continue;
        }
        // Bounds compare the absolute value, so x = -30000 is flagged by the 21600 bound even
        // though x may be negative.
        for (const Bound& b : bounds)
            if (std::string_view(b.name) == f.name && std::fabs(v) > b.most)
                notes.push_back({line, true, what + " is beyond what any ship can have (at most " +
                                                 std::to_string(static_cast<long>(b.most)) + ")"});
    }
}

}  // namespace

// ---------------------------------------------------------------- public

std::string formatSingle(float v) {
    // Shortest float text, with ".0" added when the text has no point, exponent or 'n' (as in nan
    // and inf). So 5 becomes "5.0" and stays a float in TOML, while "1e+20" and "inf" are left as
    // they are.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    std::string out(buf, r.ptr);
    if (out.find_first_of(".en") == std::string::npos) out += ".0";
    return out;
}

// Examples: stored -5 with 1 decimal gives a = 5 and "-0.5"; stored 7 with 2 decimals gives frac
// "7", padded to "07", so the result is "0.07".
std::string formatScaled(int stored, int decimals) {
    if (decimals <= 0) return std::to_string(stored);
    if (decimals == 0) return std::to_string(stored);
    const int scale = decimals == 2 ? 100 : 10;
    const long a = std::labs(static_cast<long>(stored));
    std::string frac = std::to_string(a % scale);
    while (static_cast<int>(frac.size()) < decimals) frac.insert(frac.begin(), '0');
    return (stored < 0 ? "-" : "") + std::to_string(a / scale) + "." + frac;
}

// Looks first for the exact key, then for its group ("Fwd.calibre" falls back to "Fwd"), then for
// the ship table's line. Returns 0 when the ship number is outside the map or nothing is recorded.
int ScenarioLines::lineOf(int ship, const std::string& key) const {
    if (ship < 1 || static_cast<size_t>(ship) >= ships.size()) return 0;
    const auto& m = ships[static_cast<size_t>(ship)];
    if (auto it = m.find(key); it != m.end()) return it->second;
    if (const size_t dot = key.find('.'); dot != std::string::npos)
        if (auto it = m.find(key.substr(0, dot)); it != m.end()) return it->second;
    if (auto it = m.find(""); it != m.end()) return it->second;
    return 0;
}

// Writes the layout that scenarioFromText reads. Gun groups and torpedo batteries that are all
// zero, and spreads not in use, are left out, and reading the text back leaves them cleared. No
// more than MAX_SHIPS ships are written.
std::string scenarioToText(const BattleState& s, const std::string& title) {
    std::string out;
    out += "# Korvalis scenario " + title + "\n";
    out += "# Units: feet (length, beam), inches (armour, calibre, diameter), knots, nautical miles,\n"
           "# degrees (arcs are relative bearings clockwise from the bow), minutes, pounds.\n";
    // Land is written only when it is non-empty, without its padding; reading pads it back to 8
    // characters.
    if (!s.landFileName.empty()) out += "land = " + quoted(trimRight(s.landFileName)) + "\n";
    for (int i = 1; i <= std::min(s.count(), MAX_SHIPS); ++i) {
        const Ship& sh = s.ship(i);
        // The name is quoted untrimmed, so its padding bytes survive the round trip.
        out += "\n[[ship]]\nname = " + quoted(sh.name) + "\n";
        writeFields(out, SHIP_FIELDS, sh);
        for (int k = 1; k <= GUN_GROUPS; ++k) {
            const TurretGroup& g = sh.guns[static_cast<size_t>(k)];
            if (allZero(GUN_FIELDS, g)) continue;
            // A [ship.Fwd] header after [[ship]] belongs to the last ship of the array, which is
            // the one just written.
            out += std::string("\n[ship.") + kGroupNames[k] + "]\n";
            writeFields(out, GUN_FIELDS, g);
        }
        if (!allZero(TORPEDO_FIELDS, sh.torpedoes)) {
            out += std::string("\n[ship.") + kTorpedoTable + "]\n";
            writeFields(out, TORPEDO_FIELDS, sh.torpedoes);
        }
    }
    for (int j = 1; j <= MAX_SPREADS; ++j) {
        const TorpedoSpread& sp = s.spreads[static_cast<size_t>(j)];
        if (!sp.inUse()) continue;
        out += "\n[[spread]]\n";
        writeFields(out, SPREAD_FIELDS, sp);
    }
    return out;
}

bool scenarioFromText(std::string_view text, BattleState& out, std::vector<ScenarioNote>& notes,
                      ScenarioLines* linesOut) {
    // Cleared first, so optional fields left out and spreads never listed read as zero.
    clearBattleState(out);
    Reader rd{notes};
    ScenarioLines lines;
    // Both vectors are sized to the maximum plus one, leaving entry 0 unused, so ship and spread
    // numbers index them directly.
    lines.ships.resize(MAX_SHIPS + 1);
    lines.spreads.resize(MAX_SPREADS + 1);
    if (nestingFault(text, rd)) return false;
    toml::table doc;
    try {
        doc = toml::parse(text, std::string_view("scenario"));
    } catch (const toml::parse_error& e) {
        // The parser's reason may quote the text itself, control characters included.
        rd.fault(static_cast<int>(e.source().begin.line), printableText(e.description()));
        // A parse failure returns at once; the sort puts this note among any nesting-free notes
        // already in the list by line.
        sortNotes(notes);
        return false;
    }

    // Unknown top-level keys are faults, but reading goes on so that the rest is reported as well.
    for (auto&& [key, node] : doc) {
        const std::string_view k = key.str();
        if (k != "land" && k != "ship" && k != "spread")
            rd.fault(static_cast<int>(key.source().begin.line),
                     "unknown field " + std::string(k) + " (a scenario holds land, [[ship]] and [[spread]])");
        (void)node;
    }

    if (const toml::node* n = doc.get("land")) {
        const auto* str = n->as_string();
        std::optional<std::string> bytes;
        if (!str) {
            rd.fault(lineOfNode(*n), "land: must be a text in quotes");
        } else if (!(bytes = bytesOf(str->get()))) {
            rd.fault(lineOfNode(*n), "land: holds a character the game cannot store");
        } else if (bytes->size() > kLandNameLength) {
            rd.fault(lineOfNode(*n), "land: \"" + *bytes + "\" is longer than 8 characters");
        } else {
            // Padded with spaces to 8 characters, e.g. "SAVO" becomes "SAVO    ".
            out.landFileName = *bytes + std::string(kLandNameLength - bytes->size(), ' ');
        }
        lines.land = lineOfNode(*n);
    }

    int shipCount = 0;
    if (const toml::node* n = doc.get("ship")) {
        if (const auto* arr = arrayOfTables(*n, "ship", rd)) {
            for (const toml::node& e : *arr) {
                // The 51st ship is a fault and ends the loop, so ships after it are not read.
                if (shipCount == MAX_SHIPS) {
                    rd.fault(lineOfNode(e), "more than 50 ships (the game holds at most 50)");
                    break;
                }
                ++shipCount;
                readShip(*e.as_table(), shipCount, out.ship(shipCount), lines, rd);
            }
        }
    }
    // This fault is added only when nothing else has failed, since a faulty ship entry already
    // explains the count.
    if (shipCount == 0 && !rd.failed) rd.fault(0, "no ships: a scenario needs at least one [[ship]]");
    out.shipCount = static_cast<float>(shipCount);

    if (const toml::node* n = doc.get("spread")) {
        if (const auto* arr = arrayOfTables(*n, "spread", rd)) {
            int j = 0;
            for (const toml::node& e : *arr) {
                if (j == MAX_SPREADS) {
                    rd.fault(lineOfNode(e), "more than 100 spreads (the game holds at most 100)");
                    break;
                }
                ++j;
                // Spreads get only one line each, their table's line, and no per-field map
                // (readTable is passed nullptr).
                lines.spreads[static_cast<size_t>(j)] = lineOfNode(e);
                const std::string who = "spread " + std::to_string(j);
                reportMissing(*e.as_table(), who,
                              readTable(*e.as_table(), SPREAD_FIELDS,
                                        out.spreads[static_cast<size_t>(j)], who, "", {},
                                        nullptr, rd),
                              rd);
            }
        }
    }

    // checkScenario runs only on a clean read, so it never judges values that were only partly
    // read.
    if (!rd.failed) checkScenario(out, notes, &lines);
    // Success means no faults; warnings alone do not fail the read.
    const bool ok = std::none_of(notes.begin(), notes.end(),
                                 [](const ScenarioNote& x) { return !x.warning; });
    sortNotes(notes);
    if (linesOut) *linesOut = std::move(lines);
    return ok;
}

void checkScenario(const BattleState& s, std::vector<ScenarioNote>& notes,
                   const ScenarioLines* lines) {
    auto at = [&](int ship, const std::string& key) { return lines ? lines->lineOf(ship, key) : 0; };
    auto fault = [&](int line, std::string t) { notes.push_back({line, false, std::move(t)}); };
    auto warn = [&](int line, std::string t) { notes.push_back({line, true, std::move(t)}); };

    const int n = s.count();
    // The count must be a whole number from 1 to MAX_SHIPS, and NaN fails the first test.
    // Otherwise nothing else is checked, since every loop below runs over the ships.
    if (!(s.shipCount >= 1 && s.shipCount <= MAX_SHIPS) || s.shipCount != std::floor(s.shipCount)) {
        fault(0, "the ship count must be a whole number from 1 to 50");
        return;
    }

    const std::string land = trimRight(s.landFileName);
    // Path separators, a dot, a colon, wildcards or non-printable bytes in the land name draw only
    // a warning.
    if (land.find_first_of("/\\.:*?") != std::string::npos ||
        std::any_of(land.begin(), land.end(), [](char c) {
            return static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F;
        }))
        warn(lines ? lines->land : 0, "land file name \"" + land + "\" is not a plain name: the battle would have no land");

    int perSide[2] = {0, 0};
    for (int i = 1; i <= n; ++i) {
        const Ship& sh = s.ship(i);
        const std::string who = shipLabel(s, i);
        // Sides other than exactly 0 or 1 are not counted, and the per-side warnings below are
        // then skipped.
        if (sh.side == 0.0f || sh.side == 1.0f) ++perSide[sh.side == 0.0f ? 0 : 1];
        // Values the game uses in arithmetic or as table indexes.
        limitFaults(SHIP_FIELDS, sh, i, who, "", lines, notes);
        for (int k = 1; k <= GUN_GROUPS; ++k)
            limitFaults(GUN_FIELDS, sh.guns[static_cast<size_t>(k)], i, who, kGroupNames[k], lines,
                        notes);
        limitFaults(TORPEDO_FIELDS, sh.torpedoes, i, who, kTorpedoTable, lines, notes);
        impossibleValues(SHIP_FIELDS, sh, kNeverNegativeShip, false, kShipBounds, i, who, "",
                         lines, notes);
        for (int k = 1; k <= GUN_GROUPS; ++k)
            impossibleValues(GUN_FIELDS, sh.guns[static_cast<size_t>(k)], kNeverNegativeGun, false,
                             kGunBounds, i, who, kGroupNames[k], lines, notes);
        impossibleValues(TORPEDO_FIELDS, sh.torpedoes, kNeverNegativeGun, true, kTorpedoBounds, i,
                         who, kTorpedoTable, lines, notes);

        if (trimRight(sh.name).empty())
            warn(at(i, "name"), who + ": has no name, so no order can name it");
        else if (std::any_of(sh.name.begin(), sh.name.end(), [](char c) {
                     return static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F;
                 }))
            warn(at(i, "name"), who + ": name holds characters other than printable ASCII");
        // Compares each ship only with earlier ones, case-blind and trimmed, so the warning lands
        // on the later ship and names the first.
        for (int j = 1; j < i; ++j) {
            const Ship& other = s.ship(j);
            if (other.side == sh.side && !trimRight(sh.name).empty() &&
                equalNoCase(trimRight(other.name), trimRight(sh.name))) {
                warn(at(i, "name"), who + ": has the same name as ship " + std::to_string(j) +
                                        " of its side; orders by name reach ship " +
                                        std::to_string(j) + " first");
                break;
            }
        }

        bool armed = false;
        for (int k = 1; k <= GUN_GROUPS; ++k) {
            const TurretGroup& g = sh.guns[static_cast<size_t>(k)];
            const std::string gn = kGroupNames[k];
            // Groups without turrets are skipped entirely, so they neither arm the ship nor draw
            // warnings.
            if (g.turrets <= 0) continue;
            if (g.gunsPerTurret > 0) armed = true;
            else warn(at(i, gn + ".gunsPerTurret"), who + " " + gn + ": turrets without guns (gunsPerTurret 0)");
            if (g.maxRange <= 0)
                warn(at(i, gn + ".maxRange"), who + " " + gn + ": guns with no range (maxRange 0)");
            const float l = g.trainLeft, r = g.trainRight;
            // Example: a forward arc of 210..150 is normal, with trainLeft above trainRight;
            // 30..330 has trainLeft below trainRight and draws the "covers every bearing" warning.
            if (k == 1) {
                // The forward arc runs from trainLeft clockwise through the bow to trainRight.
                if (r < 0 && l >= 360)
                    warn(at(i, gn + ".trainLeft"), who + " " + gn + ": training arc " + arcText(g) + " is empty");
                else if (l < r)
                    warn(at(i, gn + ".trainLeft"),
                         who + " " + gn + ": training arc " + arcText(g) +
                             " covers every bearing; a forward arc runs from trainLeft through the bow to trainRight (e.g. 210..150)");
            } else {
                // The other arcs run clockwise from trainLeft to trainRight without passing the bow.
                if (l > r || r < 0 || l >= 360)
                    warn(at(i, gn + ".trainLeft"),
                         who + " " + gn + ": training arc " + arcText(g) +
                             " is empty; only the forward arc passes through the bow (e.g. Aft 30..330, Stbd 30..150, Port 210..330)");
                else if (l == r)
                    warn(at(i, gn + ".trainLeft"), who + " " + gn + ": training arc " + arcText(g) + " is a single bearing");
            }
        }
        const TorpedoBattery& t = sh.torpedoes;
        if (t.mounts > 0) {
            if (t.tubesPerMount > 0) armed = true;
            else warn(at(i, "torpedoes.tubesPerMount"), who + " torpedoes: mounts without tubes (tubesPerMount 0)");
            if (t.warhead <= 0)
                warn(at(i, "torpedoes.warhead"), who + " torpedoes: no warhead (warhead 0)");
            // Example: 2 mounts of 3 tubes with 7 loaded draws this warning.
            if (t.loaded > static_cast<float>(t.mounts * t.tubesPerMount))
                warn(at(i, "torpedoes.loaded"), who + " torpedoes: more loaded than there are tubes");
        }
        if (!armed) warn(at(i, ""), who + ": has no guns and no torpedoes");

        if (sh.shipsInGroup < 1)
            warn(at(i, "shipsInGroup"), who + ": shipsInGroup below 1 (an entry stands for at least one ship)");
        if (sh.damageFactor <= 0)
            warn(at(i, "damageFactor"), who + ": damageFactor " + formatSingle(sh.damageFactor) +
                                            ": hits do it no damage and land does not hide it");
        if (sh.flotation <= 0) warn(at(i, "flotation"), who + ": flotation 0: the ship starts sunk");
        if (sh.damage >= 100) warn(at(i, "damage"), who + ": damage 100 or more: the ship starts out of action");
    }
    // The per-side warnings are given only when every ship has side 0 or 1.
    if (perSide[0] + perSide[1] == n) {
        if (perSide[0] == 0) warn(0, "no ship on side 1 (side 0): the battle is over before it starts");
        if (perSide[1] == 0) warn(0, "no ship on side 2 (side 1): the battle is over before it starts");
    }

    for (int j = 1; j <= MAX_SPREADS; ++j) {
        const TorpedoSpread& sp = s.spreads[static_cast<size_t>(j)];
        const int line = lines && static_cast<size_t>(j) < lines->spreads.size()
                             ? lines->spreads[static_cast<size_t>(j)] : 0;
        const std::string who = "spread " + std::to_string(j);
        // A spread not in use is not checked further; any non-zero values it still holds draw a
        // warning, since the compiled file drops them.
        if (!sp.inUse()) {
            if (!allZero(SPREAD_FIELDS, sp))
                warn(line, who + ": not in use (countAndDiameter 1 or less); it is left out of the compiled file");
            continue;
        }
        // The target must be a whole ship number within the count; NaN fails the range test.
        if (!(sp.target >= 1 && sp.target <= static_cast<float>(n)) || sp.target != std::floor(sp.target))
            fault(line, who + ": target must be a ship number from 1 to " + std::to_string(n));
        for (const auto& fd : SPREAD_FIELDS)
            if (const char* why = limitFault(fd.limit, fd.get(sp)))
                fault(line, who + ": " + fd.name + " " + why);
    }
}

void checkShipsAgainstLand(const BattleState& s, const BattleState& land,
                           std::vector<ScenarioNote>& notes, const ScenarioLines* lines) {
    if (land.coastPointCount < 2) return;  // fewer than 2 entries: no land and no shoals
    for (int i = 1; i <= s.count(); ++i) {
        const Ship& sh = s.ship(i);
        if (sh.flotation <= 0 || sh.flotation >= 500) continue;  // sunk or already aground
        for (int k = 1; k <= std::min<int>(land.shoalCount, MAX_SHOALS); ++k) {
            const auto kk = static_cast<size_t>(k);
            const float dx = sh.x - land.shoalX[kk], dy = sh.y - land.shoalY[kk];
            // A ship is on a shoal when its squared distance from the centre is below the squared
            // radius. Only the first such shoal is reported, because of the break.
            if (dx * dx + dy * dy < land.shoalRadiusSquared[kk]) {
                notes.push_back({lines ? lines->lineOf(i, "x") : 0, true,
                                 shipLabel(s, i) + ": starts on shoal " + std::to_string(k) +
                                     " of the land file and runs aground in the first minute"});
                break;
            }
        }
    }
    // Sorted again because these notes are appended after notes that were already in line order.
    sortNotes(notes);
}

void checkLand(const BattleState& land, std::vector<ScenarioNote>& notes) {
    // The land checks only warn; neither adds a fault.
    if (land.coastPointCount < 2)
        notes.push_back({0, true, "fewer than 2 coastline entries: the battle has no land and no shoals"});
    for (int k = 1; k <= std::min<int>(land.shoalCount, MAX_SHOALS); ++k)
        if (!(land.shoalRadiusSquared[static_cast<size_t>(k)] > 0))
            notes.push_back({0, true, "shoal " + std::to_string(k) + " has a radius square of 0 or less"});
}

std::string formatNote(const std::string& label, const ScenarioNote& note) {
    std::string out = label;
    if (note.line > 0) out += ":" + std::to_string(note.line);
    out += note.warning ? ": warning: " : ": ";
    out += note.text;
    return out;
}

bool compileScenarioText(std::string_view text, std::vector<uint8_t>& bytes,
                         std::vector<ScenarioNote>& notes, ScenarioLines* linesOut) {
    // Cleared first, so any failure leaves `bytes` empty.
    bytes.clear();
    BattleState st;
    ScenarioLines lines;
    if (!scenarioFromText(text, st, notes, &lines)) {
        if (linesOut) *linesOut = std::move(lines);
        return false;
    }
    std::vector<std::string> clamped;
    bytes = encodeScenario(st, &clamped);
    // Clamped values become faults with no line, so any clamp makes the compile fail.
    for (auto& c : clamped) notes.push_back({0, false, c});

    // The file must read back to what the text says.
    BattleState back;
    std::string error;
    if (!decodeScenario(bytes, "compiled file", back, error)) {
        notes.push_back({0, false, "the compiled file does not read back: " + error});
    } else {
        // The encoder writes "NONE    " for an empty land name, so the expected state gets it too
        // before the two texts are compared.
        BattleState want = st;
        if (want.landFileName.empty()) want.landFileName = "NONE    ";
        const std::string a = scenarioToText(want, ""), b = scenarioToText(back, "");
        if (a != b) {
            // p is the first differing character, and the note quotes the whole line of `a` that
            // holds it.
            size_t p = 0;
            while (p < a.size() && p < b.size() && a[p] == b[p]) ++p;
            // Searching back from p-1 finds the newline before p's line. When p is at a line
            // start, that is the newline just before p, so the quote begins at p. When nothing is
            // found, the quote begins at 0.
            const size_t start = a.rfind('\n', p == 0 ? 0 : p - 1);
            const size_t end = a.find('\n', p);
            notes.push_back({0, false, "the compiled file reads back differently at: " +
                                           a.substr(start == std::string::npos ? 0 : start + 1,
                                                    end == std::string::npos ? std::string::npos : end - start - 1)});
        }
    }
    sortNotes(notes);
    if (linesOut) *linesOut = std::move(lines);
    const bool ok = std::none_of(notes.begin(), notes.end(),
                                 [](const ScenarioNote& x) { return !x.warning; });
    // The bytes are discarded on any fault, so the caller gets a file only when no faults were
    // noted.
    if (!ok) bytes.clear();
    return ok;
}

}  // namespace kv
