// korvalis-scenario: scenario files as text that people can read, diff and edit, and back.
//   decompile NAME.kv           prints the scenario as a TOML document
//   compile NAME.toml OUT.kv    writes the scenario file
//   check FILE                  checks a .kv, .toml, .kvs or .lnd file; faults exit 1
// Usage errors exit 2.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/files.h"
#include "core/land_file.h"
#include "core/scenario_file.h"
#include "core/scenario_settings.h"
#include "core/scenario_text.h"

namespace {

using namespace kv;
namespace fs = std::filesystem;

// Printed by usage() on stderr for any wrong command, and on stdout for -h or --help.
constexpr const char* kUsage =
    "usage: korvalis-scenario decompile NAME.kv | compile NAME.toml OUT.kv | check FILE "
    "(.kv, .toml, .kvs or .lnd)";
// The largest TOML text read: 4 << 20 = 4194304 bytes.
constexpr size_t kMaxTextBytes = 4u << 20;

// Every malformed command ends here with status 2; the faults found in files exit 1 instead.
int usage() {
    std::cerr << kUsage << '\n';
    return 2;
}

// On failure the reason goes to stderr after the path, and each caller returns 1.
bool readFile(const std::string& path, size_t limit, std::vector<unsigned char>& bytes) {
    std::string why;
    if (readWholeFile(path, limit, bytes, why)) return true;
    std::cerr << path << ": " << why << '\n';
    return false;
}

// A view over the bytes, not a copy: it is valid only while the vector lives and is not changed.
std::string_view asText(const std::vector<unsigned char>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Upper-cased so that main's extension tests ignore case: "Rivplate.Toml" gives ".TOML".
std::string extensionOf(const std::string& path) {
    return upperCase(fs::path(path).extension().string());
}

// "a.kv" has no parent and gives "."; "maps/a.kv" gives "maps".
std::string dirOf(const std::string& path) {
    const fs::path p(path);
    return p.has_parent_path() ? p.parent_path().string() : std::string(".");
}

// The land named by a scenario, looked for beside the scenario file: warnings when it is
// missing or faulty, and for ships that start on its shoals.
void checkScenarioLand(const std::string& scenarioPath, const BattleState& s,
                       const ScenarioLines* lines, std::vector<ScenarioNote>& notes) {
    // A blank name, NONE in any case, or a name that is not a plain file name means no land is
    // checked and no note is added.
    const std::string name = trimRight(s.landFileName);
    if (name.empty() || equalNoCase(name, "NONE") || !isPlainFileName(name)) return;
    const int line = lines ? lines->land : 0;
    const std::string dir = dirOf(scenarioPath);
    BattleState land;
    std::string error;
    switch (readLandFile(dir, name, land, error)) {
    case LandRead::Missing:
        // Missing brings no message of its own, so one is built here and falls through to share
        // the warning of Fault.
        error = upperCase(name) + ".LND: no such file in " + dir;
        [[fallthrough]];
    case LandRead::Fault:
        // The second field marks the note a warning, so a missing or faulty land never makes the
        // check fail.
        notes.push_back({line, true, "land file " + error + "; the battle would have no land"});
        return;
    case LandRead::Loaded:
        checkShipsAgainstLand(s, land, notes, lines);
        return;
    }
}

// The notes come by value, so sorting leaves the caller's list alone. The stable sort keeps the
// order of notes on one line, with line-0 notes first. The result is true when any note is not a
// warning, which makes it a fault.
bool printNotes(std::ostream& out, const std::string& label, std::vector<ScenarioNote> notes) {
    std::stable_sort(notes.begin(), notes.end(),
                     [](const ScenarioNote& a, const ScenarioNote& b) { return a.line < b.line; });
    bool fault = false;
    for (const auto& n : notes) {
        out << printableText(formatNote(label, n)) << '\n';  // names as the screen shows them
        fault = fault || !n.warning;
    }
    return fault;
}

int spreadsInUse(const BattleState& s) {
    int n = 0;
    // Spreads are counted from index 1 up to MAX_SPREADS inclusive; index 0 is not counted.
    for (int j = 1; j <= MAX_SPREADS; ++j) n += s.spreads[static_cast<size_t>(j)].inUse() ? 1 : 0;
    return n;
}

void printSummary(const std::string& label, const BattleState& s) {
    // "1 ship" but "2 ships".
    std::cout << label << ": valid: " << s.count() << (s.count() == 1 ? " ship, " : " ships, ")
              << spreadsInUse(s) << " spreads";
    const std::string land = trimRight(s.landFileName);
    if (!land.empty() && !equalNoCase(land, "NONE")) std::cout << ", land " << land;
    std::cout << '\n';
}

int decompile(const std::string& path) {
    std::vector<unsigned char> bytes;
    if (!readFile(path, MAX_SCENARIO_BYTES + 1, bytes)) return 1;
    BattleState s;
    std::string error;
    if (!decodeScenario(bytes, path, s, error)) {
        std::cerr << error << '\n';
        return 1;
    }
    // The file's stem, upper-cased, names the scenario in the text: "rivplate.kv" gives
    // "RIVPLATE".
    std::cout << scenarioToText(s, upperCase(fs::path(path).stem().string())) << std::flush;
    // After the flush, a failed write shows in the stream's state, so it can end with 1 and not 0.
    if (!std::cout) {
        std::cerr << path << ": the text could not be written\n";
        return 1;
    }
    return 0;
}

int compile(const std::string& in, const std::string& out) {
    std::vector<unsigned char> text;
    if (!readFile(in, kMaxTextBytes, text)) return 1;
    std::vector<uint8_t> bytes;
    std::vector<ScenarioNote> notes;
    ScenarioLines lines;
    // lines collects the line of each part of the text, so the land notes can point at the line
    // that names the land.
    const bool ok = compileScenarioText(asText(text), bytes, notes, &lines);
    if (ok) {
        BattleState s;
        std::vector<ScenarioNote> ignored;
        (void)scenarioFromText(asText(text), s, ignored);
        checkScenarioLand(in, s, &lines, notes);
    }
    // The notes are printed whether or not the text compiled. Any fault or failed compile returns
    // before out is touched, leaving it as it was.
    if (printNotes(std::cerr, in, notes) || !ok) return 1;
    std::string error;
    if (!writeFileAtomically(out, bytes, error)) {
        std::cerr << out << ": " << error << '\n';
        return 1;
    }
    return 0;
}

int checkScenarioFile(const std::string& path, bool isText) {
    BattleState s;
    std::vector<ScenarioNote> notes;
    ScenarioLines lines;
    bool ok = false;
    if (isText) {
        std::vector<unsigned char> text;
        // The text form is read under the 4 MiB limit, the binary form below under the scenario
        // limit.
        if (!readFile(path, kMaxTextBytes, text)) return 1;
        // A text that compiles is also one whose file reads back as written.
        std::vector<uint8_t> bytes;
        // In the text branch all notes come from the compile.
        ok = compileScenarioText(asText(text), bytes, notes, &lines);
        if (ok) {
            std::vector<ScenarioNote> again;
            (void)scenarioFromText(asText(text), s, again);
        }
    } else {
        std::vector<unsigned char> bytes;
        if (!readFile(path, MAX_SCENARIO_BYTES + 1, bytes)) return 1;
        std::string error;
        size_t used = 0;
        if (!decodeScenario(bytes, path, s, error, &used)) {
            std::cout << error << '\n';
            return 1;
        }
        // A binary file that does not decode ends at once; one that does is checked, and
        // checkScenario adds its notes.
        checkScenario(s, notes);
        // The game reads such a file, but what follows the last record is not part of it.
        if (used < bytes.size())
            notes.push_back({0, true,
                             std::to_string(bytes.size() - used) +
                                 " bytes after the last record are not part of the battle"});
        // The trailing bytes are only a warning: a file 1000 bytes long of which 990 are used gets
        // "10 bytes after the last record..." and still passes.
        ok = true;
    }
    if (ok) checkScenarioLand(path, s, isText ? &lines : nullptr, notes);
    // check prints everything on stdout, where compile prints its notes on stderr.
    const bool fault = printNotes(std::cout, path, notes);
    if (fault || !ok) return 1;
    // The summary is printed only when there is no fault.
    printSummary(path, s);
    return 0;
}

int checkLandFile(const std::string& path) {
    std::vector<unsigned char> bytes;
    if (!readFile(path, MAX_LAND_BYTES, bytes)) return 1;
    BattleState land;
    std::string error, redirect;
    // redirect is filled when the land file names another land file.
    if (!parseLandText(asText(bytes), path, land, error, &redirect)) {
        std::cout << error << '\n';
        return 1;
    }
    std::vector<ScenarioNote> notes;
    // The land file named is read from the same folder and checked in place of this one, with this
    // file's upper-cased name as the label.
    if (!redirect.empty()) {
        notes.push_back({0, true, "names another land file, " + upperCase(redirect) +
                                      ".LND, which the game reads instead"});
        const std::string label = upperCase(fs::path(path).filename().string());
        if (readLandFile(dirOf(path), redirect, land, error, label) != LandRead::Loaded) {
            std::cout << path << ": " << error << '\n';
            return 1;
        }
    }
    // The status does not depend on the land notes: once the file is read, it exits 0 whatever
    // they say, and the result of printNotes is not used.
    checkLand(land, notes);
    printNotes(std::cout, path, notes);
    std::cout << path << ": valid: " << land.coastPointCount << " coastline entries, "
              << land.shoalCount << " shoals\n";
    return 0;
}

// A settings file, read and tied to the ships of its scenario beside it (NAME.KV, else the
// text form NAME.toml).
int checkSettingsFile(const std::string& path) {
    const fs::path p(path);
    const std::string dir = dirOf(path);
    const std::string stem = p.stem().string();
    BattleState s;
    std::string error;
    // NAME.KV is looked for first, then NAME.toml, each without regard to case; the first one
    // found is the one used.
    if (const auto kvFile = findFileNoCase(dir, stem + ".KV")) {
        std::vector<unsigned char> bytes;
        if (!readFile((fs::path(dir) / *kvFile).string(), MAX_SCENARIO_BYTES + 1, bytes)) return 1;
        // The bare file name, not the full path, labels any decode error.
        if (!decodeScenario(bytes, *kvFile, s, error)) {
            std::cout << error << '\n';
            return 1;
        }
    } else if (const auto text = findFileNoCase(dir, stem + ".toml")) {
        std::vector<unsigned char> bytes;
        if (!readFile((fs::path(dir) / *text).string(), kMaxTextBytes, bytes)) return 1;
        std::vector<ScenarioNote> notes;
        // The text's notes are dropped; only whether it reads as a scenario matters here.
        if (!scenarioFromText(asText(bytes), s, notes)) {
            std::cout << *text << ": not a valid scenario\n";
            return 1;
        }
    } else {
        std::cout << path << ": no scenario " << upperCase(stem) << ".KV or " << stem
                  << ".toml beside it\n";
        return 1;
    }
    ScenarioSettings settings;
    bool found = false;
    // Fails when the settings cannot be read, and also when no settings file was found. found
    // decides which message is shown.
    if (!loadScenarioSettings(dir, stem, s, settings, found, error) || !found) {
        std::cout << (found ? error : path + ": no such file") << '\n';
        return 1;
    }
    // A negative surprisedSide means no surprise. The side is shown counting from 1: surprisedSide
    // 0 prints "side 1 surprised".
    std::cout << path << ": valid: " << settings.arrivals.size() << " later ships, "
              << (settings.surprisedSide < 0 ? std::string("no surprise")
                                             : "side " + std::to_string(settings.surprisedSide + 1) +
                                                   " surprised")
              << '\n';
    return 0;
}

}  // namespace

// Each command needs its exact count of arguments; any other count or word ends in usage() and
// status 2.
int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "-h" || args[0] == "--help")) {
        std::cout << kUsage << '\n';
        return 0;
    }
    if (args.size() == 1 && args[0] == "--version") {
        std::cout << "korvalis-scenario " << KV_VERSION << '\n';
        return 0;
    }
    if (args.size() == 2 && args[0] == "decompile") return decompile(args[1]);
    if (args.size() == 3 && args[0] == "compile") return compile(args[1], args[2]);
    if (args.size() == 2 && args[0] == "check") {
        // The extension decides the kind of check, compared upper-cased so that ".Kv" and ".KV"
        // both count.
        const std::string ext = extensionOf(args[1]);
        if (ext == ".KV") return checkScenarioFile(args[1], false);
        if (ext == ".TOML") return checkScenarioFile(args[1], true);
        if (ext == ".LND") return checkLandFile(args[1]);
        if (ext == ".KVS") return checkSettingsFile(args[1]);
        // A check of a file of any other kind is a usage error with status 2, not a fault.
        std::cerr << args[1] << ": not a .kv, .toml, .kvs or .lnd file\n";
        return usage();
    }
    return usage();
}
