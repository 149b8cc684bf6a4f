// Listening to a battle for its report: each event the rules tell becomes a line of the log, a
// line of the chart or a count of the tallies.
#include "report/battle_record.h"

#include <cmath>

#include "core/text.h"
#include "flow/final_report.h"
#include "report/action_log.h"

namespace kv {

namespace {

// A number as the log prints it: whole numbers without a point, others with one decimal.
std::string num(float v) {
    char buf[32];
    // Values within 0.05 of a whole number print without a point: 8.02 gives "8", 8.96 gives "9",
    // 4.7 gives "4.7".
    if (std::fabs(v - std::nearbyint(v)) < 0.05f)
        std::snprintf(buf, sizeof buf, "%.0f", static_cast<double>(v));
    else
        std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(v));
    return buf;
}

// "a" or "an" before a number as it is read: an 8, an 11, an 18, an 80.
const char* article(const std::string& number) {
    // The test is on the number's text: "8", "80" and "8.5" take "an", as do "11", "18", "11.5"
    // and "18.5"; "1", "110" and "180" take "a".
    if (number.starts_with("8") || number == "11" || number == "18" || number.starts_with("11.") ||
        number.starts_with("18."))
        return "an ";
    return "a ";
}

const char* groupName(int group) {
    static const char* names[] = {"", "forward", "aft", "starboard", "port"};
    // Group numbers outside 1 to 4 give an empty name.
    return group >= 1 && group <= 4 ? names[group] : "";
}

// The minute is the battle clock truncated to a whole number, so 4.7 is minute 4.
int minuteOf(const BattleState& s) { return static_cast<int>(s.battleTime); }

}  // namespace

BattleRecord* BattleRecorder::current() {
    // A record is current only between begin and the battle's end; null makes every event handler
    // drop the event.
    return started_ && !battles_.empty() ? &battles_.back() : nullptr;
}

BattleRecord* BattleRecorder::current(const BattleState& s) {
    // The first event of a battle may come before its first minute (the sightings that open it).
    if (!started_ && attached_ && s.count() > 0) begin(s);
    return current();
}

std::string BattleRecorder::name(int ship) const {
    const BattleRecord& b = battles_.back();
    // Ship numbers are 1-based; a number outside the record reads "?", any other gives the escaped
    // name in bold. It reads battles_.back(), so a record must already exist.
    if (ship < 1 || ship > static_cast<int>(b.ships.size())) return "?";
    return "**" + markdownText(b.ships[static_cast<size_t>(ship - 1)].name) + "**";
}

std::string sideLabel(const BattleRecord& b, int side) {
    // side & 1 keeps the index at 0 or 1 for any int passed.
    std::string name = b.sideName[static_cast<size_t>(side & 1)];
    if (b.computerOpponent)
        name += side == b.computerSide ? " (the computer)" : " (the player)";
    return name;
}

std::string outcomeText(const BattleRecord& b) {
    // A negative winner means none; then a drawn battle reads "drawn" and an undecided one gives
    // an empty text.
    if (b.winner >= 0) return "won by " + sideLabel(b, b.winner);
    return b.drawn ? "drawn" : "";
}

void BattleRecorder::attach(Game& g) {
    // The recorder becomes the game's event listener; the flags are reset for the new battle, and
    // the first Setup gives battle number 1 if the counter starts at 0.
    g.events = this;
    started_ = false;
    switched_ = false;
    attached_ = true;
    ++battleNumber_;
}

void BattleRecorder::cyclePoint(Game& g, CyclePoint p) {
    // Setup attaches the recorder for a new battle; every other cycle point goes to reached.
    if (p == CyclePoint::Setup) {
        attach(g);
        return;
    }
    reached(g, p);
}

