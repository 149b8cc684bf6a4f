// The battle's checksum: FNV-1a over every field of the state, in the order of its declaration.
#include "flow/battle_checksum.h"

#include <bit>
#include <cstring>
#include <string>
#include <type_traits>

#include "core/ship_fields.h"
#include "platform/backend.h"

namespace kv {

namespace {

// The bits of a float (std::bit_cast where the library has it; the web page's has not).
uint32_t floatBits(float f) {
#if defined(__cpp_lib_bit_cast)
    return std::bit_cast<uint32_t>(f);
#else
    uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
#endif
}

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
        if constexpr (std::is_floating_point_v<T>)
            u64(floatBits(static_cast<float>(x)));
        else
            u64(static_cast<uint64_t>(static_cast<int64_t>(x)));
    }
    void str(const std::string& s) {
        u64(s.size());
        for (char c : s) byte(static_cast<unsigned char>(c));
    }
    void key(const Key& k) {
        v(static_cast<int>(k.kind));
        v(k.code);
    }
    uint64_t value() const { return h_; }

private:
    uint64_t h_ = 14695981039346656037ull;
};

// A stored field by its type, from the stored-field tables.
template <class R>
void hashField(Hasher& h, const StoredField<R>& f, const R& r) {
    if (f.isWhole())
        h.v(r.*f.whole);
    else
        h.v(r.*f.real);
}

// The stored fields in file order, each turret group followed by its assigned target, then the
// run-time fields.
void hashShip(Hasher& h, const Ship& sh) {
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

void hashSpread(Hasher& h, const TorpedoSpread& t) {
    h.v(t.speed), h.v(t.target), h.v(t.course), h.v(t.endTime), h.v(t.countAndDiameter);
    h.v(t.x), h.v(t.y), h.v(t.launchTime), h.v(t.spreadAngle), h.v(t.range), h.v(t.bearing);
    h.v(t.wakesSighted), h.v(t.missDistance), h.v(t.timeToTarget), h.v(t.warhead);
}

}  // namespace

uint64_t battleChecksum(const BattleState& s, const RandomSource* rnd) {
    // Every field in the order of the state's declaration. A field added to the state belongs
    // here too, in its place.
    Hasher h;
    h.v(s.shipCount);
    const int ships = s.count() < 0 ? 0 : (s.count() > MAX_SHIPS ? MAX_SHIPS : s.count());
    for (int k = 1; k <= ships; ++k) hashShip(h, s.ship(k));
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
    h.v(s.salvo.shellsInSalvo), h.v(s.salvo.salvoPenetrations), h.v(s.salvo.deckHit ? 1.0f : 0.0f), h.v(s.salvo.penetrationOutcome);
    h.v(s.salvo.nearMissPending ? 1.0f : 0.0f), h.v(s.salvo.hitGroup), h.v(s.floodingAmount), h.v(s.floodingFromTorpedo);
    h.v(s.turnSkipped), h.v(s.endAfterSave), h.v(s.dispatchNow);
    if (const auto* r = dynamic_cast<const Random*>(rnd)) h.u64(r->state()), h.u64(r->draws());
    return h.value();
}

}  // namespace kv
