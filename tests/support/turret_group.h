#pragma once
// The turret group that the gunnery tests and benchmarks arm their ships with: triple 16-inch
// turrets with a full outfit of shells, trained over the arc from trainLeft to trainRight.

#include <cstdint>

#include "core/battle_state.h"

namespace kvtest {

inline kv::TurretGroup makeGroup(int16_t turrets, float trainLeft, float trainRight) {
    kv::TurretGroup t;
    t.turrets = turrets;
    t.gunsPerTurret = 3;
    t.rateOfFire = 1.5f;
    t.ammunition = 300;
    t.calibre = 16;
    t.maxRange = 20;
    t.sideArmor = 16;
    t.topArmor = 7;
    t.trainLeft = trainLeft;
    t.trainRight = trainRight;
    t.magazines = 2;
    t.shellWeight = 2700;
    t.barrelLength = 45;
    return t;
}

}  // namespace kvtest
