// The settings text of a scenario (NAME.KVS): read with the TOML parser, every value checked,
// and the ships it names found in the scenario.
#include "core/scenario_settings.h"

#include <cmath>
#include <optional>

#include <toml++/toml.h>

#include "core/files.h"
#include "core/toml_nesting.h"
#include "core/text.h"

namespace kv {

namespace {

// Upper bound for minutes, surprise.minimum, surprise.maximum and arrival.minute; larger values
// are refused, not clamped.
constexpr int kMaxMinutes = 100000;

struct Fault {
    int line = 0;
    std::string text;
};

// toml++ source lines start at 1, so 0 never comes from a node and is free to mean "no line".
int lineOf(const toml::node& n) { return static_cast<int>(n.source().begin.line); }

std::string textValue(const toml::node& n, const std::string& key) {
    const auto* s = n.as_string();
    if (!s) throw Fault{lineOf(n), key + " must be a text in quotes"};
    return s->get();
}

// Only a TOML integer passes, so 2.0 written as a float is refused even though it is whole. Both
// bounds are inclusive: with 1 and 100000, both 1 and 100000 are accepted.
int wholeValue(const toml::node& n, const std::string& key, int lo, int hi) {
    const auto* i = n.as_integer();
    if (!i || i->get() < lo || i->get() > hi)
        throw Fault{lineOf(n), key + " must be a whole number from " + std::to_string(lo) +
                                   " to " + std::to_string(hi)};
    return static_cast<int>(i->get());
}

// An integer is widened to double before the test, so visibility = 5 and visibility = 5.0 give the
// same result. NaN and infinities fail isfinite. The message prints the bounds truncated to int.
float realValue(const toml::node& n, const std::string& key, double lo, double hi) {
    std::optional<double> v;
    if (const auto* i = n.as_integer()) v = static_cast<double>(i->get());
    if (const auto* f = n.as_floating_point()) v = f->get();
    if (!v || !std::isfinite(*v) || *v < lo || *v > hi)
        throw Fault{lineOf(n), key + " must be a number from " + std::to_string(static_cast<int>(lo)) +
                                   " to " + std::to_string(static_cast<int>(hi))};
    return static_cast<float>(*v);
}

// Throws on the first key not in `keys`, using that key's own line; `where` is appended so the
// message lists what the table may hold.
void onlyKeys(const toml::table& t, std::initializer_list<std::string_view> keys,
              const std::string& where) {
    for (auto&& [key, node] : t) {
        bool known = false;
        for (std::string_view k : keys) known = known || key.str() == k;
        if (!known)
            throw Fault{static_cast<int>(key.source().begin.line),
                        "unknown field " + std::string(key.str()) + where};
        (void)node;
    }
}

// A missing key has no node and so no line of its own, so the caller passes the line of the
// enclosing table.
const toml::node& required(const toml::table& t, std::string_view key, const std::string& where,
                           int line) {
    const toml::node* n = t.get(key);
    if (!n) throw Fault{line, where + " lacks " + std::string(key)};
    return *n;
}

// Fills `out` one field at a time; a Fault thrown partway leaves it half filled, which is why
// parseScenarioSettings passes a scratch object.
void readSettings(std::string_view text, ScenarioSettings& out) {
    int deepLine = 0;
    std::string deep;
    // The nesting test runs on the raw text before toml::parse, so deeply nested input is refused
    // with its line before the parser sees it.
    if (tomlNestingFault(text, deepLine, deep)) throw Fault{deepLine, deep};
    toml::table doc;
    try {
        doc = toml::parse(text, std::string_view("settings"));
    } catch (const toml::parse_error& e) {
        // The parser's reason may quote the text itself, control characters included.
        throw Fault{static_cast<int>(e.source().begin.line), printableText(e.description())};
    }
    onlyKeys(doc, {"title", "description", "visibility", "minutes", "surprise", "arrival"},
             " (the settings hold title, description, visibility, minutes, [surprise] and "
             "[[arrival]])");
    // Each top-level field is optional; an absent one keeps its default from ScenarioSettings
    // (visibility -1, minutes 0).
    if (const toml::node* n = doc.get("title")) out.title = textValue(*n, "title");
    if (const toml::node* n = doc.get("description")) out.description = textValue(*n, "description");
    if (const toml::node* n = doc.get("visibility")) out.visibility = realValue(*n, "visibility", 0, 999);
    if (const toml::node* n = doc.get("minutes")) out.minutes = wholeValue(*n, "minutes", 1, kMaxMinutes);

    if (const toml::node* n = doc.get("surprise")) {
        const auto* t = n->as_table();
        if (!t) throw Fault{lineOf(*n), "surprise must be a table ([surprise])"};
        const int line = lineOf(*n);
        onlyKeys(*t, {"side", "minimum", "maximum"}, " ([surprise] holds side, minimum, maximum)");
        // The text counts sides as 1 and 2, but the stored value is 0 or 1, so side = 2 becomes
        // surprisedSide 1.
        out.surprisedSide = wholeValue(required(*t, "side", "[surprise]", line), "surprise.side", 1, 2) - 1;
        out.surpriseMinimum =
            wholeValue(required(*t, "minimum", "[surprise]", line), "surprise.minimum", 0, kMaxMinutes);
        out.surpriseMaximum =
            wholeValue(required(*t, "maximum", "[surprise]", line), "surprise.maximum", 0, kMaxMinutes);
        // Equal minimum and maximum are allowed and give a fixed length; only a maximum below the
        // minimum is refused, e.g. minimum 8 with maximum 4.
        if (out.surpriseMaximum < out.surpriseMinimum)
            throw Fault{line, "surprise.maximum is below surprise.minimum"};
    }

    if (const toml::node* n = doc.get("arrival")) {
        const auto* arr = n->as_array();
        // is_array_of_tables also refuses an array whose elements are not all tables, so as_table
        // on each element below is never null.
        if (!arr || !arr->is_array_of_tables())
            throw Fault{lineOf(*n), "arrival must be a list of tables ([[arrival]])"};
        for (const toml::node& e : *arr) {
            const toml::table& t = *e.as_table();
            const int line = lineOf(e);
            onlyKeys(t, {"ship", "minute"}, " ([[arrival]] holds ship and minute)");
            ShipArrival a;
            const toml::node& ship = required(t, "ship", "[[arrival]]", line);
            // Trailing spaces are removed so the name compares with the space-padded names in the
            // scenario; a name of only spaces becomes empty and is refused.
            a.ship = trimRight(textValue(ship, "arrival.ship"));
            if (a.ship.empty()) throw Fault{lineOf(ship), "arrival.ship is empty"};
            // The lower bound is 2: a ship there from minute 1 simply has no arrival entry.
            a.minute = wholeValue(required(t, "minute", "[[arrival]]", line), "arrival.minute", 2,
                                  kMaxMinutes);
            out.arrivals.push_back(a);
        }
    }
}

}  // namespace

bool parseScenarioSettings(std::string_view text, const std::string& label, ScenarioSettings& out,
                           std::string& error) {
    // Because parsing goes into a fresh object, `out` changes only on success.
    ScenarioSettings fresh;
    try {
        readSettings(text, fresh);
    } catch (const Fault& f) {
        error = label + (f.line > 0 ? ":" + std::to_string(f.line) : std::string()) + ": " + f.text;
        return false;
    }
    out = std::move(fresh);
    return true;
}

bool matchSettingsToScenario(ScenarioSettings& settings, const BattleState& s,
                             const std::string& label, std::string& error) {
    // Indexed by side index 0 or 1, and set below for ships that have no arrival and are afloat.
    bool presentAtStart[2] = {false, false};
    for (ShipArrival& a : settings.arrivals) {
        // 0 means no ship matched; it is tested just after the search.
        a.index = 0;
        for (int k = 1; k <= s.count(); ++k) {
            // Scenario names are padded with spaces or NUL bytes, and both are trimmed before the
            // case-blind compare. The search stops at the first match, so when two ships share a
            // name, the lower number wins.
            if (equalNoCase(trimRight(s.ship(k).name, std::string_view(" \0", 2)), a.ship)) {
                a.index = k;
                break;
            }
        }
        if (a.index == 0) {
            error = label + ": arrival of \"" + a.ship + "\", a ship the scenario does not have";
            return false;
        }
        // Each arrival that has already been matched carries its index, so a ship named twice is
        // caught when the second of the two is matched, even if the two names differ in case.
        for (const ShipArrival& b : settings.arrivals) {
            if (&b != &a && b.index == a.index) {
                error = label + ": two arrivals of \"" + s.ship(a.index).name + "\"";
                return false;
            }
        }
    }
    for (int k = 1; k <= s.count(); ++k) {
        bool later = false;
        for (const ShipArrival& a : settings.arrivals) later = later || a.index == k;
        // A ship with flotation 0 does not count as present, so a side whose only starting ships
        // are sunk is refused as well.
        if (!later && s.ship(k).flotation != 0) presentAtStart[s.ship(k).sideIndex()] = true;
    }
    for (int side = 0; side <= 1; ++side) {
        // With no arrivals the test is skipped, so the check applies only when some ship joins
        // later.
        if (!settings.arrivals.empty() && !presentAtStart[side]) {
            error = label + ": every ship of side " + std::to_string(side + 1) +
                    " arrives later; one must be there from the start";
            return false;
        }
    }
    return true;
}

bool loadScenarioSettings(const std::string& dir, const std::string& name, const BattleState& s,
                          ScenarioSettings& out, bool& found, std::string& error) {
    found = false;
    // The label is the upper-cased name plus ".KVS". It is both the name searched for, without
    // regard to case, and the prefix of every error line.
    const std::string label = upperCase(name) + "." + SETTINGS_EXTENSION;
    const std::optional<std::string> file = findFileNoCase(dir, label);
    // A missing settings file is not an error: the result is true, `found` stays false and `out`
    // is untouched.
    if (!file) return true;
    found = true;
    std::vector<unsigned char> bytes;
    std::string why;
    // For the current folder the bare file name is used, with no "./" prefix.
    const std::string path = dir == "." ? *file : dir + "/" + *file;
    if (!readWholeFile(path, MAX_SETTINGS_BYTES, bytes, why)) {
        error = label + ": " + why;
        return false;
    }
    ScenarioSettings settings;
    if (!parseScenarioSettings(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                               label, settings, error))
        return false;
    if (!matchSettingsToScenario(settings, s, label, error)) return false;
    // `out` is assigned only after both parsing and matching succeed.
    out = std::move(settings);
    return true;
}

}  // namespace kv
