#pragma once
// A run of the game as a front end starts it (the terminal, the window, the web page): recorded
// or not; with a record folder, the offer of its newest battle cut off; then the resumed battle
// or a new one.

#include <optional>
#include <stdexcept>
#include <string>

#include "flow/program.h"
#include "flow/recorder.h"
#include "flow/recording_folder.h"
#include "flow/resume.h"
#include "platform/backend.h"
#include "platform/display.h"

namespace kv {

// A start that cannot go on: the front end says the message once the screen is closed.
struct StartRefused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What a run of the game records and whether it resumes a battle.
struct Session {
    ProgramOptions opts;
    Recorder recorder;
    RecordingFolder folder{recorder};
    bool recording = false;                  // keys go to the recorder
    std::string recordFolder;                // where a new recording goes after "N" to the offer
    bool onlyBattles = false;                // the folder's file is made when a battle begins
    std::optional<CutOffBattle> resume;      // --resume, or "Y" to the offer
    std::optional<CutOffBattle> offer;       // the newest recording of the folder, cut off
};

// Starts a new recording in s.recordFolder; StartRefused when it cannot be written.
void startFolderRecording(Session& s);

// Runs the program on `screen` into `display`: first the offer of a battle cut off, then the
// resumed battle or a new one. Returns the program's exit status; StartRefused when it cannot
// begin (a resumption that no longer replays, with no record folder to start afresh in).
int playSession(Backend& screen, Display& display, Session& s);

}  // namespace kv
