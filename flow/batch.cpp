// Batch battles: the scenario loaded once, then each battle on a state and generator of its own,
// played through the game cycle with the computer commanding both sides (the sides exchanged
// for the turns of side 1's ships), headless, with no pauses and no questions.
#include "flow/batch.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/config.h"
#include "core/files.h"
#include "core/land_file.h"
#include "core/random.h"
#include "core/scenario_file.h"
#include "core/text.h"
#include "flow/game_cycle.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/utf8.h"
#include "sim/detection.h"
#include "ui/command_loop.h"

namespace kv {

namespace {

namespace fs = std::filesystem;

// Shows nothing and has no keys: a battle that asks for one is a fault of the batch.
class SilentBackend final : public Backend {
public:
    void present(Display&) override {}
    Key readKey(int timeoutMs) override {
        if (timeoutMs < 0) throw std::logic_error("a batch battle waited for a key");
        return Key::none();
    }
    uint64_t nowMs() override { return 0; }
    void sleepMs(int) override {}
    void beep() override {}
    void tone(int, int) override {}
};

bool inAction(const Ship& sh) { return sh.flotation != 0 && sh.damage < 100; }

// A name of the scenario file's 8-bit text as the screen shows it: a valid UTF-8 sequence is its
// character, any other byte the character of the same number.
std::string screenText(std::string_view t) {
    std::string out;
    for (char32_t c : decodeUtf8(t)) {
        if ((c >= 0xD800 && c < 0xE000) || c > 0x10FFFF) c = 0xFFFD;
        appendUtf8(out, c);
    }
    return out;
}

std::string fixed(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

double share(int n, int of) { return of > 0 ? 100.0 * n / of : 0.0; }

// The standard error of a share of n battles out of `of`, in percent.
double shareError(int n, int of) {
    if (of <= 0) return 0.0;
    const double p = static_cast<double>(n) / of;
    return 100.0 * std::sqrt(p * (1 - p) / of);
}

// Ships lost by a side, summed over its entries, for each battle.
double meanShipsLost(const BatchTotals& t, int side) {
    double lost = 0;
    for (const ShipTotals& st : t.ships)
        if (st.side == side) lost += st.shipsLost;
    return t.battles ? lost / t.battles : 0.0;
}

// Damage taken by a side's ships, summed over its entries, for each battle.
double meanSideDamage(const BatchTotals& t, int side) {
    double damage = 0;
    for (const ShipTotals& st : t.ships)
        if (st.side == side) damage += st.damage;
    return t.battles ? damage / t.battles : 0.0;
}

}  // namespace

void computerTurnForEither(Game& g) {
    const bool exchange = g.s.currentShip >= 1 && g.s.currentShip <= g.s.count() &&
                          g.s.ship(g.s.currentShip).side == 0;
    // Exchanged with the sides, the opponents too: the ship's own commands it.
    if (exchange) {
        switchSides(g.s);
        std::swap(g.opponent[0], g.opponent[1]);
    }
    runShipTurn(g);
    if (exchange) {
        switchSides(g.s);
        std::swap(g.opponent[0], g.opponent[1]);
    }
}

// Nobody reads a batch battle's messages: they scroll through the bottom row alone, which costs
// far less than scrolling the whole screen for every line.
template <typename Phase>
std::function<void(Game&)> onBottomRow(Phase phase) {
    return [phase](Game& g) {
        const int rows = g.con.windowBottom();
        if (g.con.windowTop() != rows) g.con.setTextWindow(rows, rows);
        phase(g);
    };
}

void playComputerBattle(Game& g, float minuteLimit, CyclePhases phases, bool quiet, bool goOn,
                        Situation* situation) {
    g.s.computerOpponent = 1;
    g.computerBothSides = true;
    phases.shipTurn = computerTurnForEither;
    if (situation && situation->settings().surprisedSide >= 0) {
        // Both sides are the computer's here: the surprise holds the surprised side alone.
        phases.shipTurn = [surprised = situation->settings().surprisedSide](Game& game) {
            BattleState& s = game.s;
            const float minutes = s.surpriseMinutes;
            const bool other = s.currentShip >= 1 && s.currentShip <= s.count() &&
                               s.ship(s.currentShip).sideIndex() != surprised;
            if (other) s.surpriseMinutes = 0;
            computerTurnForEither(game);
            if (other) s.surpriseMinutes = minutes;
        };
    }
    if (quiet) {
        phases.detect = [](Game& game) { findContacts(game.s); };  // no report to read
        phases.shipTurn = onBottomRow(phases.shipTurn);
        phases.movement = onBottomRow(phases.movement);
        phases.torpedoes = onBottomRow(phases.torpedoes);
    }
    phases.continueAfterDisengagement = [goOn](Game&) { return goOn; };
    phases.battleOver = [](Game&) { return BattleEnd::Quit; };
    phases.minuteLimit = minuteLimit;
    if (situation) situation->attach(phases);
    runGameCycle(g, phases);
}

ShipFate shipFate(const Ship& ship) {
    if (ship.flotation <= 0) return ShipFate::Sunk;
    if (ship.damage > 100) return ship.flotation > 500 ? ShipFate::Wrecked : ShipFate::Crippled;
    return ShipFate::Afloat;
}

bool loadBatchScenario(const std::string& path, BattleState& out, std::string& error) {
    const fs::path file(path);
    const std::string label = file.filename().string();
    std::vector<uint8_t> bytes;
    std::string why;
    std::error_code ec;
    // "no such file", or "not a regular file" for a folder, a pipe or a device.
    if (!readWholeFile(path, MAX_SCENARIO_BYTES, bytes, why)) {
        error = label + ": " + why;
        return false;
    }
    auto fresh = std::make_unique<BattleState>();
    clearBattleState(*fresh);
    if (!decodeScenario(bytes, label, *fresh, error)) return false;
    fresh->scenarioName = upperCase(file.stem().string());

    // The land file lies beside the scenario; NONE (or nothing) means open sea.
    const std::string land = trimRight(fresh->landFileName);
    fresh->coastPointCount = 0;
    fresh->shoalCount = 0;
    if (!land.empty() && upperCase(land) != "NONE") {
        const fs::path here = fs::current_path();
        fs::path dir = file.parent_path();
        if (dir.empty()) dir = ".";
        fs::current_path(dir, ec);
        if (ec) {
            error = label + ": cannot enter its folder for the land file";
            return false;
        }
        std::string message;
        loadLandFile(*fresh, land, message);
        fs::current_path(here, ec);
        if (!message.empty()) {
            error = message;
            return false;
        }
        if (fresh->coastPointCount < 2 && fresh->shoalCount == 0 &&
            !findFileNoCase(dir.string(), land + ".lnd")) {
            error = label + ": its land file " + upperCase(land) + ".LND is missing";
            return false;
        }
    }
    if (fresh->coastPointCount < 2) {
        fresh->landFileName.clear();
        fresh->coastPointCount = 0;
        fresh->shoalCount = 0;
    }
    out = *fresh;
    return true;
}

uint64_t battleSeed(uint64_t seed, int battle) {
    // SplitMix64 of the batch seed and the battle number: neighbouring battles share nothing.
    uint64_t z = seed + 0x9E3779B97F4A7C15ull * (static_cast<uint64_t>(battle) + 1);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

BattleOutcome runBatchBattle(const BattleState& scenario, const BatchOptions& o, int battle) {
    SilentBackend backend;
    Display display;
    Console con(display, backend);
    con.setFast(true);
    con.setDiscardText(!o.printText);  // nobody reads a batch battle's messages
    auto state = std::make_unique<BattleState>(scenario);
    BattleState& s = *state;
    Random rnd(battleSeed(o.seed, battle));
    Game g{s, con, rnd};
    g.opponent = o.opponent;

    s.visibility = o.visibility <= 0 ? 999 : o.visibility;
    // The text screen of the display mode's size, without its graphics: nothing is drawn.
    s.displayMode = 2;
    con.screen(ScreenMode::Text);
    Situation situation(o.settings);
    situation.drawSurprise(g);
    situation.holdLateShips(g);
    playComputerBattle(g, o.minutes, CyclePhases(), true, o.goOn, &situation);

    BattleOutcome out;
    out.minutes = s.battleTime;
    bool active[2] = {false, false};
    for (int k = 1; k <= s.count(); ++k) {
        const Ship& sh = s.ship(k);
        out.fate[static_cast<size_t>(k)] = shipFate(sh);
        out.damage[static_cast<size_t>(k)] = sh.damage;
        out.shipsLost[static_cast<size_t>(k)] =
            scenario.ship(k).shipsInGroup - (sh.flotation <= 0 ? 0 : sh.shipsInGroup);
        if (inAction(sh)) active[sh.sideIndex()] = true;
    }
    if (active[0] != active[1]) out.winner = active[0] ? 0 : 1;
    return out;
}

BatchTotals emptyTotals(const BattleState& scenario) {
    BatchTotals t;
    for (int k = 1; k <= scenario.count(); ++k) {
        ShipTotals st;
        st.name = scenario.ship(k).name;
        st.side = scenario.ship(k).sideIndex();
        t.ships.push_back(st);
    }
    return t;
}

void addOutcome(BatchTotals& totals, const BattleOutcome& outcome) {
    totals.battles += 1;
    for (size_t k = 0; k < totals.ships.size(); ++k) {
        ShipTotals& st = totals.ships[k];
        st.fates[static_cast<size_t>(outcome.fate[k + 1])] += 1;
        st.damage += outcome.damage[k + 1];
        st.shipsLost += outcome.shipsLost[k + 1];
    }
    if (outcome.winner < 0) totals.draws += 1;
    else totals.wins[static_cast<size_t>(outcome.winner)] += 1;
    totals.minutes += outcome.minutes;
}

BatchTotals runBatch(const BattleState& scenario, const BatchOptions& o,
                     const std::function<void(int)>& progress) {
    const int battles = std::max(0, o.battles);
    std::vector<BattleOutcome> outcomes(static_cast<size_t>(battles));
    std::atomic<int> next{0}, done{0};
    std::exception_ptr failure;
    std::mutex failureLock;

    const auto work = [&] {
        for (int i = next++; i < battles; i = next++) {
            try {
                outcomes[static_cast<size_t>(i)] = runBatchBattle(scenario, o, i);
            } catch (...) {
                const std::lock_guard<std::mutex> lock(failureLock);
                if (!failure) failure = std::current_exception();
                next = battles;
            }
            ++done;
        }
    };
    const int jobs = std::clamp(o.jobs, 1, std::max(1, battles));
    std::vector<std::thread> threads;
    for (int j = 0; j < jobs; ++j) threads.emplace_back(work);
    if (progress) {
        while (done.load() < battles && !failure) {
            progress(done.load());
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    for (std::thread& t : threads) t.join();
    if (failure) std::rethrow_exception(failure);
    if (progress) progress(battles);

    // Added in battle order, so that the sums are the same whatever the threads did.
    BatchTotals totals = emptyTotals(scenario);
    for (const BattleOutcome& out : outcomes) addOutcome(totals, out);
    return totals;
}

std::string formatTotals(const BatchTotals& t, const BatchOptions& o, const std::string& title) {
    std::string out = title + ": " + std::to_string(t.battles) + " battles, seed " +
                      std::to_string(o.seed) + ", visibility " +
                      (o.visibility <= 0 ? std::string("unlimited") : fixed(o.visibility, 1)) +
                      " miles, at most " + fixed(o.minutes, 0) + " minutes\n\n";
    char line[160];
    std::snprintf(line, sizeof line, "%-20s %4s %7s %7s %8s %7s %12s\n", "Ship", "Side", "Sunk",
                  "Wrecked", "Crippled", "Afloat", "Mean damage");
    out += line;
    for (const ShipTotals& st : t.ships) {
        std::snprintf(line, sizeof line, "%-20s %4d %6.1f%% %6.1f%% %7.1f%% %6.1f%% %11.1f%%\n",
                      st.name.c_str(), st.side + 1, share(st.fates[0], t.battles),
                      share(st.fates[1], t.battles), share(st.fates[2], t.battles),
                      share(st.fates[3], t.battles), t.battles ? st.damage / t.battles : 0.0);
        out += line;
    }
    out += "\n";
    for (int side = 0; side <= 1; ++side) {
        const int won = t.wins[static_cast<size_t>(side)];
        out += "Side " + std::to_string(side + 1) + " won " + fixed(share(won, t.battles), 1) +
               "% (standard error " + fixed(shareError(won, t.battles), 1) + "%), " +
               std::string(opponentName(o.opponent[static_cast<size_t>(side)])) +
               ", mean ships lost " + fixed(meanShipsLost(t, side), 2) + ", mean damage " +
               fixed(meanSideDamage(t, side), 1) + "%\n";
    }
    out += "Drawn " + fixed(share(t.draws, t.battles), 1) + "% (standard error " +
           fixed(shareError(t.draws, t.battles), 1) + "%)\n";
    out += "Mean length " + fixed(t.battles ? t.minutes / t.battles : 0.0, 1) + " minutes\n";
    return out;
}

std::string formatTotalsJson(const BatchTotals& t, const BatchOptions& o,
                             const std::string& title, std::vector<std::string>* warnings) {
    static constexpr const char* fateNames[SHIP_FATES] = {"sunk", "wrecked", "crippled", "afloat"};
    using Json = nlohmann::ordered_json;
    // A number JSON cannot hold (a scenario's extreme values can make a mean infinite) is
    // written as null, with a warning naming it.
    const auto number = [&](double v, const std::string& what) -> Json {
        if (std::isfinite(v)) return v;
        if (warnings) warnings->push_back(what + " is " + fixed(v, 0) + ": written as null");
        return nullptr;
    };
    const auto mean = [&](double sum, const std::string& what) {
        return number(t.battles ? sum / t.battles : 0.0, what);
    };
    Json doc;
    doc["scenario"] = screenText(title);
    doc["battles"] = t.battles;
    doc["seed"] = o.seed;
    doc["visibility"] = number(o.visibility <= 0 ? 999.0 : o.visibility, "visibility");
    doc["minutes"] = number(o.minutes, "minutes");
    doc["goOn"] = o.goOn;
    Json ships = Json::array();
    for (size_t k = 0; k < t.ships.size(); ++k) {
        const ShipTotals& st = t.ships[k];
        const std::string who =
            "ship " + std::to_string(k + 1) + " (" + printableText(trimRight(st.name)) + ")";
        Json ship;
        ship["ship"] = k + 1;
        ship["name"] = screenText(st.name);
        ship["side"] = st.side + 1;
        for (int f = 0; f < SHIP_FATES; ++f)
            ship[fateNames[f]] = st.fates[static_cast<size_t>(f)];
        ship["meanDamage"] = mean(st.damage, who + " meanDamage");
        ship["meanShipsLost"] = mean(st.shipsLost, who + " meanShipsLost");
        ships.push_back(std::move(ship));
    }
    doc["ships"] = std::move(ships);
    Json sides = Json::array();
    for (int side = 0; side <= 1; ++side) {
        const int won = t.wins[static_cast<size_t>(side)];
        const std::string who = "side " + std::to_string(side + 1);
        sides.push_back({{"side", side + 1},
                         {"opponent",
                          std::string(opponentName(o.opponent[static_cast<size_t>(side)]))},
                         {"won", won},
                         {"wonShare", number(share(won, t.battles), who + " wonShare")},
                         {"wonStandardError",
                          number(shareError(won, t.battles), who + " wonStandardError")},
                         {"meanShipsLost", number(meanShipsLost(t, side), who + " meanShipsLost")},
                         {"meanDamage", number(meanSideDamage(t, side), who + " meanDamage")}});
    }
    doc["sides"] = std::move(sides);
    doc["drawn"] = t.draws;
    doc["drawnStandardError"] = number(shareError(t.draws, t.battles), "drawnStandardError");
    doc["meanMinutes"] = mean(t.minutes, "meanMinutes");
    // Every text is valid UTF-8 already; a code point UTF-8 cannot carry becomes U+FFFD.
    return doc.dump(1, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace kv
