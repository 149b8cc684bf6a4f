#pragma once
// The stored fields of a ship, of a group block (a turret group or the torpedo battery) and of a
// torpedo spread, each table in the order the scenario file holds them. The binary file, the
// text form, the scenario checks and the recording's state checksum all walk these tables, so a
// field added here is read, written, checked and hashed everywhere.

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "core/battle_state.h"

namespace kv {

// How a field is held in the scenario file.
enum class Stored : uint8_t {
    Single,      // a 32-bit float
    Tenths,      // an int16 holding the value * 10, rounded to the nearest when written
    TenthsDown,  // an int16 holding the value * 10, cut to the tenth below when written
    Hundredths,  // an int16 holding the value * 100, rounded to the nearest when written
    Whole,       // an int16 kept as it is, in an int16 member
    Degrees,     // an int16 of whole degrees, in a float member, rounded when written
};

// What a loaded value must be for the game to use it.
enum class Limit : uint8_t {
    None,
    Finite,  // used in arithmetic: a value that is not a finite number is refused
    Side,    // 0 or 1: an index into the side tables
    Rudder,  // below 0 only -1 (jammed right) or -2 (jammed left): an index into jamSideName
    Course,  // brought into 0 <= a < 360 when loaded
};

template <class R>
struct StoredField {
    const char* name;   // as the text form spells it
    const char* words;  // as messages name it
    Stored stored;
    float R::*real = nullptr;     // the member, unless stored is Whole
    int16_t R::*whole = nullptr;  // the member when stored is Whole
    Limit limit = Limit::None;
    bool count = false;      // the text form writes it without decimals when it is whole
    bool optional = false;   // the text form may leave it out (it is then 0)
    bool clockTime = false;  // minutes of battle time, saved relative to the clock

