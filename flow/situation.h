#pragma once
// The situation of an action (its settings file) applied to a battle: the surprised side kept
// from acting, as the surprise entry does for the computer's side, and ships that come later
// kept out of the battle until their minute.

#include <vector>

#include "core/game.h"
#include "core/scenario_settings.h"
#include "flow/game_cycle.h"

namespace kv {

class Situation {
public:
    Situation() = default;
    explicit Situation(ScenarioSettings settings) : settings_(std::move(settings)) {}

    const ScenarioSettings& settings() const { return settings_; }

    // The surprise in minutes, drawn as the surprise entry draws it (one draw), into
    // surpriseMinutes. Nothing is drawn when nobody is surprised.
    void drawSurprise(Game& g) const;

    // Before the first minute: every ship that comes later leaves the battle (it is held as if
    // sunk: it neither sees nor is seen, moves nor acts), its flotation kept here.
    void holdLateShips(Game& g);
    // A ship whose minute `minute` has come takes part from then on, unhurt, from where its
    // course and speed at the start would have taken it by then (it meets no land on the way).
    void admitShips(Game& g, float minute);
    // The ships that never came are put back as they were at the start (afloat, unhurt), so that
    // the battle's end counts them so.
    void releaseAll(Game& g);

    // The detection phase admits the ships whose minute begins, and the end of the battle releases
    // those that never came. The phases are taken as they are and wrapped; this object must outlive
    // the battle.
    void attach(CyclePhases& phases);

private:
    struct Held {
        int ship = 0;
        int minute = 0;
        float flotation = 0;
    };
    ScenarioSettings settings_;
    std::vector<Held> held_;
};

}  // namespace kv
