#pragma once
// The battle the benchmarks run: a game on the headless display with a seeded random source, and
// 50 ships in two lines facing each other.

#include <string>

#include "core/battle_state.h"
#include "core/game.h"
#include "core/random.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/headless/headless_backend.h"

namespace kvbench {

struct HeadlessBattle {
    kv::BattleState s;
    kv::Display display;
    kv::HeadlessBackend backend;
    kv::Console con{display, backend};
    kv::Random rnd{1};
    kv::Game g{s, con, rnd};

    // All 50 ships, afloat and under way at 20 knots: side 0 along y = 0, side 1 six miles north,
    // spread over 10 miles.
    HeadlessBattle() {
        con.setFast(true);
        s.shipCount = kv::MAX_SHIPS;
        for (int i = 1; i <= kv::MAX_SHIPS; ++i) {
            kv::Ship& sh = s.ship(i);
            sh.name = "Ship " + std::to_string(i);
            sh.side = static_cast<float>(i % 2);
            sh.x = static_cast<float>(i / 2) * 0.4f;
            sh.y = sh.side * 6.0f;
            sh.flotation = 100;
            sh.maxSpeed = 30;
            sh.speed = 20;
            sh.course = static_cast<float>((i * 37) % 360);
            sh.damageFactor = 1;
            sh.shipsInGroup = 1;
        }
    }
};

}  // namespace kvbench
