// korvalis: the game in a terminal.

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/files.h"
#include "flow/program.h"
#include "flow/recording.h"
#include "flow/recording_folder.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/headless/headless_backend.h"
#include "platform/replay_backend.h"
#include "platform/tty/tty_backend.h"
#include "platform/window/window_backend.h"

namespace {

// Printed on stderr after the reason of every refusal, and on stdout with kHelp for --help or -h.
constexpr const char* kUsage =
    "usage: korvalis [--ui=auto|tty|window] [--seed=N] [--fast] [--top-left] [--record=FILE]\n"
    "                [--aspect] [--phosphor=white|green|amber] [--opponent=classic|tactician]\n"
    "                [--replay=FILE [--ui=none]] [--help] [--version]";

// Shown only after kUsage on --help or -h. The replay exit statuses it names are the ones
// replayStatus and replay return.
constexpr const char* kHelp =
    "Korvalis: surface naval battles, played at the keyboard.\n"
    "\n"
    "Options:\n"
    "  --ui=auto|tty|window  where to play: tty in this terminal, window in a window of the\n"
    "                        desktop; auto (the default) opens the window when started\n"
    "                        without a terminal and a display is there, else the terminal\n"
    "  --aspect              window: show every screen at 4:3, as its monitor did\n"
    "  --phosphor=COLOUR     window: the two-colour screens in white (the default), green\n"
    "                        or amber\n"
    "  --seed=N              start the random numbers from N (a whole number), so a battle\n"
    "                        plays the same again; otherwise the time of day is used\n"
    "  --fast                pauses and tones take no time\n"
    "  --opponent=NAME       the computer's side in a game against the computer: classic (the\n"
    "                        default, steers straight for the enemy) or tactician (holds the\n"
    "                        range where its guns hurt most)\n"
    "  --top-left            keep the screen at the terminal's top-left corner; otherwise\n"
    "                        it is centred in a terminal larger than it\n"
    "  --record=FILE         play as usual and write a recording of the battles to FILE:\n"
    "                        the seeds, the scenario and land files read and every key\n"
    "  --record-folder=DIR   record into a new file of DIR named by date, time and scenario,\n"
    "                        keeping the 50 most recent (not with --record)\n"
    "  --replay=FILE         play a recording back, in a temporary folder of its own (your\n"
    "                        files are not touched); Esc stops it, --fast skips the pauses.\n"
    "                        Exit status 1 when it stops before its end (Esc, or the\n"
    "                        message says where), 2 when the file is refused\n"
    "  --ui=none             with --replay: no terminal; prints the last screen as text\n"
    "  --help                show this text\n"
    "  --version             show the version\n"
    "\n"
    "Scenarios (.kv), land files (.lnd) and KV.CFG are read from the current directory.\n"
    "In a terminal too small for the screen, make the window larger or press Esc to leave.\n"
    "At \"Enter Command\", Ctrl-P shows the messages of the battle so far.\n"
    "In the window: Alt+Enter switches full screen, F12 saves a picture of the screen (PNG,\n"
    "in the current directory), closing the window ends the program without a save.\n";

// Auto is settled in main: it becomes Window when autoChoosesWindow agrees, and otherwise stays
// Auto and plays in the terminal. None is accepted only with --replay, where a headless backend is
// used and the last screen is printed as text.
enum class Ui { Auto, Tty, Window, None };

// Every command-line refusal goes through here. The reason and the usage go to stderr, and main
// returns the 2 at once, so nothing after a refused option is looked at.
int refuse(const std::string& why) {
    std::fprintf(stderr, "korvalis: %s\n%s\n", why.c_str(), kUsage);
    return 2;
}

// 0 for a replay played to its end; 1 when it stopped before (Esc included); 2 when refused.
int replayStatus(const kv::ReplayOutcome& o) {
    using End = kv::ReplayOutcome::End;
    // Any end other than Finished and Refused, Interrupted among them, falls to 1.
    if (o.end == End::Finished) return 0;
    return o.end == End::Refused ? 2 : 1;
}

// What the too-small page adds when a display of fewer rows would fit this terminal: the VGA
// screen needs 30 rows, the EGA one 25.
std::vector<std::string> smallerModeHint(int needCols, int needRows, int haveCols, int haveRows) {
    // No hint for an EGA display (needRows 25 or fewer), nor for a terminal narrower than the
    // display or shorter than 25 rows. Example: the VGA screen at 80 x 30 in an 80 x 26 terminal
    // gives the three lines (30 > 25, 80 >= 80, 26 >= 25). In a 70 x 26 terminal it gives none.
    if (needRows <= 25 || haveCols < needCols || haveRows < 25) return {};
    return {"This terminal suits the EGA display (80 x 25). To change to it: leave with Esc,",
            "start Korvalis again, press Enter at the empty \"Enter Scenario:\" prompt and",
            "answer 2 at \"Enter monitor type:\"."};
}

// Shared by play and replay in the terminal. The screen is centred unless --top-left, and the
// backend is handed smallerModeHint to add to its too-small page. main also calls smallerModeHint
// itself after Esc on that page.
void setUpTerminal(kv::TtyBackend& tty, bool topLeft) {
    tty.setCentred(!topLeft);
    tty.setTooSmallHint(smallerModeHint);
}

// The message of a finished replay over the last rows of its last screen, then a key.
void showReplayEnd(kv::Display& display, kv::Backend& backend, const std::string& message) {
    // Drawn through a Console over the replay's own display and backend, so the message lies over
    // whatever the replay left on the screen.
    kv::Console con(display, backend);
    // Whole words to a row, as many rows as it takes, at the foot of the screen.
    const auto width = static_cast<size_t>(display.cols());
    // Starts with one empty row. A word is placed only when a space follows it.
    std::vector<std::string> rows(1);
    std::string word;
    // The trailing space makes the loop place the last word, "key.", which would otherwise be left
    // in word.
    const std::string text = message + ". Press a key. ";
    for (char c : text) {
        if (c != ' ') {
            word.push_back(c);
            continue;
        }
        // A word opens a new row when the row has text and a space plus the word would pass the
        // width. Example: width 80, a row of 75 characters and a 5-letter word give 75 + 1 + 5 =
        // 81 > 80, so a new row. A word longer than the width is cut to the width by the substr
        // below.
        if (!rows.back().empty() && rows.back().size() + 1 + word.size() > width) rows.emplace_back();
        if (!rows.back().empty()) rows.back().push_back(' ');
        rows.back() += word.substr(0, width);
        word.clear();
    }
    con.resetTextWindow();
    con.setColour(15, 1);
    // The rows end on the last screen row. With 25 screen rows and 2 message rows, first is 24, so
    // rows 24 and 25 are used. With more message rows than screen rows, max(1, ...) puts the top
    // ones on row 1, each written over the one before.
    const int first = display.rows() - static_cast<int>(rows.size()) + 1;
    for (size_t i = 0; i < rows.size(); ++i) {
        // Padding to the full width blanks what the last screen had under the message.
        rows[i].resize(width, ' ');
        con.locate(std::max(1, first + static_cast<int>(i)), 1);
        con.print(rows[i]);
    }
    // The cursor is left at the start of the bottom row while the key is awaited.
    con.locate(display.rows(), 1);
    con.flush();
    // readKey(-1) is asked again for as long as it returns an empty key; the first non-empty one
    // ends the wait.
    for (;;)
        if (!backend.readKey(-1).empty()) return;
}

// Returns the process status. It is 2 when the recording cannot be loaded or the screen cannot be
// opened, 1 when a PlayerLeft comes out of the window, and replayStatus of the outcome otherwise.
int replay(const std::string& path, Ui ui, bool fast, bool topLeft,
           const std::optional<kv::WindowOptions>& window) {
    kv::Recording rec;
    std::string error;
    // A load failure is reported with its own message and no usage text, since the options
    // themselves were accepted.
    if (!kv::loadRecording(path, rec, error)) {
        std::fprintf(stderr, "korvalis: %s\n", error.c_str());
        return 2;
    }
    kv::Display display;
    kv::ReplayOptions ro;
    // Headless: ro keeps its defaults, as fast and keyDelayMs are set only further down. The last
    // screen goes to stdout, the message to stderr, and there is no end message and no wait for a
    // key.
    if (ui == Ui::None) {
        kv::HeadlessBackend screen;
        const kv::ReplayOutcome o = kv::replayRecording(rec, display, screen, ro);
        std::printf("%s\n", kv::screenText(display).c_str());
        std::fprintf(stderr, "korvalis: %s\n", o.message.c_str());
        return replayStatus(o);
    }
    ro.fast = fast;
    // 120 ms between the recorded keys, or none with --fast.
    ro.keyDelayMs = fast ? 0 : 120;  // typing a person can follow
    kv::ReplayOutcome o;
    if (window) {
        try {
            kv::WindowBackend screen(*window);
            o = kv::replayRecording(rec, display, screen, ro);
            // Interrupted (Esc) goes straight to the status, without the end message or a key.
            // Finished and every other stop show their message and wait for a key.
            if (o.end != kv::ReplayOutcome::End::Interrupted)
                showReplayEnd(display, screen, o.end == kv::ReplayOutcome::End::Finished
                                                   ? "End of the replay"
                                                   : "Replay stopped: " + o.message);
        } catch (const kv::WindowError& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 2;
        } catch (const kv::PlayerLeft&) {
            return 1;  // the window closed before the end
        }
        // The outcome message goes to stderr once the WindowBackend is out of scope, even when it
        // was already shown over the screen.
        std::fprintf(stderr, "korvalis: %s\n", o.message.c_str());
        return replayStatus(o);
    }
    // Terminal replay. main has already checked that stdin and stdout are terminals for this path.
    try {
        kv::TtyBackend screen;
        setUpTerminal(screen, topLeft);
        o = kv::replayRecording(rec, display, screen, ro);
        if (o.end != kv::ReplayOutcome::End::Interrupted) {
            // Any std::exception while the end message is shown or a key is awaited is dropped, so
            // the replay's own outcome still decides the message and the status.
            try {
                showReplayEnd(display, screen, o.end == kv::ReplayOutcome::End::Finished
                                                   ? "End of the replay"
                                                   : "Replay stopped: " + o.message);
            } catch (const std::exception&) {
            }
        }
    } catch (const kv::TerminalError& e) {
        // A TerminalError from opening the terminal or from the replay itself ends with 2.
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    // Printed once the TtyBackend has gone out of scope at the end of the try block.
    std::fprintf(stderr, "korvalis: %s\n", o.message.c_str());
    return replayStatus(o);
}

// Whether --ui=auto plays in a window: started without a terminal (from a desktop menu) and a
// display to open it on.
bool autoChoosesWindow() {
    // Started with both stdin and stdout on a terminal, auto never picks the window, even when a
    // display is there.
    if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) return false;
    const char* x = std::getenv("DISPLAY");
    const char* wl = std::getenv("WAYLAND_DISPLAY");
    // DISPLAY and WAYLAND_DISPLAY each count as absent when unset or empty. Only when one of them
    // has a value is the backend's own availability check asked.
    if ((x == nullptr || *x == 0) && (wl == nullptr || *wl == 0)) return false;
    return kv::WindowBackend::available();
}

// The game in a window. Closing the window ends it as leaving does: no save, status 0.
int playInWindow(kv::ProgramOptions opts, const kv::WindowOptions& wo, kv::Recorder& recorder,
                 bool recording) {
    // The display outlives the window and console built in the try, as the window replay does with
    // its display.
    kv::Display display;
    int status = 0;
    try {
        // A copy, so that the sound follows --fast without changing the caller's options.
        kv::WindowOptions o = wo;
        o.sound = !opts.fast;
        kv::WindowBackend window(o);
        // The wrapper hands every key it passes on to the recorder. It is built even when nothing
        // is recorded, but it is used only when recording is true.
        kv::KeyRecordingBackend rec(window, [&recorder](const kv::Key& k) { recorder.key(k); });
        kv::Backend& backend = recording ? static_cast<kv::Backend&>(rec) : window;
        kv::Console con(display, backend);
        con.setFast(opts.fast);
        try {
            // The recording is finished only when runProgram returns normally. A PlayerLeft or
            // another exception leaves without recorder.finish.
            status = kv::runProgram(con, opts);
            if (recording) recorder.finish();
        } catch (const kv::PlayerLeft&) {
            // Closing the window ends the game with status 0, as the comment above the function
            // says, without finishing the recording.
            return 0;
        } catch (const std::exception& e) {
            // Any other exception from the game is reported as fatal with status 1.
            std::fprintf(stderr, "korvalis: fatal error: %s\n", e.what());
            return 1;
        }
    } catch (const kv::WindowError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    return status;
}

}  // namespace

// Every option is read before anything starts; --help and --version end the program at once
// wherever they stand. After that come the replay checks, then the terminal or window choice, the
// recording set-up and finally the game.
int main(int argc, char** argv) {
    kv::ProgramOptions opts;
    Ui ui = Ui::Auto;
    std::string recordTo, replayFrom, recordFolder;
    bool topLeft = false;
    bool opponentGiven = false;
    kv::WindowOptions windowOpts;
    // Each option is one argument in the NAME=VALUE form. A later option of the same kind
    // overrides an earlier one.
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--help" || a == "-h") {
            std::printf("%s\n\n%s", kUsage, kHelp);
            return 0;
        }
        if (a == "--version") {
            std::printf("korvalis %s\n", KV_VERSION);
            return 0;
        }
        if (a == "--fast") {
            opts.fast = true;
        } else if (a == "--top-left") {
            topLeft = true;
        } else if (a == "--aspect") {
            windowOpts.aspect = true;
        } else if (a.starts_with("--phosphor=")) {
            // 11 is the length of "--phosphor=".
            const std::string_view v = a.substr(11);
            if (v == "white") windowOpts.phosphor = kv::Phosphor::White;
            else if (v == "green") windowOpts.phosphor = kv::Phosphor::Green;
            else if (v == "amber") windowOpts.phosphor = kv::Phosphor::Amber;
            else return refuse("unknown phosphor '" + std::string(v) + "' (white, green or amber)");
        } else if (a.starts_with("--ui=")) {
            // 5 is the length of "--ui=". An empty value, as in "--ui=", is refused as unknown.
            const std::string_view v = a.substr(5);
            if (v == "auto") ui = Ui::Auto;
            else if (v == "tty") ui = Ui::Tty;
            else if (v == "window") ui = Ui::Window;
            else if (v == "none") ui = Ui::None;
            else return refuse("unknown interface '" + std::string(v) + "' (auto, tty or window)");
        } else if (a.starts_with("--record=") && a.size() > 9) {
            // 9 is the length of "--record=". The size test sends an empty "--record=" on to the
            // unknown-option refusal.
            recordTo = std::string(a.substr(9));
        } else if (a.starts_with("--record-folder=") && a.size() > 16) {
            // 16 is the length of "--record-folder=". "--record-folder=DIR" does not match the
            // "--record=" test above, because a '-' follows "record" there.
            recordFolder = std::string(a.substr(16));
        } else if (a.starts_with("--replay=") && a.size() > 9) {
            replayFrom = std::string(a.substr(9));
        } else if (a.starts_with("--opponent=")) {
            // 11 is the length of "--opponent=". opponentGiven lets a replay refuse the option
            // even when the value given is the default.
            const std::string_view v = a.substr(11);
            if (!kv::parseOpponent(v, opts.opponent))
                return refuse("unknown opponent '" + std::string(v) + "' (classic or tactician)");
            opponentGiven = true;
        } else if (a.starts_with("--seed=")) {
            const std::string_view v = a.substr(7);
            uint64_t seed = 0;
            // from_chars accepts no sign or blanks, and gives result_out_of_range past the largest
            // uint64_t. The end test refuses trailing text: "12x" stops at 'x'. An empty value, as
            // in "--seed=", is refused by the v.empty() test.
            const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), seed);
            if (v.empty() || ec != std::errc() || end != v.data() + v.size())
                return refuse("--seed needs a whole number, not '" + std::string(v) + "'");
            opts.seed = seed;
        } else {
            return refuse("unknown option '" + std::string(a) + "'");
        }
    }

    // The replay conflicts are checked only after all options are read, so their order on the
    // command line does not matter.
    if (!replayFrom.empty()) {
        if (!recordTo.empty()) return refuse("--record and --replay cannot be used together");
        if (opts.seed) return refuse("--seed cannot be used with --replay: the recording holds its seeds");
        if (opponentGiven)
            return refuse("--opponent cannot be used with --replay: the recording names its opponent");
        // As for play below, auto becomes the window only when autoChoosesWindow agrees.
        if (ui == Ui::Auto && autoChoosesWindow()) ui = Ui::Window;
        if (ui == Ui::Window) {
            // Sound is set here for the replay window; playInWindow sets its own copy for play.
            windowOpts.sound = !opts.fast;
            return replay(replayFrom, ui, opts.fast, topLeft, windowOpts);
        }
        // Tty and an undecided Auto both need stdin and stdout to be terminals; None does not.
        if (ui != Ui::None && (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))) {
            std::fprintf(stderr, "korvalis: needs a terminal: standard input and output must be a terminal (or --ui=none)\n");
            return 2;
        }
        return replay(replayFrom, ui, opts.fast, topLeft, std::nullopt);
    }
    // With no --replay, None is refused.
    if (ui == Ui::None) return refuse("--ui=none is only for --replay");
    if (ui == Ui::Auto && autoChoosesWindow()) ui = Ui::Window;
    // The window does not need a terminal, since it is the choice when started without one.
    if (ui != Ui::Window && (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))) {
        std::fprintf(stderr, "korvalis: needs a terminal: standard input and output must be a terminal\n");
        return 2;
    }

    // Temporary files of saves ended midway by an earlier game (its process gone) are cleared.
    kv::removeLeftTemporaries(".");

    // A recording is started before the terminal, so that a file that cannot be written is
    // said plainly.
    kv::Recorder recorder;
    // The opponent is given to the recorder before either way of recording starts.
    recorder.setOpponent(opts.opponent);
    // The folder is handed the same recorder that the key wrappers below feed.
    kv::RecordingFolder folder(recorder);
    // When both --record and --record-folder are given, --record is used and the folder is never
    // started.
    if (recordTo.empty() && !recordFolder.empty()) {
        std::string error;
        // std::time(nullptr) is the moment handed to the folder, whose files the help text says
        // are named by date and time.
        if (!folder.start(recordFolder, std::time(nullptr), error)) {
            std::fprintf(stderr, "korvalis: %s\n", error.c_str());
            return 2;
        }
        // runProgram receives the observer through opts: the folder when recording into a folder,
        // the recorder for a single file.
        opts.observer = &folder;
        // recordTo takes the folder's file path, so the later recordTo.empty() tests turn on key
        // recording and finish for a folder too.
        recordTo = folder.path();
    } else if (!recordTo.empty()) {
        std::string error;
        if (!recorder.start(recordTo, error)) {
            std::fprintf(stderr, "korvalis: %s\n", error.c_str());
            return 2;
        }
        opts.observer = &recorder;
    }

    // recordTo is not empty whenever either kind of recording was started above.
    if (ui == Ui::Window) return playInWindow(opts, windowOpts, recorder, !recordTo.empty());

    kv::Display display;
    int status = 0;
    try {
        // The terminal is opened only after the recording file has been started, as the comment
        // above the recorder says.
        kv::TtyBackend tty;
        setUpTerminal(tty, topLeft);
        kv::KeyRecordingBackend recording(tty, [&recorder](const kv::Key& k) { recorder.key(k); });
        // The keys pass through the recording wrapper only when recording.
        kv::Backend& backend = recordTo.empty() ? static_cast<kv::Backend&>(tty) : recording;
        kv::Console con(display, backend);
        con.setFast(opts.fast);
        try {
            status = kv::runProgram(con, opts);
            // As in the window, the recording is finished only when runProgram returns normally.
            if (!recordTo.empty()) recorder.finish();
        } catch (const kv::PlayerLeft& e) {
            // Esc on the too-small page: the terminal comes back with the advice still to read.
            tty.shutdown();
            // Printed after tty.shutdown, so the reason appears on the ordinary terminal and not
            // on the game's screen.
            std::fprintf(stderr, "korvalis: left: %s\n", e.what());
            // Zero-filled, so a failed ioctl leaves 0 columns and 0 rows; smallerModeHint then
            // gives no lines, since it needs at least 25 rows.
            winsize ws{};
            ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws);
            // The display still holds the mode the game was using, so the hint appears only for
            // the VGA screen in a terminal where the EGA one would fit.
            for (const std::string& line : smallerModeHint(display.cols(), display.rows(),
                                                           ws.ws_col, ws.ws_row))
                std::fprintf(stderr, "%s\n", line.c_str());
            // Leaving by Esc counts as a normal end: status 0, with no recording finished.
            return 0;
        } catch (const std::exception& e) {
            // The terminal is shut down before the fatal message, so the message is not lost on
            // the game's screen.
            tty.shutdown();
            std::fprintf(stderr, "korvalis: fatal error: %s\n", e.what());
            return 1;
        }
    } catch (const kv::TerminalError& e) {
        // A TerminalError from opening or running the terminal ends with 2, as a replay in the
        // terminal does.
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    return status;
}
