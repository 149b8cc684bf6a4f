// korvalis-sim: many battles of one scenario with the computer commanding both sides, and what
// became of every ship, for scenario designers.
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "core/files.h"
#include "core/scenario_settings.h"
#include "flow/batch.h"

namespace {

// Printed on stdout for --help or -h. Every refusal prints only its own line, which points here.
constexpr const char* kUsage =
    "Usage: korvalis-sim SCENARIO [options]\n"
    "Plays battles of a scenario with the computer commanding both sides, headless and without\n"
    "pauses, and reports how often each ship was sunk, wrecked, crippled or left afloat, its mean\n"
    "damage, how often each side won and how long the battles lasted.\n"
    "SCENARIO is a scenario file (NAME.KV) or, as the game takes it, a bare name of one in the\n"
    "current folder (rivplate). Its settings file beside it (NAME.KVS), when there is one, gives\n"
    "the surprise, the ships that join later and the defaults of --visibility and --minutes.\n"
    "\n"
    "  --battles N      battles to play (default 100)\n"
    "  --seed S         seed of the first battle's draws; the same seed gives the same totals\n"
    "                   (default 1)\n"
    "  --visibility V   visual range in miles; 0 or less: unlimited (default: the scenario's\n"
    "                   suggested visibility, else 10)\n"
    "  --minutes M      a battle still going after M minutes is stopped and drawn (default: the\n"
    "                   length of the action in its settings, else 120)\n"
    "  --no-settings    leave the settings file aside: no surprise, every ship from the start\n"
    "  --go-on          go on when the ships have disengaged: forces that part may meet again\n"
    "  --jobs J         battles played at once, on J threads (default 1)\n"
    "  --side1 O        the computer opponent commanding side 1: classic or tactician\n"
    "                   (default classic)\n"
    "  --side2 O        the same for side 2\n"
    "  --json           the totals as JSON\n"
    "  --help           this text\n"
    "\n"
    "A battle ends when a side has no ship left in action, when the ships have disengaged (the\n"
    "question of going on is answered no, unless --go-on) or after M minutes. Exit status 2 for\n"
    "bad arguments or a bad file.\n";

// Thrown while the options are read and caught in main, which prints the line after "korvalis-sim:
// " and exits 2.
struct Fault {
    std::string line;
};

// Numbers on the command line follow one rule: decimal digits with an optional leading minus
// (and, for a real number, a decimal point and an exponent), nothing before or after them: no
// blanks, no plus sign, no hexadecimal.
template <class T>
bool parseWhole(const std::string& text, T& v) {
    // from_chars in base 10 takes a leading minus only when T is signed. It takes no '+', blanks
    // or "0x", so "+5", " 5" and "0x10" all fail.
    const char* end = text.data() + text.size();
    // The explicit empty test and the end test together refuse "" and "5x"; a value too large for
    // T gives result_out_of_range and fails too.
    const auto [p, ec] = std::from_chars(text.data(), end, v, 10);
    return !text.empty() && ec == std::errc() && p == end;
}

// The bounds are inclusive: --battles takes 1 to 100000000, so "0" is refused with the full range
// in the message.
long long wholeNumber(const std::string& option, const std::string& text, long long lo,
                      long long hi) {
    long long v = 0;
    if (!parseWhole(text, v) || v < lo || v > hi)
        throw Fault{option + " wants a whole number from " + std::to_string(lo) + " to " +
                    std::to_string(hi) + ", not \"" + text + "\""};
    return v;
}

// The full uint64_t range; "18446744073709551616" is out of range and refused.
uint64_t seedNumber(const std::string& text) {
    unsigned long long v = 0;
    if (!parseWhole(text, v))
        throw Fault{"--seed wants a whole number from 0 to 18446744073709551615, not \"" + text +
                    "\""};
    return v;
}

// Takes a decimal or exponent form, such as "2.5" or "1e3", within plus or minus one million.
float realNumber(const std::string& option, const std::string& text) {
    constexpr double kMost = 1e6;
    const char* end = text.data() + text.size();
    double v = 0;
    const auto [p, ec] = std::from_chars(text.data(), end, v, std::chars_format::general);
    // An out-of-range value still counts as a number, so "1e400" gets the range message while
    // "abc" or "5x" get "wants a number". "inf" and "nan" parse but fail the finiteness test, so
    // they also get the range message.
    const bool number = !text.empty() && p == end && (ec == std::errc() ||
                                                      ec == std::errc::result_out_of_range);
    if (!number || ec != std::errc() || !std::isfinite(v) || std::fabs(v) > kMost)
        throw Fault{option + (number ? " wants a number from -1000000 to 1000000, not \""
                                     : " wants a number, not \"") +
                    text + "\""};
    // Narrowed to float only after the range test, so the value always fits.
    return static_cast<float>(v);
}

}  // namespace

