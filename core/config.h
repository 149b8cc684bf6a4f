#pragma once
// The configuration file "KV.CFG": the display mode.

#include <string_view>

#include "platform/display.h"

namespace kv {

// The display mode kept in "KV.CFG" (1 to 4), or 0 when the file is missing or invalid.
int readConfig();
// The display mode a configuration text holds (1 to 4), or 0 when it holds none.
int configModeFromText(std::string_view text);
// Writes the mode to "KV.CFG". False when it cannot be written.
bool writeConfig(int mode);
// The graphics screen of a display mode (1 CGA, 2 EGA, 3 VGA, 4 Hercules; others CGA).
ScreenMode screenModeFor(float displayMode);

}  // namespace kv
