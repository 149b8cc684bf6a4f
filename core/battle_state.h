#pragma once
// The one battle state: ships, turret groups, torpedo batteries and spreads, land, sides, clock
// and the counters shared by the game cycle, the command loop, gunnery and the simulation.
// Ships and spreads are numbered from 1; entry 0 of each table is never used.

#include <array>
#include <cstdint>
#include <string>

#include "platform/backend.h"

namespace kv {

inline constexpr int MAX_SHIPS = 50;
inline constexpr int GUN_GROUPS = 4;
inline constexpr int TORPEDO_GROUP = 5;
inline constexpr int MAX_SPREADS = 100;
inline constexpr int MAX_COAST_POINTS = 100;
inline constexpr int MAX_SHOALS = 40;

// Turret group k = 1 "Fwd", 2 "Aft", 3 "Stbd", 4 "Port".
struct TurretGroup {
    int16_t turrets = 0;        // "Tur"; 0 = no guns here
    int16_t gunsPerTurret = 0;  // "G/T"
    float rateOfFire = 0;       // rounds per gun per minute; negative = fired this minute
    int16_t ammunition = 0;     // rounds left for the whole group
    float calibre = 0;          // inches
    float maxRange = 0;         // nautical miles
    float sideArmor = 0;        // inches
    float topArmor = 0;         // inches
    float trainLeft = 0;        // relative bearing, degrees
    float trainRight = 0;       // relative bearing, degrees
    float magazines = 0;        // magazines serving the group
    float shellWeight = 0;      // pounds
    int16_t barrelLength = 0;   // calibres
    int16_t assignedTarget = 0; // ship assigned with "G"; 0 = none (not stored in files)
};

// The torpedo battery: the same thirteen stored values as a turret group, read otherwise.
struct TorpedoBattery {
    int16_t mounts = 0;         // stored as turrets
    int16_t tubesPerMount = 0;  // gunsPerTurret
    float loaded = 0;           // rateOfFire: torpedoes loaded in the tubes
    int16_t reloads = 0;        // ammunition: reload torpedoes left
    float diameter = 0;         // calibre: inches
    float warhead = 0;          // maxRange: pounds
    float reloadRate = 0;       // sideArmor: torpedoes per mount per minute
    float lowSpeed = 0;         // topArmor: knots
    float lowRun = 0;           // trainLeft: minutes
    float highSpeed = 0;        // trainRight: knots
    float highRun = 0;          // magazines: minutes
    float mediumSpeed = 0;      // shellWeight: knots
    int16_t mediumRun = 0;      // barrelLength: minutes
};

struct Ship {
    // Stored in the scenario file.
    std::string name;        // at most 20 characters, trailing blanks removed
    float length = 0;        // feet
    float beam = 0;          // feet
    float beltArmor = 0;     // inches
    float deckArmor = 0;     // inches
    float flotation = 0;     // points; 0 = sunk; 1000 = aground
    float maxSpeed = 0;      // knots
    float turnRate = 0;      // degrees per minute at 30 knots; -1/-2 jammed right/left; 0 destroyed
    float radar = 0;         // rating; above 2 a working search radar; negative: bridge destroyed
    float damage = 0;        // percent; 100 or more = out of action
    float side = 0;          // 0 or 1 (shown as 1 and 2)
    float orderedCourse = 0; // degrees
    float orderedSpeed = 0;  // knots
    float damageFactor = 0;  // "DF"
    float shipsInGroup = 0;  // like ships the entry stands for, at least 1
    std::array<TurretGroup, GUN_GROUPS + 1> guns{};  // 1..4; entry 0 unused
    TorpedoBattery torpedoes{};
    float x = 0, y = 0;      // nautical miles
    float course = 0;        // degrees (whole degrees in the file)
    float speed = 0;         // knots

    // Run-time fields, zero when a battle is loaded.
    int16_t detected = 0;       // 0 no, 1 sighted, 2 radar contact, -1 fired on this minute
    int16_t evadingTorpedoes = 0;
    float torpedoReload = 0;
    float aiShoalTurns = 0;
    float aiRange = 0, aiBearing = 0;

