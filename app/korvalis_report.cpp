// korvalis-report: the track chart and the action log of a recorded battle.

#include <cstdio>
#include <string>
#include <string_view>

#include "report/after_action.h"

// Fontconfig, under cairo's text, keeps its caches until the process ends: not a leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

// Printed after a bad argument or when no recording is given, each with status 2.
constexpr const char* kUsage = "usage: korvalis-report [--out=DIR] RECORDING";

constexpr const char* kHelp =
    "Replays a recording made by korvalis (--record, or the recordings/ folder of the play\n"
    "folder) without a screen and writes, for each battle in it, beside the recording or into\n"
    "--out=DIR:\n"
    "  NAME.svg, NAME.png  the track chart of the whole battle\n"
    "  NAME.md             the action log, minute by minute, and the final report\n"
    "NAME is the recording's name without .kvr; later battles of one recording add -2, -3 ...\n"
    "A recording of another version, a damaged or truncated one is refused (exit status 1).\n";

}  // namespace

// Takes one recording path and an optional --out=DIR, in either order. A second bare argument, any
// other argument starting with '-', or an empty "--out=" is refused with status 2.
int main(int argc, char** argv) {
    std::string recording, outDir;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--help" || a == "-h") {
            std::printf("%s\n\n%s", kUsage, kHelp);
            return 0;
        }
        if (a == "--version") {
            std::printf("korvalis-report %s\n", KV_VERSION);
            return 0;
        }
        if (a.starts_with("--out=") && a.size() > 6) {
            outDir = std::string(a.substr(6));
        } else if (!a.starts_with("-") && recording.empty()) {
            recording = std::string(a);
        } else {
            std::fprintf(stderr, "korvalis-report: unknown option '%s'\n%s\n", argv[i], kUsage);
            return 2;
        }
    }
    if (recording.empty()) {
        std::fprintf(stderr, "%s\n", kUsage);
        return 2;
    }
    // outDir is empty when --out is absent; the help text says the files then go beside the
    // recording.
    const kv::ReportResult r = kv::makeReport(recording, outDir);
    if (!r.ok) {
        std::fprintf(stderr, "korvalis-report: %s\n", r.message.c_str());
        // A refused recording or a failed report exits 1, apart from the usage errors' 2.
        return 1;
    }
    // On success the path of each file written is printed on stdout, one to a line.
    for (const std::string& f : r.written) std::printf("%s\n", f.c_str());
    return 0;
}
