#pragma once
// The ship status display: map viewport, status panel and prompt window.

#include "core/game.h"

namespace kv {

void showStatus(Game& g);
void redrawStatusPanel(Game& g);
void setTextColour(Game& g, int c);
void clearStatusPanel(Game& g, int fromRow9);

}  // namespace kv
