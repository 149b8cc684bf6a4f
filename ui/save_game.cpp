// The save dialogue of the "Q" command: a plain name in the current directory, written without
// ever destroying the old file first.
#include "ui/save_game.h"

#include <string>
#include <vector>

#include "core/files.h"
#include "core/scenario_file.h"

namespace kv {

void saveGame(Game& g) {
    const std::string answer = g.con.inputLine("Enter Save File: ", false);
    if (answer.empty()) return;
    const std::string name = trim(answer, " \t");
    if (!isPlainFileName(name)) {
        g.con.printLine("Not saved: a save name is a plain name in this directory");
        return;
    }
    // An existing file whose name differs only in case is replaced, not joined by a second.
    const std::string fileName = findFileNoCase(".", name + ".kv").value_or(name + ".kv");

    if (g.s.landFileName.empty()) g.s.landFileName = NO_LAND;
    std::vector<std::string> warnings;
    const std::vector<uint8_t> bytes = encodeScenario(g.s, &warnings);
    std::string error;
    if (!writeFileAtomically(fileName, bytes, error)) {
        std::string line = "Not saved: " + fileName + ": " + error;
        if (line.size() > 79) line.resize(79);  // one row of the screen
        g.con.printLine(line);
        return;
    }
    if (!warnings.empty()) {
        std::string line = warnings.size() == 1
                               ? "Saved with a value clamped: " + warnings.front()
                               : "Saved with " + std::to_string(warnings.size()) +
                                     " values clamped, first: " + warnings.front();
        if (line.size() > 79) line.resize(79);  // one row of the screen
        g.con.printLine(line);
    }
}

}  // namespace kv
