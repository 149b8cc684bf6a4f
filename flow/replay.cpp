// The whole replay: the recording's directory, the replayer in front of the screen, and what
// happened at the end.
#include "flow/replay.h"

#include <exception>
#include <filesystem>
#include <memory>
#include <system_error>

#include "flow/recorder.h"
#include "flow/replay_directory.h"
#include "flow/replayer.h"
#include "platform/console.h"
#include "platform/replay_backend.h"

namespace kv {

namespace fs = std::filesystem;

// Steps run in order: the directory first, so the recorded files are in place; then the optional
// recorder; then the replayer, fed to the program through the backend. runProgram runs inside try,
// so every way a replay stops becomes an outcome, not an exception.
ReplayOutcome replayRecording(const Recording& r, Display& display, Backend& screen,
                              const ReplayOptions& opts) {
    ReplayOutcome outcome;
    std::string rerecordPath;
    if (!opts.rerecordTo.empty()) {
        std::error_code ec;
        // The path is made absolute before dir.enter changes the current directory. A relative
        // path would otherwise land inside the temporary directory, which is removed at the end.
        rerecordPath = fs::absolute(opts.rerecordTo, ec).string();
    }
    ReplayDirectory dir;
    std::string error;
    // A refusal comes before the program runs, so keysUsed and finalChecksum stay 0.
    if (!dir.enter(r, error)) {
        outcome.end = ReplayOutcome::End::Refused;
        outcome.message = error;
        return outcome;
    }
    std::unique_ptr<Recorder> recorder;
    if (!rerecordPath.empty()) {
        recorder = std::make_unique<Recorder>();
        recorder->setOpponent(r.opponent);
        if (!recorder->start(rerecordPath, error)) {
            outcome.end = ReplayOutcome::End::Refused;
            outcome.message = error;
            return outcome;
        }
    }
    // The replayer holds `r` and the raw recorder pointer. The recorder is declared earlier, so it
    // is destroyed after the replayer.
    Replayer replayer(r, opts.checkSums, recorder.get());
    // A watcher hears each point after the replay has checked it.
    struct Both final : ProgramObserver {
        ProgramObserver& first;
        ProgramObserver& second;
        Both(ProgramObserver& a, ProgramObserver& b) : first(a), second(b) {}
        // The seed passes first through the replayer, which may swap in the recorded seed, then
        // through the watcher. The program uses whatever the watcher returns.
        uint64_t battleSeed(uint64_t seed) override { return second.battleSeed(first.battleSeed(seed)); }
        void cyclePoint(Game& g, CyclePoint p) override {
            first.cyclePoint(g, p);
            second.cyclePoint(g, p);
        }
    };
    // With no watcher both members are the replayer, but `both` is installed only when a watcher
    // exists, so the replayer is never called twice.
    Both both(replayer, opts.watcher ? *opts.watcher : replayer);
    // Keys are pulled one at a time; when they run out, nextKey throws ReplayStop out of
    // runProgram.
    KeyReplayBackend backend(screen, [&replayer] { return replayer.nextKey(); }, opts.keyDelayMs);
    Console con(display, backend);
    ProgramOptions po;
    po.fast = opts.fast;
    po.opponent = r.opponent;
    po.observer = opts.watcher ? static_cast<ProgramObserver*>(&both) : &replayer;
    try {
        runProgram(con, po);
        // Throws a Mismatch when keys or checkpoints are left over, so Finished and
        // recorder->finish are reached only when the recording was used up exactly.
        replayer.programEnded();
        if (recorder) recorder->finish();
        outcome.end = ReplayOutcome::End::Finished;
        outcome.message = "replay complete (" + std::to_string(replayer.keysUsed()) + " keys)";
    } catch (const ReplayStop& e) {
        outcome.end = e.reason == ReplayStop::Reason::Mismatch ? ReplayOutcome::End::Mismatch
                                                               : ReplayOutcome::End::RecordingEnds;
        outcome.message = e.what();
    } catch (const ReplayInterrupted&) {
        outcome.end = ReplayOutcome::End::Interrupted;
        outcome.message = "replay stopped with Esc " + replayer.where();
    } catch (const std::exception& e) {
        outcome.end = ReplayOutcome::End::Failed;
        outcome.message = "the program failed " + replayer.where() + ": " + e.what();
    }
    // Set after the try on every path, so a mismatch or interruption still reports how far the
    // replay got and the last state computed.
    outcome.keysUsed = replayer.keysUsed();
    outcome.finalChecksum = replayer.lastChecksum();
    con.flush();
    return outcome;
}

}  // namespace kv
