#pragma once
// Course and speed orders.

#include "core/game.h"

namespace kv {

// "H": a new ordered course, 0 to below 360 (asked again otherwise); refused with a jammed rudder.
void orderCourse(Game& g);
// "E": a new ordered speed, silently kept between 0 and maxSpeed.
void orderSpeed(Game& g);

}  // namespace kv