void BattleRecorder::begin(const BattleState& s) {
    BattleRecord b;
    b.battle = battleNumber_;
    b.scenario = s.scenarioName;
    // The state's side names are indexed 1 and 2, the record's 0 and 1; empty names fall back to
    // "Side 1" and "Side 2".
    b.sideName = {s.sideName[1], s.sideName[2]};
    if (b.sideName[0].empty()) b.sideName[0] = "Side 1";
    if (b.sideName[1].empty()) b.sideName[1] = "Side 2";
    b.visibility = s.visibility;
    b.computerOpponent = s.computerOpponent != 0;
    // The computer commands the ships of side 2 in play; the scenario's sides are told.
    const int flip = switched_ ? 1 : 0;
    // Without a switch the computer commands record side 1; a switch made before the battle began
    // flips it to 0, and each ship's side index is flipped the same way below.
    if (b.computerOpponent) b.computerSide = 1 ^ flip;
    // The ship count is clamped to 0..MAX_SHIPS.
    const int ships = std::clamp(s.count(), 0, MAX_SHIPS);
    for (int k = 1; k <= ships; ++k) {
        const Ship& sh = s.ship(k);
        ShipRecord r;
        r.name = sh.name;
        r.side = sh.sideIndex() ^ flip;
        r.startShips = sh.shipsInGroup;
        b.ships.push_back(r);
    }
    std::vector<std::pair<float, float>> line;
    const int coast = std::clamp<int>(s.coastPointCount, 0, MAX_COAST_POINTS);
    for (int k = 1; k <= coast; ++k) {
        const float x = s.coastX[static_cast<size_t>(k)], y = s.coastY[static_cast<size_t>(k)];
        // An x of 99 or more ends one coastline; a piece with fewer than two points cannot be
        // drawn as a line and is dropped.
        if (x >= 99) {  // separates two coastlines
            if (line.size() >= 2) b.coastlines.push_back(line);
            line.clear();
            continue;
        }
        line.emplace_back(x, y);
    }
    if (line.size() >= 2) b.coastlines.push_back(line);
    const int shoals = std::clamp<int>(s.shoalCount, 0, MAX_SHOALS);
    for (int k = 1; k <= shoals; ++k) {
        const auto q = static_cast<size_t>(k);
        b.shoals.push_back(
            {s.shoalX[q], s.shoalY[q], std::sqrt(std::fabs(s.shoalRadiusSquared[q]))});
    }
    battles_.push_back(std::move(b));
    started_ = true;
    // Minute trackers start at -9, below any minute the tests in sighted and salvoFired compare
    // with, so the first sighting or salvo of a battle is always logged.
    seenMinute_.fill(-9);
    contactMinute_.fill(-9);
    firingAt_.assign(MAX_SHIPS + 1, {});
    for (auto& row : firingAt_) row.fill(-9);
    openSpread_.fill(0);
    wakesSeen_.assign(MAX_SHIPS + 1, {});
    // -1 means no hit line is open for damage to be appended to.
    hitEntry_ = -1;
}

void BattleRecorder::note(const BattleState& s, int minute, const std::string& text) {
    (void)s;
    battles_.back().entries.push_back({minute, text});
    // Any new line closes the open hit line, so later damage starts a line of its own unless the
    // caller restores hitEntry_.
    hitEntry_ = -1;
}

