// The run of the game a front end starts: the offer, a resumed battle, or a new one.
#include "flow/play_session.h"

#include <ctime>
#include <utility>

#include "platform/console.h"
#include "platform/replay_backend.h"

namespace kv {

void startFolderRecording(Session& s) {
    std::string error;
    if (!s.folder.start(s.recordFolder, std::time(nullptr), error, s.onlyBattles))
        throw StartRefused(error);
    s.opts.observer = &s.folder;
    s.recording = true;
    s.recorder.setDurable(true);
}

namespace {

// Why the battle offered cannot be resumed, on a screen of its own, then a key.
void showRefusal(Backend& screen, const std::string& why) {
    Display d;
    Console con(d, screen);
    con.setColour(12, 0);
    con.cls();
    const std::string text = "The battle cannot be resumed: " + why;
    for (size_t i = 0; i < text.size(); i += 78) {
        con.locate(8 + static_cast<int>(i / 78), 2);
        con.print(text.substr(i, 78));
    }
    con.setColour(7, 0);
    con.locate(20, 2);
    con.print("The recording is kept as it was. Press a key to start afresh.");
    con.waitKey();
}

}  // namespace

int playSession(Backend& screen, Display& display, Session& s) {
    if (s.offer) {
        Display asked;
        Console con(asked, screen);
        if (offerResume(con, *s.offer)) s.resume = std::move(s.offer);
        s.offer.reset();
        if (!s.resume) startFolderRecording(s);
    }
    if (s.resume) {
        const bool afresh = !s.recordFolder.empty();  // a refusal starts a new battle there
        std::string refusal;
        {
            Recorder recorder;
            Resumption res(*s.resume, recorder);
            std::string error;
            if (!res.start(error)) {
                refusal = error;
            } else {
                recorder.setDurable(true);
                KeyRecordingBackend keys(screen, [&recorder](const Key& k) { recorder.key(k); });
                Console con(display, res.backend(keys));
                ProgramOptions opts = s.opts;
                opts.opponent = s.resume->rec.opponent;  // the battle goes on against its own
                opts.observer = &res;
                try {
                    const int status = runProgram(con, opts);
                    res.programEnded();
                    recorder.finish();
                    return status;
                } catch (const ReplayStop& e) {
                    refusal = res.refusal(e);
                }
            }
        }
        if (!afresh) throw StartRefused(refusal);
        // Said on the screen, and a new battle begins.
        showRefusal(screen, refusal);
        display = Display();
        s.resume.reset();
        startFolderRecording(s);
    }
    KeyRecordingBackend keys(screen, [&s](const Key& k) { s.recorder.key(k); });
    Console con(display, s.recording ? static_cast<Backend&>(keys) : screen);
    con.setFast(s.opts.fast);
    const int status = runProgram(con, s.opts);
    if (s.recording) s.recorder.finish();
    return status;
}

}  // namespace kv
