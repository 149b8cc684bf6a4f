#pragma once
// From the start of the program to the first minute of play: the display mode, the title and
// the scenario prompt, loading the scenario, the setup dialogue and the graphics screen.

#include <string>

#include "core/game.h"
#include "core/scenario_settings.h"
#include "flow/situation.h"

namespace kv {

// The title screen in text mode, colour 7 (without the scenario prompt).
void drawTitle(Game& g);

// The title and the scenario prompt until a scenario is loaded; ends with the prompt and the
// name on the title screen. A file that cannot be loaded is named on the title screen and the
// prompt comes back empty. The scenario's settings file (NAME.KVS), when there is one, is read
// into `settings` (when not null); a bad one refuses the scenario.
void chooseScenario(Game& g, ScenarioSettings* settings = nullptr);

// The setup dialogue below the prompt: visibility, the land file, one or two players, the
// ships of each side, the side names or the side played.
void setupDialogue(Game& g);

// A new battle, up to the graphics screen: text mode, the display mode (the selection screen
// until a valid mode is chosen when "KV.CFG" is missing or invalid), the title and scenario,
// setup, then the graphics screen of displayMode. The caller has cleared the state and seeded
// the draws; the game cycle comes next. With `situation`, the scenario's settings: its surprise
// when the computer commands the surprised side, and its later ships held back until their minute
// (the caller attaches it to the cycle's phases).
void startProgram(Game& g, Situation* situation = nullptr);

}  // namespace kv