// The tracks gain a point, the tallies and open spreads are brought up to date.
void BattleRecorder::snapshot(const BattleState& s) {
    BattleRecord& b = battles_.back();
    // In the order phase the clock has already advanced: the ships stand where the minute before
    // left them.
    const int minute = minuteOf(s) - 1;
    for (size_t i = 0; i < b.ships.size(); ++i) {
        const Ship& sh = s.ship(static_cast<int>(i + 1));
        ShipRecord& r = b.ships[i];
        r.finalStatus = finalStatus(sh);
        // Leading spaces of the status text are stripped for the table.
        r.finalStatus.erase(0, r.finalStatus.find_first_not_of(' '));
        r.shipsLeft = sh.shipsInGroup;
        // A sunk ship's track keeps the last point that sunk() gave it.
        if (r.end == ShipEnd::Sunk) continue;
        // A second snapshot in the same minute moves the last point instead of adding one, as
        // happens when BattleOver follows an order phase.
        if (!r.track.empty() && r.track.back().minute == minute)
            r.track.back() = {minute, sh.x, sh.y};
        else
            r.track.push_back({minute, sh.x, sh.y});
    }
    // openSpread_ holds a record index plus one, 0 meaning no open record; each open spread's end
    // point follows its present position so the chart draws it as far as it has run.
    for (int k = 1; k <= MAX_SPREADS; ++k) {
        const int open = openSpread_[static_cast<size_t>(k)];
        if (open == 0) continue;
        const TorpedoSpread& sp = s.spreads[static_cast<size_t>(k)];
        SpreadRecord& r = b.spreads[static_cast<size_t>(open - 1)];
        r.x1 = sp.x, r.y1 = sp.y;
    }
    // max keeps lastMinute from going below 0.
    b.lastMinute = std::max(minute, 0);
}

void BattleRecorder::reached(Game& g, CyclePoint p) {
    const BattleState& s = g.s;
    if (p == CyclePoint::OrderPhase) {
        // The first order phase starts the record unless a sighting has already started it.
        if (!started_) begin(s);
        snapshot(s);
        return;
    }
    if (!current(s)) return;
    if (p == CyclePoint::BattleOver) {
        snapshot(s);
        BattleRecord& b = battles_.back();
        // The battle ends before the clock moves on: the ships stand where this minute left them.
        for (ShipRecord& r : b.ships)
            if (!r.track.empty() && r.end != ShipEnd::Sunk) r.track.back().minute = minuteOf(s);
        b.lastMinute = minuteOf(s);
        b.over = true;
        bool active[2] = {false, false};
        for (size_t i = 0; i < b.ships.size(); ++i) {
            const Ship& sh = s.ship(static_cast<int>(i + 1));
            // A ship counts as in action while its flotation is not 0 and its damage is under 100.
            if (sh.flotation != 0 && sh.damage < 100) active[b.ships[i].side] = true;
        }
        // Endings are tried in order: a side out of action, a save, five or more quiet minutes,
        // otherwise a stop. When both sides, or neither, still have a ship in action, the battle
        // is drawn.
        if (aSideHasNoActiveShip(s)) {
            b.ending = "The battle ended with a side that had no ship left in action.";
            if (active[0] != active[1]) b.winner = active[0] ? 0 : 1;
            else b.drawn = true;
        } else if (s.endAfterSave) {
            b.ending = b.computerOpponent ? "The player saved the battle and stopped."
                                          : "The players saved the battle and stopped.";
        } else if (s.quietMinutes >= 5) {
            b.ending = "The ships disengaged.";
            b.drawn = true;
        } else {
            b.ending = "The battle was stopped.";
        }
        // With both flags cleared no event reaches this record until the next Setup attaches the
        // recorder again.
        started_ = false;
        attached_ = false;
    }
}

void BattleRecorder::sidesSwitched(const BattleState& s) {
    // switched_ flips even before the record exists, so a switch made then changes how begin
    // assigns the sides.
    switched_ = !switched_;
    BattleRecord* b = current();
    if (!b || !b->computerOpponent) return;
    // In the battle: the player takes over the other side's ships.
    b->computerSide = 1 - b->computerSide;
    note(s, minuteOf(s),
         "The sides are switched: the computer now commands " + b->sideName[static_cast<size_t>(b->computerSide)]);
}

void BattleRecorder::cutOff(const std::string& why) {
    if (battles_.empty()) return;
    BattleRecord& b = battles_.back();
    // A battle brought to an end keeps its own ending; only one that did not end takes this text.
    if (!b.over) b.ending = why;
}

