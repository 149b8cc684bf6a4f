#pragma once
// The lists of targets ("T") and friendly ships ("B").

#include "core/game.h"

namespace kv {

void listContacts(Game& g, char kind);

}  // namespace kv