// Option errors exit 2 before any file is read. Then the scenario is found and loaded with its
// settings, the batch is run, and the totals are printed.
int main(int argc, char** argv) {
    kv::BatchOptions o;
    bool json = false, useSettings = true;
    std::optional<float> visibility, minutes;
    std::optional<std::string> scenario;
    try {
        // Only arguments starting with "--" are split at the first '='. "-h" and the scenario name
        // are never split.
        for (int i = 1; i < argc; ++i) {
            std::string arg = argv[i];
            std::string value;
            bool hasValue = false;
            if (arg.rfind("--", 0) == 0) {
                const size_t eq = arg.find('=');
                if (eq != std::string::npos) {
                    value = arg.substr(eq + 1);
                    arg = arg.substr(0, eq);
                    hasValue = true;
                }
            }
            // Without an "=value", take consumes the next argument. "--seed --json" takes "--json"
            // as the seed and is refused as not a number; a value-taking option given last is
            // refused as wanting a value.
            const auto take = [&]() -> std::string {
                if (hasValue) return value;
                if (i + 1 >= argc) throw Fault{arg + " wants a value"};
                return argv[++i];
            };
            if (arg == "--help" || arg == "-h") {
                std::cout << kUsage;
                return 0;
            } else if (arg == "--battles") {
                o.battles = static_cast<int>(wholeNumber(arg, take(), 1, 100000000));
            } else if (arg == "--seed") {
                o.seed = seedNumber(take());
            } else if (arg == "--visibility") {
                visibility = realNumber(arg, take());
            } else if (arg == "--minutes") {
                // Minutes are taken as a whole number from 1 to 100000 and kept as a float.
                minutes = static_cast<float>(wholeNumber(arg, take(), 1, 100000));
            } else if (arg == "--no-settings") {
                // A flag given a value, as in "--no-settings=1", is refused and not ignored.
                if (hasValue) throw Fault{"--no-settings takes no value"};
                useSettings = false;
            } else if (arg == "--go-on") {
                if (hasValue) throw Fault{"--go-on takes no value"};
                o.goOn = true;
            } else if (arg == "--jobs") {
                o.jobs = static_cast<int>(wholeNumber(arg, take(), 1, 256));
            } else if (arg == "--side1" || arg == "--side2") {
                const std::string name = take();
                // Index 0 is side 1 and index 1 is side 2.
                if (!kv::parseOpponent(name, o.opponent[arg == "--side1" ? 0 : 1]))
                    throw Fault{arg + " wants classic or tactician, not \"" + name + "\""};
            } else if (arg == "--json") {
                if (hasValue) throw Fault{"--json takes no value"};
                json = true;
            } else if (arg.size() > 1 && arg[0] == '-') {
                throw Fault{"unknown option " + arg + " (--help lists them)"};
            } else if (scenario) {
                throw Fault{"one scenario at a time: \"" + *scenario + "\" and \"" + arg + "\""};
            } else {
                scenario = arg;
            }
        }
        if (!scenario) throw Fault{"no scenario file given (--help shows how)"};
    } catch (const Fault& f) {
        std::cerr << "korvalis-sim: " << f.line << "\n";
        return 2;
    }

    // Names are taken as the game takes them, without regard to case, and a bare name is the
    // scenario NAME.KV (rivplate).
    if (!std::filesystem::exists(*scenario)) {
        // Reached only when the path does not exist as typed. The exact name is looked for first,
        // without regard to case, then the name with ".KV" added. When neither is found, the name
        // stays as typed and loadBatchScenario reports it.
        const std::filesystem::path p(*scenario);
        const std::string in = p.parent_path().empty() ? "." : p.parent_path().string();
        const std::string name = p.filename().string();
        auto found = kv::isPlainFileName(name) ? kv::findFileNoCase(in, name) : std::nullopt;
        if (!found && kv::isPlainFileName(name)) found = kv::findFileNoCase(in, name + ".KV");
        if (found) scenario = (p.parent_path() / *found).string();
    }
    auto base = std::make_unique<kv::BattleState>();
    std::string error;
    bool found = false;
    const std::filesystem::path file(*scenario);
    const std::string dir = file.parent_path().empty() ? "." : file.parent_path().string();
    // The settings are read only with useSettings, named by the stem of the file found. A missing
    // settings file is not an error here: found is not looked at.
    if (!kv::loadBatchScenario(*scenario, *base, error) ||
        (useSettings && !kv::loadScenarioSettings(dir, file.stem().string(), *base, o.settings,
                                                  found, error))) {
        std::cerr << "korvalis-sim: " << error << "\n";
        return 2;
    }
    // Precedence: o's own defaults, then the settings file, then the command line.
    if (o.settings.hasVisibility()) o.visibility = o.settings.visibility;
    if (o.settings.minutes > 0) o.minutes = static_cast<float>(o.settings.minutes);
    if (visibility) o.visibility = *visibility;
    if (minutes) o.minutes = *minutes;

    // Progress is shown only when stderr is a terminal; otherwise runBatch gets an empty function.
    const bool terminal = isatty(STDERR_FILENO) != 0;
    const auto progress = [&](int done) {
        // "\r" rewrites the same line, so the count replaces itself.
        std::fprintf(stderr, "\r%d of %d battles played", done, o.battles);
        std::fflush(stderr);
    };
    kv::BatchTotals totals;
    try {
        totals = kv::runBatch(*base, o, terminal ? std::function<void(int)>(progress)
                                                 : std::function<void(int)>());
    } catch (const std::exception& e) {
        // A newline ends the progress line before the error, so the message does not run on after
        // the count.
        if (terminal) std::fputs("\n", stderr);
        std::cerr << "korvalis-sim: a battle stopped: " << e.what() << "\n";
        return 1;
    }
    // The carriage return and the ANSI erase-to-end-of-line escape wipe the progress line before
    // the totals.
    if (terminal) std::fputs("\r\033[K", stderr);
    const std::string title = base->scenarioName;
    std::vector<std::string> warnings;
    // Only the JSON form fills warnings; they are printed on stderr after the totals.
    std::cout << (json ? kv::formatTotalsJson(totals, o, title, &warnings)
                       : kv::formatTotals(totals, o, title));
    for (const std::string& w : warnings) std::cerr << "korvalis-sim: warning: " << w << "\n";
    return 0;
}