void BattleRecorder::sighted(const BattleState& s, int ship, bool byRadar) {
    if (!current(s) || ship < 1 || ship > MAX_SHIPS) return;
    // Detection runs before the clock advances: what it finds belongs to the coming minute.
    const int minute = minuteOf(s) + 1;
    const auto q = static_cast<size_t>(ship);
    // A ship counts as known if found in this minute or the one before: seen at 5 and again at 6
    // logs nothing, seen at 5 and then at 7 logs a new sighting. A sighting by eye also counts as
    // contact, so radar contact with a ship already in sight adds no line.
    const bool wasContact = contactMinute_[q] >= minute - 1;
    const bool wasSeen = seenMinute_[q] >= minute - 1;
    contactMinute_[q] = minute;
    if (!byRadar) seenMinute_[q] = minute;
    if (!byRadar && !wasSeen)
        note(s, minute, name(ship) + " sighted");
    else if (byRadar && !wasContact)
        note(s, minute, "radar contact with " + name(ship));
}

void BattleRecorder::salvoFired(const BattleState& s, int firer, int group, int target,
                                float shells) {
    BattleRecord* b = current(s);
    if (!b || firer < 1 || firer > static_cast<int>(b->ships.size()) || target < 1 ||
        target > MAX_SHIPS)
        return;
    // The shell count is truncated to a whole number for the rounds fired.
    b->ships[static_cast<size_t>(firer - 1)].roundsFired += static_cast<int>(shells);
    // The minute this firer last fired at this target, -9 before any salvo: with a last salvo at
    // minute 5, minute 7 adds no line (5 < 5 is false), minute 8 does.
    int& last = firingAt_[static_cast<size_t>(firer)][static_cast<size_t>(target)];
    const int minute = minuteOf(s);
    // Fire opened: the first salvo at this target, or the first after a pause of two minutes.
    if (last < minute - 2)
        note(s, minute,
             name(firer) + " opens fire on " + name(target) + " with the " + groupName(group) +
                 " guns at " + num(s.salvo.fireRange) + " nm");
    last = minute;
}

void BattleRecorder::shellHit(const BattleState& s, int firer, int target, float calibre) {
    BattleRecord* b = current(s);
    if (!b || firer < 1 || target < 1 || firer > static_cast<int>(b->ships.size()) ||
        target > static_cast<int>(b->ships.size()))
        return;
    b->ships[static_cast<size_t>(firer - 1)].shellHitsGiven += 1;
    b->ships[static_cast<size_t>(target - 1)].shellHitsTaken += 1;
    const int minute = minuteOf(s);
    const Ship& f = s.ship(firer);
    const Ship& t = s.ship(target);
    HitLine* line = nullptr;
    // Hits by one firer on one target in one minute share a single chart line with a hit count,
    // drawn between the positions at the first of them.
    for (HitLine& h : b->hitLines)
        if (h.minute == minute && h.firer == firer && h.target == target) line = &h;
    if (!line) {
        b->hitLines.push_back({minute, firer, target, 0, f.x, f.y, t.x, t.y});
        line = &b->hitLines.back();
    }
    line->hits += 1;
    note(s, minute,
         name(target) + " hit by " + article(num(calibre)) + num(calibre) + "'' shell from " +
             name(firer));
    // The hit line stays open so damage to this target can be appended to it.
    hitEntry_ = static_cast<int>(b->entries.size()) - 1;
    hitShip_ = target;
}

void BattleRecorder::damage(const BattleState& s, int ship, const std::string& what) {
    BattleRecord* b = current(s);
    if (!b) return;
    // Damage to the ship just hit extends the hit line: the first item after a colon, further ones
    // after semicolons, as in "…from **Y**: A; B". Damage to any other ship gets a line of its
    // own.
    if (hitEntry_ >= 0 && hitShip_ == ship) {
        std::string& text = b->entries[static_cast<size_t>(hitEntry_)].text;
        text += (text.find(": ") == std::string::npos ? ": " : "; ") + markdownText(what);
        return;
    }
    note(s, minuteOf(s), name(ship) + ": " + markdownText(what));
}

