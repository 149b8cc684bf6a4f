// korvalis in a web page: the game on the page's canvas, its files in the browser's storage.
// The page passes its options as arguments (from the page's address: seed, fast, aspect,
// phosphor, opponent, replay, resume) and has the player's folder ready at /kv before the game
// starts.

#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "core/files.h"
#include "core/text.h"
#include "flow/program.h"
#include "flow/recording.h"
#include "flow/play_session.h"
#include "flow/recording_folder.h"
#include "flow/resume.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/replay_backend.h"
#include "platform/web/web_backend.h"

namespace {

namespace fs = std::filesystem;

// The player's folder (kept in the browser's storage), the scenarios and land files that come
// with the page, and the console fonts.
constexpr const char* kPlayerDir = "/kv";
constexpr const char* kBundledDir = "/bundled";
constexpr const char* kFontDir = "/fonts";

// Copies the bundled files into the player's folder, never over a file the player has,
// whatever its case; removes the temporary files of saves a closed page left midway.
void prepareFolder() {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(kPlayerDir, ec)) {
        const std::string name = e.path().filename().string();
        if (name.rfind(kv::TEMP_PREFIX, 0) == 0) fs::remove(e.path(), ec);
    }
    for (const auto& b : fs::directory_iterator(kBundledDir, ec)) {
        const std::string name = b.path().filename().string();
        bool have = false;
        for (const auto& e : fs::directory_iterator(kPlayerDir, ec))
            have = have || kv::equalNoCase(e.path().filename().string(), name);
        if (!have) fs::copy_file(b.path(), fs::path(kPlayerDir) / name, ec);
    }
}

// Plays a recording of the player's folder back on the page, as the window does; the page says
// how it ended.
int replay(const std::string& path, bool fast, kv::WebOptions wo) {
    kv::Recording rec;
    std::string error;
    if (!kv::loadRecording(path, rec, error)) {
        kv::webProgramEnded(2, error);
        return 2;
    }
    kv::ReplayOptions ro;
    ro.fast = fast;
    ro.keyDelayMs = fast ? 0 : 120;  // typing a person can follow
    kv::Display display;
    using End = kv::ReplayOutcome::End;
    kv::ReplayOutcome o;
    try {
        kv::WebBackend page(wo);
        o = kv::replayRecording(rec, display, page, ro);
    } catch (const std::exception& e) {
        kv::webProgramEnded(1, e.what());
        return 1;
    }
    const int status = o.end == End::Finished ? 0 : o.end == End::Refused ? 2 : 1;
    kv::webProgramEnded(status, o.end == End::Finished ? "End of the replay"
                                                       : "Replay stopped: " + o.message);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    kv::ProgramOptions opts;
    kv::WebOptions wo;
    wo.fontDir = kFontDir;
    std::string replayFrom, resumeFrom;
    bool resume = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--fast") {
            opts.fast = true;
        } else if (a == "--aspect") {
            wo.aspect = true;
        } else if (a == "--phosphor=green") {
            wo.phosphor = kv::Phosphor::Green;
        } else if (a == "--phosphor=amber") {
            wo.phosphor = kv::Phosphor::Amber;
        } else if (a == "--resume" || a == "--resume=") {
            resume = true;
        } else if (a.substr(0, 9) == "--resume=") {
            resume = true;
            resumeFrom = std::string(a.substr(9));
        } else if (a.substr(0, 9) == "--replay=") {
            replayFrom = std::string(a.substr(9));
        } else if (a.substr(0, 11) == "--opponent=") {
            if (!kv::parseOpponent(a.substr(11), opts.opponent))
                std::fprintf(stderr, "korvalis: unknown opponent, the classic one plays\n");
        } else if (a.substr(0, 7) == "--seed=") {
            const std::string_view v = a.substr(7);
            uint64_t seed = 0;
            const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), seed);
            if (!v.empty() && ec == std::errc() && end == v.data() + v.size()) opts.seed = seed;
        }
    }
    wo.sound = !opts.fast;
    if (chdir(kPlayerDir) != 0) {
        std::fprintf(stderr, "korvalis: no player's folder %s\n", kPlayerDir);
        return 2;
    }
    prepareFolder();
    if (!replayFrom.empty()) return replay(replayFrom, opts.fast, wo);

    // Every battle is kept in recordings/ (the 50 most recent), to download from the page; a
    // visit that starts no battle leaves no recording. The newest, when it was cut off (a closed
    // page), is offered before the title screen; the "Resume" button asks for the one chosen, or
    // the latest cut off.
    kv::Session session;
    session.opts = opts;
    session.recorder.setOpponent(opts.opponent);
    session.recordFolder = "recordings";
    session.onlyBattles = true;
    if (resume) {
        kv::CutOffBattle b;
        std::string error;
        if (!(resumeFrom.empty() ? kv::latestCutOff("recordings", b, error)
                                 : kv::readCutOff(resumeFrom, b, error))) {
            kv::webProgramEnded(2, error);
            return 2;
        }
        session.resume = std::move(b);
    } else {
        session.offer = kv::newestCutOff("recordings");
        if (!session.offer) {
            try {
                kv::startFolderRecording(session);
            } catch (const kv::StartRefused& e) {
                std::fprintf(stderr, "korvalis: battles not recorded: %s\n", e.what());
            }
        }
    }

    kv::Display display;
    int status = 1;
    try {
        kv::WebBackend page(wo);
        status = kv::playSession(page, display, session);
    } catch (const kv::StartRefused& e) {
        kv::webProgramEnded(2, e.what());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "korvalis: fatal error: %s\n", e.what());
    }
    kv::webProgramEnded(status);
    return status;
}