    int sideIndex() const { return side != 0 ? 1 : 0; }
};

struct TorpedoSpread {
    float speed = 0;             // knots
    float target = 0;            // ship index
    float course = 0;            // degrees
    float endTime = 0;           // battle minutes
    float countAndDiameter = 0;  // 4.21 = four 21-inch torpedoes; in use while above 1
    float x = 0, y = 0;          // nautical miles
    float launchTime = 0;        // battle minutes
    float spreadAngle = 0;       // degrees
    float range = 0, bearing = 0;
    float wakesSighted = 0;
    float missDistance = 0;
    float timeToTarget = 0;
    float warhead = 0;           // pounds
    bool inUse() const { return countAndDiameter > 1.0f; }
};

// What a shell did to the armour it struck.
enum class Penetration : int16_t { None = 0, Penetrated = 1, PassedThrough = 2 };

// The salvo in hand: written when a turret group is aimed at a target (aimSalvo, for the player's
// gun order and the computer alike), read by the salvo resolution and the shell hits. The arrow
// keys and "F" choose fireDirection; the target check reports the range and bearing it finds
// without writing here.
struct SalvoValues {
    int16_t fireDirection = 0;       // turret group 1..4
    float fireRange = 0;             // nautical miles
    float relativeTargetBearing = 0; // degrees from the firer's bow
    float targetAspect = 0;          // degrees
    float hitChance = 0;
    float shellsInSalvo = 0;
    float salvoPenetrations = 0;
    // Values of the shell being resolved.
    bool deckHit = false;
    Penetration penetrationOutcome = Penetration::None;
    bool nearMissPending = false;
    int16_t hitGroup = 0;
};

struct BattleState {
    float shipCount = 0;
    std::array<Ship, MAX_SHIPS + 1> ships{};
    std::array<TorpedoSpread, MAX_SPREADS + 1> spreads{};

    float battleTime = 0;
    float visibility = 0;
    float radarRange = 0;
    float computerOpponent = 0;
    std::array<std::string, 3> sideName{};  // 1 and 2
    float surpriseMinutes = 0;
    float quietMinutes = 0;
    float gunfireThisMinute = 0;
    float torpedoesRunning = 0;
    float computerJustMoved = 0;
    int16_t currentShip = 0;
    int16_t targetShip = 0;
    float displayMode = 0;  // 1 CGA, 2 EGA, 3 VGA, 4 Hercules; 6 one-time full-screen map
    float mapScale = 10;
    float mapTorpedoFlags = 0;
    std::string scenarioName;
    std::string landFileName;  // 8 characters, blank-padded; empty = no land

    // Land: coastline entries 1..coastPointCount (coastX >= 99 separates two coastlines) and
    // shoal circles 1..shoalCount.
    std::array<float, MAX_COAST_POINTS + 1> coastX{}, coastY{};
    std::array<float, MAX_SHOALS + 1> shoalX{}, shoalY{}, shoalRadiusSquared{};
    int16_t coastPointCount = 0;
    int16_t shoalCount = 0;

    std::array<std::string, 3> jamSideName{};   // 1 "Right", 2 "Left"
    std::array<std::string, 5> positionName{};  // 1..4 "Fwd", "Aft", "Stbd", "Port"

    // Command loop state.
    Key commandKey;
    Key pendingKey;
    float assignMode = 0;
    int16_t lastOrderedShip = 0;

    // The salvo in hand (see SalvoValues).
    SalvoValues salvo;
    // Flooding handed to floodShip by a shell or torpedo hit.
    float floodingAmount = 0;
    float floodingFromTorpedo = 0;

    // Command loop: the current ship's turn was skipped because it had sunk before it began, so
    // the end-of-turn check reports nothing for it.
    bool turnSkipped = false;
    // Set by "Q" when the players do not continue after saving: the game cycle goes straight to
    // the play-again choice, without a final report.
    bool endAfterSave = false;
    // Set by returnFromInfoScreen when the key pressed on an information screen is a command to
    // be carried out at once (with the screen still showing): the prompt dispatches pendingKey
    // when the screen returns to it, without a new "Enter Command".
    bool dispatchNow = false;
    // Fields added by later rules go above this line, each with a comment.

    int count() const { return static_cast<int>(shipCount); }
    Ship& ship(int i) { return ships[static_cast<size_t>(i)]; }
    const Ship& ship(int i) const { return ships[static_cast<size_t>(i)]; }
};

// The state of a new battle: everything zero or empty, positionName set, mapScale 10.
// displayMode is set by the caller from the configuration.
void clearBattleState(BattleState& s);
// Sets jamSideName to "Right", "Left" (done when play begins).
void setJamSideNames(BattleState& s);

}  // namespace kv