void BattleRecorder::magazineExploded(const BattleState& s, int ship) {
    if (!current(s)) return;
    // The open hit line is kept across the explosion's own line, so the hit's later damage still
    // joins the hit line.
    const int entry = hitEntry_;
    const int hit = hitShip_;
    note(s, minuteOf(s), "**Magazine explosion** in " + name(ship));
    // Further effects of the same hit still belong to it.
    hitEntry_ = entry;
    hitShip_ = hit;
}

void BattleRecorder::torpedoesLaunched(const BattleState& s, int firer, int spread) {
    BattleRecord* b = current(s);
    if (!b || spread < 1 || spread > MAX_SPREADS || firer < 1 ||
        firer > static_cast<int>(b->ships.size()))
        return;
    const TorpedoSpread& sp = s.spreads[static_cast<size_t>(spread)];
    SpreadRecord r;
    r.firer = firer;
    // The spread's target is rounded to the nearest ship number.
    r.target = static_cast<int>(std::nearbyint(sp.target));
    r.minute = minuteOf(s);
    // The packed value holds the count in its whole part and the diameter in hundredths: 8.21
    // gives 8 torpedoes of 21''.
    r.torpedoes = static_cast<int>(std::floor(sp.countAndDiameter));
    r.diameter = std::nearbyint((sp.countAndDiameter - std::floor(sp.countAndDiameter)) * 100);
    r.x0 = r.x1 = sp.x;
    r.y0 = r.y1 = sp.y;
    b->spreads.push_back(r);
    // A new launch in a spread slot replaces whatever record that slot had open.
    openSpread_[static_cast<size_t>(spread)] = static_cast<int>(b->spreads.size());
    b->ships[static_cast<size_t>(firer - 1)].torpedoesFired += r.torpedoes;
    // No ship has yet sighted the wakes of the spread now in this slot.
    for (auto& row : wakesSeen_) row[static_cast<size_t>(spread)] = false;
    note(s, r.minute,
         name(firer) + " fires " + std::to_string(r.torpedoes) + " " + num(r.diameter) +
             "'' torpedoes at " + name(r.target) + ", course " + num(std::nearbyint(sp.course)) +
             ", " + num(sp.speed) + " knots");
}

void BattleRecorder::wakesSighted(const BattleState& s, int ship, int spread) {
    if (!current(s) || ship < 1 || ship > MAX_SHIPS || spread < 1 || spread > MAX_SPREADS) return;
    bool& seen = wakesSeen_[static_cast<size_t>(ship)][static_cast<size_t>(spread)];
    // Each ship logs a spread's wakes only once per launch.
    if (seen) return;
    seen = true;
    // Two spreads sighted in one minute make one line.
    const std::string text = "torpedo wakes sighted by " + name(ship);
    const auto& entries = battles_.back().entries;
    if (!entries.empty() && entries.back().minute == minuteOf(s) && entries.back().text == text)
        return;
    note(s, minuteOf(s), text);
}

void BattleRecorder::torpedoHit(const BattleState& s, int ship, int spread, bool dud) {
    BattleRecord* b = current(s);
    if (!b || ship < 1 || ship > static_cast<int>(b->ships.size()) || spread < 1 ||
        spread > MAX_SPREADS)
        return;
    const int open = openSpread_[static_cast<size_t>(spread)];
    const TorpedoSpread& sp = s.spreads[static_cast<size_t>(spread)];
    std::string from;
    // With no open record for the slot the line names no firer and no firer tally changes.
    if (open > 0) {
        SpreadRecord& r = b->spreads[static_cast<size_t>(open - 1)];
        if (!dud) r.hits.push_back({minuteOf(s), s.ship(ship).x, s.ship(ship).y});
        from = " from " + name(r.firer);
        if (!dud) b->ships[static_cast<size_t>(r.firer - 1)].torpedoHitsGiven += 1;
    }
    // A dud is logged, but counts in neither ship's tallies nor on the chart.
    if (dud) {
        note(s, minuteOf(s), name(ship) + " hit by a dud torpedo" + from);
        return;
    }
    b->ships[static_cast<size_t>(ship - 1)].torpedoHitsTaken += 1;
    const float whole = std::floor(sp.countAndDiameter);
    // The diameter is taken from the spread's packed value as in torpedoesLaunched, so 8.21 reads
    // "21''".
    const std::string diameter = num(std::nearbyint((sp.countAndDiameter - whole) * 100));
    note(s, minuteOf(s),
         name(ship) + " hit by " + article(diameter) + diameter + "'' torpedo" + from);
    hitEntry_ = static_cast<int>(b->entries.size()) - 1;
    hitShip_ = ship;
}

