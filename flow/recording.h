#pragma once
// Recorded battles in one include: the battle's checksum, base64, the text form and reading it
// back, where a battle stands, the recorder, the replayer, the replay's directory and the whole
// replay. Each has its own header, for code that needs only one of them.

#include "flow/base64.h"
#include "flow/battle_checksum.h"
#include "flow/play_position.h"
#include "flow/recorder.h"
#include "flow/recording_text.h"
#include "flow/replay.h"
#include "flow/replay_directory.h"
#include "flow/replayer.h"
