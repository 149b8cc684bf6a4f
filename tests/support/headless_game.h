#pragma once
// A game on the headless screen, as the tests build it: the backend, display and console, a fresh
// battle state and scripted draws (none scripted yet), with the game context over them.

#include <string>

#include "core/battle_state.h"
#include "core/config.h"
#include "core/game.h"
#include "core/random.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/headless/headless_backend.h"

namespace kvtest {

struct HeadlessGame {
    kv::HeadlessBackend backend;
    kv::Display display;
    kv::Console con{display, backend};
    kv::BattleState s;
    kv::ScriptedRandom rnd;
    kv::Game g{s, con, rnd};

    // A cleared battle with the names of a jammed rudder's sides, on the screen of a display mode.
    void newBattle(int displayMode) {
        kv::clearBattleState(s);
        kv::setJamSideNames(s);
        setDisplayMode(displayMode);
    }
    // The display mode (0 to 4, or 6) and the screen the game enters for it.
    void setDisplayMode(int displayMode) {
        s.displayMode = static_cast<float>(displayMode);
        con.screen(kv::screenModeFor(s.displayMode));
    }
    // Appends a single ship (one in its group) afloat with 60 flotation points; the test sets the
    // rest on the ship returned.
    kv::Ship& addShip(const std::string& name, int side = 0, float x = 0, float y = 0) {
        s.shipCount += 1;
        kv::Ship& sh = s.ship(s.count());
        sh.name = name;
        sh.side = static_cast<float>(side);
        sh.x = x;
        sh.y = y;
        sh.flotation = 60;
        sh.shipsInGroup = 1;
        return sh;
    }
};

}  // namespace kvtest
