// The report of a recording: replayed headless, listened to, drawn and written.
#include "report/after_action.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "flow/recording.h"
#include "platform/display.h"
#include "platform/headless/headless_backend.h"
#include "report/action_log.h"
#include "report/track_chart.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

// Errors are ignored: a file that was never made or is already gone leaves nothing to do, and
// every name is tried.
void removeAll(const std::vector<std::string>& files) {
    std::error_code ec;
    for (const std::string& f : files) fs::remove(f, ec);
}

}  // namespace

bool writeBattleReport(const BattleRecord& b, const std::string& base,
                       std::vector<std::string>& written, std::string& error) {
    // Each file is made under a temporary name and renamed when all three are whole.
    const std::string exts[3] = {".svg", ".png", ".md"};
    std::vector<std::string> parts;
    // The three temporary names are BASE.svg.part, BASE.png.part and BASE.md.part; writeTrackChart
    // makes the first two, the action log goes to the third.
    for (const std::string& e : exts) parts.push_back(base + e + ".part");
    bool ok = writeTrackChart(b, parts[0], parts[1], error);
    if (ok) {
        std::FILE* out = createReportFile(parts[2], error);
        ok = out != nullptr;
        if (ok) {
            const std::string log = actionLog(b);
            ok = std::fwrite(log.data(), 1, log.size(), out) == log.size();
            // errno is read straight after the write, before fclose can change it, so the message
            // reports the write's failure.
            const int err = errno;
            // fclose runs even after a failed write so the file is closed; a failing close also
            // fails the step.
            ok = (std::fclose(out) == 0) && ok;
            if (!ok) error = parts[2] + ": cannot be written (" + std::strerror(err) + ")";
        }
    }
    // The renames go in the order svg, png, md; on a failing rename the loop stops, and the names
    // already renamed stay in `written` for the caller to remove.
    for (size_t i = 0; ok && i < 3; ++i) {
        std::error_code ec;
        fs::rename(parts[i], base + exts[i], ec);
        if (ec) {
            error = base + exts[i] + ": cannot be written (" + ec.message() + ")";
            ok = false;
            break;
        }
        written.push_back(base + exts[i]);
    }
    // After success no .part name exists any more, so this only clears what a failed step left.
    removeAll(parts);
    return ok;
}

ReportResult makeReport(const std::string& recording, const std::string& outDir) {
    ReportResult result;
    // Every refusal sets ok to false, gives the one-line reason and returns the result as it
    // stands.
    auto refuse = [&](const std::string& why) {
        result.ok = false;
        result.message = why;
        return result;
    };
    Recording rec;
    std::string error;
    if (!loadRecording(recording, rec, error)) return refuse(error);
    if (rec.cutShort) return refuse(recording + ": truncated (its last line is cut off)");

    std::error_code ec;
    const fs::path source = fs::absolute(recording, ec);
    // With no outDir the report goes into the folder that holds the recording.
    const fs::path dir = outDir.empty() ? source.parent_path() : fs::absolute(outDir, ec);
    if (!fs::is_directory(dir, ec)) return refuse(dir.string() + ": not a directory");

    BattleRecorder recorder;
    Display display;
    HeadlessBackend screen;
    ReplayOptions ro;
    // The replay runs at full speed with the recorder watching, so it receives each cycle point
    // and event of every battle.
    ro.fast = true;
    ro.watcher = &recorder;
    const ReplayOutcome o = replayRecording(rec, display, screen, ro);
    switch (o.end) {
        case ReplayOutcome::End::Finished:
            break;
        case ReplayOutcome::End::RecordingEnds:
            // A game closed or failed: the recording holds the battle up to the last key.
            recorder.cutOff(
                "The recording ends here: the game was closed before the battle ended.");
            break;
        // Any other ending means the replay could not follow the recording; when another program
        // version made it, the message names both versions before the replay's own reason.
        default: {
            const std::string version = rec.programVersion != KV_VERSION
                                            ? "recorded by korvalis " + rec.programVersion +
                                                  ", this is " + KV_VERSION + ": "
                                            : "";
            return refuse(recording + ": " + version + o.message);
        }
    }
    // Only battles with a minute played, or brought to an end, have anything to show.
    for (const BattleRecord& b : recorder.battles())
        if (b.over || b.lastMinute >= 1) result.battles.push_back(b);
    // Battles with no minute played that were not brought to an end are dropped; if none remain,
    // nothing is written.
    if (result.battles.empty()) return refuse(recording + ": holds no minute of battle");

    std::string stem = source.filename().string();
    // "battle.kvr" gives the stem "battle"; a name that is only ".kvr" keeps it whole.
    if (stem.size() > 4 && stem.ends_with(".kvr")) stem.resize(stem.size() - 4);
    for (const BattleRecord& b : result.battles) {
        // Battle 1 is written as the bare stem, battle 2 as "stem-2", and so on.
        const std::string name = b.battle > 1 ? stem + "-" + std::to_string(b.battle) : stem;
        if (!writeBattleReport(b, (dir / name).string(), result.written, error)) {
            // A failure in a later battle also removes the files of the earlier ones, so a refused
            // recording leaves no report behind.
            removeAll(result.written);
            result.written.clear();
            return refuse(error);
        }
    }
    result.ok = true;
    return result;
}

}  // namespace kv
