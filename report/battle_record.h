#pragma once
// What a battle left behind for its after-action report: the land, every ship's track minute by
// minute, the torpedo spreads and the hitting salvos as lines, the events worth a line of the
// log, and each ship's tallies. Filled by a BattleRecorder that listens to the rules as the battle
// is played (or replayed).

#include <array>
#include <string>
#include <vector>

#include "core/battle_events.h"
#include "core/game.h"
#include "flow/game_cycle.h"
#include "flow/program.h"

namespace kv {

struct TrackPoint {
    int minute = 0;  // minutes of battle played when the ship stood here
    float x = 0, y = 0;
};

enum class ShipEnd { None, Sunk, Wrecked, Aground };

struct ShipRecord {
    std::string name;
    int side = 0;          // 0 or 1
    float startShips = 1;  // ships the entry stood for at the start
    std::vector<TrackPoint> track;
    ShipEnd end = ShipEnd::None;  // how the track ends (aground may end a track that goes on)
    int endMinute = 0;
    float endX = 0, endY = 0;
    std::vector<TrackPoint> groupLosses;  // where a ship of its group was lost
    // Tallies.
    int shellHitsGiven = 0, shellHitsTaken = 0;
    int torpedoHitsGiven = 0, torpedoHitsTaken = 0;
    int roundsFired = 0, torpedoesFired = 0;
    // As the battle last stood.
    std::string finalStatus;
    float shipsLeft = 1;
};

struct SpreadRecord {
    int firer = 0, target = 0;
    int minute = 0;
    int torpedoes = 0;
    float diameter = 0;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::vector<TrackPoint> hits;  // where the torpedoes that went off struck
};

struct HitLine {
    int minute = 0;
    int firer = 0, target = 0;
    int hits = 0;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct LogEntry {
    int minute = 0;
    std::string text;  // Markdown
};

struct Shoal {
    float x = 0, y = 0, radius = 0;
};

struct BattleRecord {
    int battle = 1;
    std::string scenario;
    std::array<std::string, 2> sideName;
    float visibility = 0;
    bool computerOpponent = false;  // one player against the computer
    int computerSide = -1;          // the side the computer commanded at the start (0 or 1)
    std::vector<ShipRecord> ships;  // ships[k - 1] is ship k
    std::vector<SpreadRecord> spreads;
    std::vector<HitLine> hitLines;
    std::vector<LogEntry> entries;
    std::vector<std::vector<std::pair<float, float>>> coastlines;
    std::vector<Shoal> shoals;
    int lastMinute = 0;  // the last minute played
    bool over = false;   // the battle came to its end
    std::string ending;  // how it ended, one sentence
    int winner = -1;     // the side left with ships in action when the other had none
    bool drawn = false;  // both without ships in action, or disengaged
};

// A side as the report names it: its name, or in a battle against the computer "Side 1 (the
// player)", "Side 2 (the computer)".
std::string sideLabel(const BattleRecord& b, int side);
// "won by Side 2 (the computer)", "drawn", or "" while the battle was not ended.
std::string outcomeText(const BattleRecord& b);

// Listens to a battle: attach() to a Game, reached() at each point of the cycle. As a
// ProgramObserver it attaches itself to each battle of a run of the program.
class BattleRecorder final : public ProgramObserver, public BattleEvents {
public:
    void attach(Game& g);
    void reached(Game& g, CyclePoint p);
    // The battles heard so far, those that reached their first minute.
    const std::vector<BattleRecord>& battles() const { return battles_; }
    // Says how the last battle ended when the recording stopped before its end.
    void cutOff(const std::string& why);

    void cyclePoint(Game& g, CyclePoint p) override;

    void sighted(const BattleState& s, int ship, bool byRadar) override;
    void salvoFired(const BattleState& s, int firer, int group, int target, float shells) override;
    void shellHit(const BattleState& s, int firer, int target, float calibre) override;
    void damage(const BattleState& s, int ship, const std::string& what) override;
    void magazineExploded(const BattleState& s, int ship) override;
    void torpedoesLaunched(const BattleState& s, int firer, int spread) override;
    void wakesSighted(const BattleState& s, int ship, int spread) override;
    void torpedoHit(const BattleState& s, int ship, int spread, bool dud) override;
    void spreadEnded(const BattleState& s, int spread) override;
    void lostFromGroup(const BattleState& s, int ship, bool wrecked) override;
    void sunk(const BattleState& s, int ship) override;
    void grounded(const BattleState& s, int ship) override;
    void disengaged(const BattleState& s) override;
    void sidesSwitched(const BattleState& s) override;

private:
    std::vector<BattleRecord> battles_;
    bool attached_ = false;  // listening to a battle
    bool started_ = false;   // the current battle's record is begun
    int battleNumber_ = 0;
    bool switched_ = false;  // the ships' sides in play are the other way round from the scenario
    std::array<int, MAX_SHIPS + 1> seenMinute_{};     // last minute a ship was sighted (visually)
    std::array<int, MAX_SHIPS + 1> contactMinute_{};  // last minute it was a contact at all
    std::vector<std::array<int, MAX_SHIPS + 1>> firingAt_;  // [firer][target]: last minute fired
    std::array<int, MAX_SPREADS + 1> openSpread_{};         // spread slot -> index + 1 in spreads
    std::vector<std::array<bool, MAX_SPREADS + 1>> wakesSeen_;  // [ship][slot]
    int hitEntry_ = -1;  // the entry that the effects of the last hit are added to
    int hitShip_ = 0;

    BattleRecord* current();
    BattleRecord* current(const BattleState& s);
    void begin(const BattleState& s);
    void note(const BattleState& s, int minute, const std::string& text);
    void snapshot(const BattleState& s);
    std::string name(int ship) const;
};

}  // namespace kv
