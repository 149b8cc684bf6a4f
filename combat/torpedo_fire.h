#pragma once
// Torpedo fire control and launch ("*").

#include <optional>

#include "core/game.h"

namespace kv {

// The intercept of a target holding its course and speed by torpedoes of one speed: the course
// to steer and the minutes to the meeting point, or no running time (and course 999) when the
// target crosses too fast or draws away faster than the torpedoes close.
struct FireSolution {
    float course = 999;
    std::optional<float> runTime;
};
FireSolution torpedoSolution(float targetCourse, float targetSpeed, float torpedoBearing,
                             float torpedoSpeed, float range);

// The "*" dialogue for the current ship: target, the "Torpedo Data" panel, speed, number of
// torpedoes, course and spread angle; at most one new spread.
void fireTorpedoes(Game& g);

}  // namespace kv
