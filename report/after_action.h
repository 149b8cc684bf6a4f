#pragma once
// The after-action report of a recording: the recording is replayed headless at full speed and
// each battle in it gives NAME.svg and NAME.png (the track chart) and NAME.md (the action log),
// NAME being the recording's name without ".kvr" ("-2", "-3" ... added for the later battles of
// the same recording).

#include <string>
#include <vector>

#include "report/battle_record.h"

namespace kv {

struct ReportResult {
    bool ok = false;
    std::string message;               // on a refusal one line: the file and the fault
    std::vector<std::string> written;  // the files made
    std::vector<BattleRecord> battles;
};

// Writes beside the recording, or into `outDir` when it is not empty. A recording of another
// format, cut off in the middle of a line, damaged, played differently by this version or
// holding no minute of battle is refused, and nothing is left behind. A recording that just
// stops (the game was closed or failed) gives the report of the battle as far as it went.
ReportResult makeReport(const std::string& recording, const std::string& outDir);

// Writes the chart and the log of one battle as BASE.svg, BASE.png, BASE.md; all or none.
bool writeBattleReport(const BattleRecord& b, const std::string& base,
                       std::vector<std::string>& written, std::string& error);

}  // namespace kv
