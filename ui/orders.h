#pragma once
// Course and speed orders.

#include "core/game.h"

namespace kv {

void orderCourse(Game& g);
void orderSpeed(Game& g);

}  // namespace kv