    constexpr bool isWhole() const { return stored == Stored::Whole; }
    float get(const R& r) const { return isWhole() ? static_cast<float>(r.*whole) : r.*real; }
};

// The int16 factor of a stored kind (1 for the unscaled ones).
constexpr int scaleOf(Stored s) {
    switch (s) {
    case Stored::Tenths:
    case Stored::TenthsDown:
        return 10;
    case Stored::Hundredths:
        return 100;
    default:
        return 1;
    }
}
constexpr size_t bytesOf(Stored s) { return s == Stored::Single ? 4 : 2; }

// The ship's own fields (its name, 20 bytes of text, comes first and is not in the table). The
// five group blocks stand between the first SHIP_FIELDS_BEFORE_GROUPS fields and the rest.
inline constexpr size_t SHIP_NAME_BYTES = 20;
inline constexpr StoredField<Ship> SHIP_FIELDS[] = {
    {"length", "length", Stored::TenthsDown, &Ship::length},
    {"beam", "beam", Stored::Tenths, &Ship::beam},
    {"beltArmor", "belt armour", Stored::Tenths, &Ship::beltArmor},
    {"deckArmor", "deck armour", Stored::Tenths, &Ship::deckArmor},
    {"flotation", "flotation", Stored::Tenths, &Ship::flotation},
    {"maxSpeed", "maximum speed", Stored::Tenths, &Ship::maxSpeed},
    {"turnRate", "turn rate", Stored::Tenths, &Ship::turnRate, nullptr, Limit::Rudder},
    {"radar", "radar", Stored::Tenths, &Ship::radar},
    {"damage", "damage", Stored::Tenths, &Ship::damage, nullptr, Limit::None, false, true},
    {"side", "side", Stored::Tenths, &Ship::side, nullptr, Limit::Side, true},
    {"orderedCourse", "ordered course", Stored::Tenths, &Ship::orderedCourse, nullptr,
     Limit::Course},
    {"orderedSpeed", "ordered speed", Stored::Tenths, &Ship::orderedSpeed},
    {"damageFactor", "damage factor", Stored::Tenths, &Ship::damageFactor},
    {"shipsInGroup", "ships in group", Stored::Tenths, &Ship::shipsInGroup, nullptr, Limit::None,
     true},
    {"x", "x", Stored::Single, &Ship::x, nullptr, Limit::Finite},
    {"y", "y", Stored::Single, &Ship::y, nullptr, Limit::Finite},
    {"course", "course", Stored::Degrees, &Ship::course, nullptr, Limit::Course, true},
    {"speed", "speed", Stored::Tenths, &Ship::speed},
};
inline constexpr size_t SHIP_FIELDS_BEFORE_GROUPS = 14;

// A turret group's block.
inline constexpr StoredField<TurretGroup> GUN_FIELDS[] = {
    {"turrets", "turrets", Stored::Whole, nullptr, &TurretGroup::turrets},
    {"gunsPerTurret", "guns per turret", Stored::Whole, nullptr, &TurretGroup::gunsPerTurret},
    {"rateOfFire", "rate of fire", Stored::Tenths, &TurretGroup::rateOfFire},
    {"ammunition", "ammunition", Stored::Whole, nullptr, &TurretGroup::ammunition},
    {"calibre", "calibre", Stored::Hundredths, &TurretGroup::calibre},
    {"maxRange", "range", Stored::Tenths, &TurretGroup::maxRange},
    {"sideArmor", "side armour", Stored::Tenths, &TurretGroup::sideArmor},
    {"topArmor", "top armour", Stored::Tenths, &TurretGroup::topArmor},
    {"trainLeft", "left train", Stored::Tenths, &TurretGroup::trainLeft},
    {"trainRight", "right train", Stored::Tenths, &TurretGroup::trainRight},
    {"magazines", "magazines", Stored::Tenths, &TurretGroup::magazines, nullptr, Limit::None,
     true},
    {"shellWeight", "shell weight", Stored::Single, &TurretGroup::shellWeight, nullptr,
     Limit::Finite},
    {"barrelLength", "barrel length", Stored::Whole, nullptr, &TurretGroup::barrelLength},
};

// The torpedo battery's block: the same thirteen values, read otherwise.
inline constexpr StoredField<TorpedoBattery> TORPEDO_FIELDS[] = {
    {"mounts", "mounts", Stored::Whole, nullptr, &TorpedoBattery::mounts},
    {"tubesPerMount", "tubes per mount", Stored::Whole, nullptr, &TorpedoBattery::tubesPerMount},
    {"loaded", "torpedoes loaded", Stored::Tenths, &TorpedoBattery::loaded, nullptr, Limit::None,
     true},
    {"reloads", "reloads", Stored::Whole, nullptr, &TorpedoBattery::reloads},
    {"diameter", "diameter", Stored::Hundredths, &TorpedoBattery::diameter},
    {"warhead", "warhead", Stored::Tenths, &TorpedoBattery::warhead},
    {"reloadRate", "reload rate", Stored::Tenths, &TorpedoBattery::reloadRate},
    {"lowSpeed", "low speed", Stored::Tenths, &TorpedoBattery::lowSpeed},
    {"lowRun", "low run", Stored::Tenths, &TorpedoBattery::lowRun},
    {"highSpeed", "high speed", Stored::Tenths, &TorpedoBattery::highSpeed},
    {"highRun", "high run", Stored::Tenths, &TorpedoBattery::highRun},
    {"mediumSpeed", "medium speed", Stored::Single, &TorpedoBattery::mediumSpeed, nullptr,
     Limit::Finite},
    {"mediumRun", "medium run", Stored::Whole, nullptr, &TorpedoBattery::mediumRun},
};

// A running spread's record: twelve singles.
inline constexpr StoredField<TorpedoSpread> SPREAD_FIELDS[] = {
    {"target", "target", Stored::Single, &TorpedoSpread::target, nullptr, Limit::Finite},
    {"speed", "speed", Stored::Single, &TorpedoSpread::speed, nullptr, Limit::Finite},
    {"course", "course", Stored::Single, &TorpedoSpread::course, nullptr, Limit::Finite},
    {"endTime", "end time", Stored::Single, &TorpedoSpread::endTime, nullptr, Limit::Finite,
     false, false, true},
    {"countAndDiameter", "count and diameter", Stored::Single, &TorpedoSpread::countAndDiameter,
     nullptr, Limit::Finite},
    {"x", "x", Stored::Single, &TorpedoSpread::x, nullptr, Limit::Finite},
    {"y", "y", Stored::Single, &TorpedoSpread::y, nullptr, Limit::Finite},
    {"launchTime", "launch time", Stored::Single, &TorpedoSpread::launchTime, nullptr,
     Limit::Finite, false, false, true},
    {"spreadAngle", "spread angle", Stored::Single, &TorpedoSpread::spreadAngle, nullptr,
     Limit::Finite},
    {"range", "range", Stored::Single, &TorpedoSpread::range, nullptr, Limit::Finite},
    {"bearing", "bearing", Stored::Single, &TorpedoSpread::bearing, nullptr, Limit::Finite},
    {"warhead", "warhead", Stored::Single, &TorpedoSpread::warhead, nullptr, Limit::Finite},
};

template <class R, size_t N>
constexpr size_t recordBytes(const StoredField<R> (&fields)[N]) {
    size_t n = 0;
    for (const auto& f : fields) n += bytesOf(f.stored);
    return n;
}

namespace detail {
constexpr bool sameBlockLayout() {
    if (std::size(GUN_FIELDS) != std::size(TORPEDO_FIELDS)) return false;
    for (size_t k = 0; k < std::size(GUN_FIELDS); ++k)
        if (GUN_FIELDS[k].stored != TORPEDO_FIELDS[k].stored) return false;
    return true;
}
}  // namespace detail

// The file's record sizes follow from the tables.
inline constexpr size_t GROUP_BYTES = recordBytes(GUN_FIELDS);
inline constexpr size_t SHIP_BYTES =
    SHIP_NAME_BYTES + recordBytes(SHIP_FIELDS) + TORPEDO_GROUP * GROUP_BYTES;
inline constexpr size_t SPREAD_BYTES = recordBytes(SPREAD_FIELDS);
static_assert(detail::sameBlockLayout(), "a turret group and the torpedo battery share a layout");
static_assert(GROUP_BYTES == 28 && SHIP_BYTES == 200 && SPREAD_BYTES == 48);

// Why `v`, loaded into a field with limit `l`, cannot be used ("must be 0 or 1"), or nullptr.
// Course fields are never refused: loading brings them into range.
const char* limitFault(Limit l, float v);

// Brings the course fields of `r` into 0 <= a < 360. True when one of them changed.
bool normaliseCourses(Ship& r);

}  // namespace kv
