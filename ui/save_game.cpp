// The save dialogue of the "Q" command: a plain name in the current directory, written without
// ever destroying the old file first.
#include "ui/save_game.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/files.h"
#include "core/scenario_file.h"
#include "ui/bundled_scenarios.h"

namespace kv {

namespace {

// One row of the screen: 80 characters at most.
void printRow(Game& g, std::string line) {
    if (line.size() > 80) line.resize(80);
    g.con.printLine(line);
}

// A bundled scenario keeps its file: the refusal proposes the first free name of NAME2, NAME3...
void refuseBundled(Game& g, const std::string& name) {
    std::string other;
    for (int n = 2; n < 100; ++n) {
        other = name + std::to_string(n);
        if (!findFileNoCase(".", other + ".kv")) break;
    }
    printRow(g, "Not saved: " + name + " comes with the game; try another name, like " + other);
}

// A failed write: the reason first, the name last, so that a long name cannot push the reason
// off the row.
void reportFailure(Game& g, std::string error, const std::string& fileName) {
    for (size_t at = error.find(fileName); !fileName.empty() && at != std::string::npos;
         at = error.find(fileName, at))
        error.replace(at, fileName.size(), "the file");
    printRow(g, "Not saved: " + error + ": " + fileName);
}

}  // namespace

void saveGame(Game& g) {
    const std::string answer = g.con.inputLine("Enter Save File: ", false);
    if (answer.empty()) return;
    const std::string name = trim(answer, " \t");
    if (!isPlainFileName(name)) {
        g.con.printLine("Not saved: a save name is a plain name in this directory");
        return;
    }
    if (isBundledScenario(name)) {
        refuseBundled(g, name);
        return;
    }
    // A folder that cannot be written (a game installed for the whole system) sends the saves
    // to the player's own folder, said once.
    std::string dir = ".";
    if (!canCreateFilesIn(".")) {
        const std::string data = playerDataDir();
        std::error_code ec;
        if (!data.empty() && (std::filesystem::create_directories(data, ec), canCreateFilesIn(data))) {
            static bool told = false;
            if (!told) printRow(g, "This folder cannot be written: saves go to " + data);
            told = true;
            dir = data;
        }
    }
    // An existing file whose name differs only in case is replaced, not joined by a second.
    const std::string found = findFileNoCase(dir, name + ".kv").value_or(name + ".kv");
    const std::string fileName =
        dir == "." ? found : (std::filesystem::path(dir) / found).string();

    if (g.s.landFileName.empty()) g.s.landFileName = NO_LAND;
    std::vector<std::string> warnings;
    const std::vector<uint8_t> bytes = encodeScenario(g.s, &warnings);
    std::string error;
    if (!writeFileAtomically(fileName, bytes, error)) {
        reportFailure(g, error, fileName);
        return;
    }
    printRow(g, "Saved as " + fileName);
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