void BattleRecorder::spreadEnded(const BattleState& s, int spread) {
    BattleRecord* b = current(s);
    if (!b || spread < 1 || spread > MAX_SPREADS) return;
    int& open = openSpread_[static_cast<size_t>(spread)];
    // A slot with no open record, already ended or never launched while recording, is ignored.
    if (open == 0) return;
    SpreadRecord& r = b->spreads[static_cast<size_t>(open - 1)];
    const TorpedoSpread& sp = s.spreads[static_cast<size_t>(spread)];
    r.x1 = sp.x, r.y1 = sp.y;
    open = 0;
}

void BattleRecorder::lostFromGroup(const BattleState& s, int ship, bool wrecked) {
    BattleRecord* b = current(s);
    if (!b || ship < 1 || ship > static_cast<int>(b->ships.size())) return;
    const Ship& sh = s.ship(ship);
    b->ships[static_cast<size_t>(ship - 1)].groupLosses.push_back({minuteOf(s), sh.x, sh.y});
    // The count shown is shipsInGroup minus one: a group of 3 reads "2 left".
    const float left = sh.shipsInGroup - 1;
    // The open hit line is kept across this line, as for a magazine explosion.
    const int entry = hitEntry_;
    const int hit = hitShip_;
    note(s, minuteOf(s),
         "one ship of " + name(ship) + (wrecked ? " is wrecked" : " sinks") + ", " + num(left) +
             " left");
    hitEntry_ = entry;
    hitShip_ = hit;
}

void BattleRecorder::sunk(const BattleState& s, int ship) {
    BattleRecord* b = current(s);
    if (!b || ship < 1 || ship > static_cast<int>(b->ships.size())) return;
    ShipRecord& r = b->ships[static_cast<size_t>(ship - 1)];
    // A second sinking of the same ship is ignored.
    if (r.end == ShipEnd::Sunk) return;
    const Ship& sh = s.ship(ship);
    r.end = ShipEnd::Sunk;
    r.endMinute = minuteOf(s);
    r.endX = sh.x, r.endY = sh.y;
    // A final track point is added only where the ship has moved since the last one.
    if (r.track.empty() || r.track.back().x != sh.x || r.track.back().y != sh.y)
        r.track.push_back({minuteOf(s), sh.x, sh.y});
    note(s, minuteOf(s), "**" + markdownText(r.name) + " sinks**");
}

void BattleRecorder::grounded(const BattleState& s, int ship) {
    BattleRecord* b = current(s);
    if (!b || ship < 1 || ship > static_cast<int>(b->ships.size())) return;
    ShipRecord& r = b->ships[static_cast<size_t>(ship - 1)];
    const Ship& sh = s.ship(ship);
    // Only a ship with no end yet is marked aground; a sunk ship stays sunk, though the line is
    // still logged.
    if (r.end == ShipEnd::None) {
        r.end = ShipEnd::Aground;
        r.endMinute = minuteOf(s);
        r.endX = sh.x, r.endY = sh.y;
    }
    note(s, minuteOf(s), name(ship) + " runs aground");
}

void BattleRecorder::disengaged(const BattleState& s) {
    if (!current(s)) return;
    note(s, minuteOf(s), "ships have disengaged");
}

}  // namespace kv
