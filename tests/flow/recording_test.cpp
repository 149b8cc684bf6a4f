// Recorded battles: a scripted session recorded through the key-recording backend, then played
// back; damaged, edited, cut and foreign recordings; the replay's own directory.
#include "flow/recording.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

#include "core/scenario_text.h"
#include "core/ship_fields.h"
#include "flow_fixture.h"
#include "platform/replay_backend.h"

namespace kvtest {
namespace {

namespace fs = std::filesystem;

// Every line's check computed anew, as if the recording had been written so (a forged edit).
std::string resign(const std::string& text) {
    std::istringstream in(text);
    std::string out, line;
    uint32_t chain = 0;
    while (std::getline(in, line)) {
        const std::string body = line.substr(0, line.rfind(" #"));
        chain = recordingLineCheck(chain, body);
        char check[16];
        std::snprintf(check, sizeof check, "%08x", chain);
        out += body + " #" + check + "\n";
    }
    return out;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

std::string join(const std::vector<std::string>& ls, size_t n) {
    std::string out;
    for (size_t i = 0; i < n && i < ls.size(); ++i) out += ls[i] + "\n";
    return out;
}

// Regular files of the current directory with their contents.
std::map<std::string, std::string> directory() {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator("."))
        if (e.is_regular_file()) {
            std::ifstream in(e.path(), std::ios::binary);
            out[e.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
        }
    return out;
}

class RecordingTest : public FlowTest {
protected:
    // Two battles: in the first, with two players, two minutes of "0" for both ships, then a
    // save as "save1" and no more; in the second, against the computer, the saved battle is
    // loaded (a file the recording does not hold: the replay makes it again) and left after one
    // minute. The ships carry no guns and no torpedoes: nobody can fire, so neither battle ends
    // or disengages early, and the keys fall where the script puts them whatever the computer
    // orders for its ship.
    void SetUp() override {
        FlowTest::SetUp();
        writeFile("KV.CFG", "2\n");
        addShip(ship("Alpha", 0));
        s.ship(1).x = 0, s.ship(1).y = 0, s.ship(1).orderedSpeed = 10, s.ship(1).speed = 10;
        addShip(ship("Bravo", 1));
        s.ship(2).x = 3, s.ship(2).y = 4, s.ship(2).orderedSpeed = 12, s.ship(2).speed = 12;
        s.ship(2).course = 180, s.ship(2).orderedCourse = 180;
        writeScenario("ALPHA.KV");
        writeFile("ALPHA.KVS", "minutes = 30\n");  // its settings, read with it
        writeFile("OTHER.KV", "not read by the battle");
        writeFile("notes.txt", "not a battle file");
    }

    // Plays the script with a recorder attached; returns the recording's text.
    std::string record(const std::string& path = "battle.kvr", Opponent opponent = Opponent::Classic) {
        HeadlessBackend keys;
        keys.typeLine("alpha");
        keys.typeLine("5");
        keys.typeLine("2");
        keys.typeLine("Blue");
        keys.typeLine("Red");
        keys.type("0000");       // minutes 1 and 2
        keys.type("Q");
        keys.typeLine("save1");
        keys.typeLine("N");
        keys.typeLine("P");
        keys.typeLine("save1");  // the second battle, from the save
        keys.typeLine("5");
        keys.typeLine("1");      // against the computer
        keys.typeLine("1");
        keys.type("0");          // minute 1, ship 1; ship 2's turns are the computer's
        keys.type("Q");          // minute 2
        keys.typeLine("");       // not saved
        keys.typeLine("N");
        keys.typeLine("R");
        Recorder rec;
        rec.setOpponent(opponent);
        std::string error;
        EXPECT_TRUE(rec.start(path, error)) << error;
        KeyRecordingBackend recording(keys, [&rec](const Key& k) { rec.key(k); });
        Display d;
        Console c(d, recording);
        ProgramOptions po;
        po.seed = 4242;
        po.fast = true;
        po.observer = &rec;
        po.opponent = opponent;
        EXPECT_EQ(runProgram(c, po), 0);
        rec.finish();
        EXPECT_EQ(keys.keysLeft(), 0u);
        recordedScreen = screenText(d);
        recordedSum = rec.lastChecksum();
        return readFile(path);
    }

    ReplayOutcome replay(const std::string& text, Display& d) {
        Recording r;
        std::string error;
        EXPECT_TRUE(parseRecording(text, r, error)) << error;
        HeadlessBackend screen;
        return replayRecording(r, d, screen, ReplayOptions{});
    }

    std::string refusal(const std::string& text) {
        Recording r;
        std::string error;
        EXPECT_FALSE(parseRecording(text, r, error));
        return error;
    }

    std::string recordedScreen;
    uint64_t recordedSum = 0;
};

TEST_F(RecordingTest, ReplayReachesTheSameScreenAndStateWithoutTouchingThePlayersFiles) {
    const std::string text = record();
    // The files present at the start are named; only the one read is kept, once; the save made
    // during the recording is not kept; "KV.CFG" is kept as its mode.
    EXPECT_NE(text.find("config 2 #"), std::string::npos);
    EXPECT_EQ(text.find("opponent"), std::string::npos);  // the classic one goes unnamed
    EXPECT_NE(text.find("name ALPHA.KV #"), std::string::npos);
    EXPECT_NE(text.find("name OTHER.KV #"), std::string::npos);
    EXPECT_EQ(text.find("notes.txt"), std::string::npos);
    EXPECT_NE(text.find("file ALPHA.KV "), std::string::npos);
    EXPECT_NE(text.find("name ALPHA.KVS #"), std::string::npos);
    EXPECT_NE(text.find("file ALPHA.KVS "), std::string::npos);
    EXPECT_EQ(text.find("file OTHER.KV"), std::string::npos);
    EXPECT_EQ(text.find("save1.kv"), std::string::npos);
    EXPECT_NE(text.find("seed 4242 #"), text.rfind("seed 4242 #"));  // one for each battle
    EXPECT_NE(text.find("sum 1 2 "), std::string::npos);
    EXPECT_NE(text.find("sum 2 1 "), std::string::npos);
    EXPECT_NE(text.find("over 2 2 "), std::string::npos);  // ship 2 took no key in minute 1
    EXPECT_TRUE(text.ends_with(lines(text).back() + "\n"));
    EXPECT_TRUE(lines(text).back().starts_with("end #"));

    // The player's directory changes under the replay: its scenario is another battle now.
    writeFile("ALPHA.KV", "something else entirely");
    const auto before = directory();
    const fs::path here = fs::current_path();
    // A temporary folder of this test's own, so that replays run by other tests at the same
    // time are not counted.
    const fs::path privateTmp = fs::absolute("private-tmp");
    fs::create_directory(privateTmp);
    const char* oldTmp = std::getenv("TMPDIR");
    const std::string savedTmp = oldTmp ? oldTmp : "";
    setenv("TMPDIR", privateTmp.c_str(), 1);
    const auto replayDirs = [&] {
        int n = 0;
        for (const auto& e : fs::directory_iterator(privateTmp))
            n += e.path().filename().string().starts_with("korvalis-replay-");
        return n;
    };
    const int dirsBefore = replayDirs();
    Display d;
    const ReplayOutcome o = replay(text, d);
    const int dirsAfter = replayDirs();
    if (oldTmp) setenv("TMPDIR", savedTmp.c_str(), 1); else unsetenv("TMPDIR");
    fs::remove_all(privateTmp);
    EXPECT_EQ(o.end, ReplayOutcome::End::Finished) << o.message;
    EXPECT_EQ(o.message, "replay complete (" + std::to_string(o.keysUsed) + " keys)");
    EXPECT_EQ(screenText(d), recordedScreen);
    EXPECT_EQ(o.finalChecksum, recordedSum);
    EXPECT_EQ(fs::current_path(), here);
    EXPECT_EQ(directory(), before);        // the save of the replay went elsewhere
    EXPECT_EQ(dirsAfter, dirsBefore);      // and that place is gone
}

TEST_F(RecordingTest, TheOpponentIsNamedAndReplaysWithTheRecording) {
    const std::string text = record("tactician.kvr", Opponent::Tactician);
    ASSERT_NE(text.find("\nopponent tactician #"), std::string::npos);
    Display d;
    const ReplayOutcome o = replay(text, d);
    EXPECT_EQ(o.end, ReplayOutcome::End::Finished) << o.message;
    EXPECT_EQ(o.finalChecksum, recordedSum);
    // Without the line the classic opponent commands, and the battle goes otherwise.
    std::string classic;
    for (const std::string& l : lines(text))
        if (!l.starts_with("opponent ")) classic += l + "\n";
    Display d2;
    EXPECT_EQ(replay(resign(classic), d2).end, ReplayOutcome::End::Mismatch);
}

TEST_F(RecordingTest, CutRecordingStopsSayingWhere) {
    const std::vector<std::string> ls = lines(record());
    // Up to and including the sum of minute 2 of the first battle: its keys end in that minute.
    size_t n = 0, keys = 0;
    while (n < ls.size() && !ls[n].starts_with("sum 1 2 ")) keys += ls[n++].starts_with("key ");
    ASSERT_LT(n, ls.size());
    Display d;
    ReplayOutcome o = replay(join(ls, n + 1), d);
    EXPECT_EQ(o.end, ReplayOutcome::End::RecordingEnds);
    EXPECT_EQ(o.message, "recording ends at key " + std::to_string(keys) + ", in the minute 2 order phase");
    EXPECT_EQ(o.keysUsed, keys);

    // A crash in the middle of a line: the cut line is dropped and said.
    std::string cut = join(ls, n + 2);
    cut.resize(cut.size() - 5);
    o = replay(cut, d);
    EXPECT_EQ(o.end, ReplayOutcome::End::RecordingEnds);
    EXPECT_EQ(o.message.rfind("recording is cut short at key ", 0), 0u) << o.message;

    // Cut in the second battle: the battle is named.
    size_t m = ls.size() - 1;
    while (m > 0 && !ls[m].starts_with("sum 2 1 ")) --m;
    o = replay(join(ls, m + 1), d);
    EXPECT_NE(o.message.find(", in battle 2, the minute 1 order phase"), std::string::npos) << o.message;
}

TEST_F(RecordingTest, EditsAreFoundByLineAndChangedRulesByMinute) {
    const std::string text = record();
    std::vector<std::string> ls = lines(text);
    size_t k = 0;
    while (!ls[k].starts_with("key ")) ++k;

    // A key changed by hand, its check left as it was.
    std::vector<std::string> edited = ls;
    edited[k][6] = edited[k][6] == '9' ? '8' : '9';
    EXPECT_EQ(refusal(join(edited, edited.size())),
              "line " + std::to_string(k + 1) + ": damaged or edited (its check does not match)");
    // A line taken out: the next line's check no longer follows.
    edited = ls;
    edited.erase(edited.begin() + static_cast<std::ptrdiff_t>(k));
    EXPECT_EQ(refusal(join(edited, edited.size())),
              "line " + std::to_string(k + 1) + ": damaged or edited (its check does not match)");

    // A state check changed with every line check made to fit: what a change of the rules since
    // the recording looks like.
    edited = ls;
    size_t sum = 0;
    while (!edited[sum].starts_with("sum 1 2 ")) ++sum;
    edited[sum][9] = edited[sum][9] == 'f' ? '0' : 'f';
    Display d;
    ReplayOutcome o = replay(resign(join(edited, edited.size())), d);
    EXPECT_EQ(o.end, ReplayOutcome::End::Mismatch);
    EXPECT_EQ(o.message.rfind("replay no longer matches the recording at minute 2 (key ", 0), 0u)
        << o.message;
    EXPECT_NE(o.message.find(", state "), std::string::npos) << o.message;
    // Recorded by this very version, so it is not the rules that changed.
    EXPECT_NE(o.message.find("): it was recorded by this version, so the recording was edited"),
              std::string::npos)
        << o.message;
    EXPECT_EQ(o.message.find("rules have changed"), std::string::npos) << o.message;

    // The last keys taken out (and the lines re-signed): a whole recording whose keys run out.
    edited = ls;
    size_t last = edited.size() - 1;
    while (!edited[last].starts_with("key ")) --last;
    edited.erase(edited.begin() + static_cast<std::ptrdiff_t>(last));
    o = replay(resign(join(edited, edited.size())), d);
    EXPECT_EQ(o.end, ReplayOutcome::End::Mismatch);
    EXPECT_NE(o.message.find("its keys run out at key"), std::string::npos) << o.message;
    EXPECT_NE(o.message.find("in battle 2, the final report"), std::string::npos) << o.message;

    // One key too many: the program ends before the recording does.
    edited = ls;
    edited.insert(edited.end() - 1, "key C 13 #00000000");
    o = replay(resign(join(edited, edited.size())), d);
    EXPECT_EQ(o.end, ReplayOutcome::End::Mismatch);
    EXPECT_NE(o.message.find("with 1 of its"), std::string::npos) << o.message;
}

TEST_F(RecordingTest, ForeignAndDamagedFilesAreRefusedWithOneLine) {
    const std::string head = "korvalis-recording 1 2.54 #00000000\nconfig 2 #0\n";
    struct Case {
        std::string text;
        std::string error;
    } cases[] = {
        {"", "not a korvalis recording (empty)"},
        {"hello world\n", "not a korvalis recording"},
        {resign("korvalis-recording 2 9.99 #0\nconfig 2 #0\n"),
         "recording format 2, but this program reads format 1"},
        {"korvalis-recording 1 2.54\n", "line 1: damaged or edited (its check is missing)"},
        {resign(head + "name ../ESCAPE.KV #0\n"), "line 3: '../ESCAPE.KV' is not a plain file name"},
        {resign(head + "file A.KV 3 QUJD #0\n"), "line 3: A.KV was not named at the start"},
        {resign(head + "name A.KV #0\nfile A.KV 4 QUJD #0\n"),
         "line 4: the contents of A.KV are damaged"},
        {resign(head + "name A.KV #0\nfile A.KV 3 QU*D #0\n"),
         "line 4: the contents of A.KV are damaged"},
        {resign(head + "key Z 65 #0\n"), "line 3: unknown entry 'key Z 65'"},
        {resign(head + "sum 1 2 12345 #0\n"), "line 3: bad state check"},
        {resign(head + "config 7 #0\n"), "line 3: bad display mode"},
        {resign(head + "opponent cunning #0\n"), "line 3: unknown opponent"},
        {resign(head + "end #0\nkey C 65 #0\n"), "line 4: entries after the end of the recording"},
    };
    for (const Case& c : cases) EXPECT_EQ(refusal(c.text), c.error) << c.text;

    // A file named and kept arrives in the replay's directory with its contents; one only named
    // arrives empty.
    Recording r;
    std::string error;
    ASSERT_TRUE(parseRecording(resign(head + "name a.kv #0\nname B.LND #0\nfile a.kv 3 QUJD #0\n"), r,
                               error))
        << error;
    const fs::path here = fs::current_path();
    {
        ReplayDirectory dir;
        ASSERT_TRUE(dir.enter(r, error)) << error;
        EXPECT_EQ(fs::current_path(), fs::path(dir.path()));
        EXPECT_EQ(readFile("a.kv"), "ABC");
        EXPECT_EQ(readFile("B.LND"), "");
        EXPECT_EQ(readFile("KV.CFG"), "2\n");
    }
    EXPECT_EQ(fs::current_path(), here);
}

// A crafted recording's names, version and unknown lines reach the reason as the screen shows
// them: no escape sequence (C0 or C1) gets through to the terminal that prints it.
TEST_F(RecordingTest, RefusalsShowNoControlBytes) {
    const std::string head = "korvalis-recording 1 2.54 #00000000\nconfig 2 #0\n";
    struct Case {
        std::string text;
        std::string error;
    } cases[] = {
        {resign(head + "name A\x1b]0;pwned\x07.KV #0\n"),
         "line 3: 'A?]0;pwned?.KV' is not a plain file name"},
        {resign(head + "name \xc2\x9b" "2J.KV #0\nname \xc2\x9b" "2J.KV #0\n"), "line 4: ?2J.KV named twice"},
        {resign(head + "\x1b[2J\x9b" "31m #0\n"), "line 3: unknown entry '?[2J?31m'"},
        {resign("korvalis-recording 2 \x1b[5m #0\n"),
         "recording format 2, but this program reads format 1"},
    };
    for (const Case& c : cases) {
        TempDir::write("crafted.kvr", c.text);
        Recording r;
        std::string error;
        EXPECT_FALSE(loadRecording("crafted.kvr", r, error));
        EXPECT_EQ(error, "crafted.kvr: " + c.error);
    }
    // The version a recording names is shown as text too.
    Recording r;
    std::string error;
    ASSERT_TRUE(parseRecording(resign("korvalis-recording 1 \x1b[5m9.9 #0\nend #0\n"), r, error))
        << error;
    TempDir::write("crafted.kvr", resign("korvalis-recording 1 \x1b[5m9.9 #0\nend #0\n"));
    ASSERT_TRUE(loadRecording("crafted.kvr", r, error)) << error;
    EXPECT_EQ(r.programVersion, "?[5m9.9");
}

TEST_F(RecordingTest, AReplayFolderLeftByAnEndedProcessGoesAndAPipeIsNeverRecordedInto) {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    const fs::path tmp = fs::temp_directory_path();
    const fs::path left = tmp / ("korvalis-replay-" + std::to_string(child) + "-AbC123");
    const fs::path live = tmp / ("korvalis-replay-" + std::to_string(getpid()) + "-AbC123");
    fs::create_directories(left / "sub");
    writeFile((left / "sub" / "A.KV").string(), "x");
    fs::create_directories(live);
    Recording r;
    std::string error;
    ASSERT_TRUE(parseRecording(resign("korvalis-recording 1 2.54 #0\nconfig 2 #0\n"), r, error))
        << error;
    {
        ReplayDirectory dir;
        ASSERT_TRUE(dir.enter(r, error)) << error;
        EXPECT_FALSE(fs::exists(left));
        EXPECT_TRUE(fs::exists(live));
    }
    fs::remove_all(live);

    ASSERT_EQ(mkfifo("PIPE.KVR", 0644), 0);
    Recorder rec;
    EXPECT_FALSE(rec.start("PIPE.KVR", error));
    EXPECT_EQ(error, "PIPE.KVR: not a regular file");
    EXPECT_TRUE(fs::is_fifo("PIPE.KVR"));
}

TEST_F(RecordingTest, ReplayBackendFeedsKeysOnWaitsOnlyAndStopsOnEsc) {
    HeadlessBackend viewer;
    std::vector<Key> recorded = {Key::ch('A'), Key::ext(scan::Up)};
    size_t next = 0;
    KeyReplayBackend b(viewer, [&] { return recorded.at(next++); }, 100);
    viewer.pushChar('z');  // typed by the viewer: not passed on
    EXPECT_TRUE(b.readKey(0).empty());
    EXPECT_TRUE(b.readKey(500).empty());  // a pause lasts its time
    EXPECT_EQ(viewer.nowMs(), 500u);
    EXPECT_EQ(b.readKey(-1), Key::ch('A'));
    EXPECT_EQ(viewer.nowMs(), 600u);      // typed at a pace a person can follow
    viewer.pushChar(27);
    EXPECT_THROW(b.readKey(-1), ReplayInterrupted);
    EXPECT_EQ(next, 1u);
}

TEST_F(RecordingTest, ChecksumFollowsEveryKindOfField) {
    BattleState a;
    clearBattleState(a);
    a.shipCount = 1;
    a.ship(1).name = "Alpha";
    const uint64_t base = battleChecksum(a, nullptr);
    EXPECT_EQ(battleChecksum(a, nullptr), base);
    auto changed = [&](auto change) {
        BattleState b = a;
        change(b);
        return battleChecksum(b, nullptr) != base;
    };
    EXPECT_TRUE(changed([](BattleState& b) { b.ship(1).name = "Alphb"; }));
    EXPECT_TRUE(changed([](BattleState& b) { b.ship(1).guns[3].ammunition = 1; }));
    EXPECT_TRUE(changed([](BattleState& b) { b.ship(1).x = 1e-7f; }));
    EXPECT_TRUE(changed([](BattleState& b) { b.spreads[100].warhead = 1; }));
    EXPECT_TRUE(changed([](BattleState& b) { b.shoalRadiusSquared[40] = 1; }));
    EXPECT_TRUE(changed([](BattleState& b) { b.pendingKey = Key::ext(scan::Up); }));
    EXPECT_TRUE(changed([](BattleState& b) { b.dispatchNow = true; }));
    EXPECT_FALSE(changed([](BattleState& b) { b.ship(2).name = "beyond the count"; }));
    Random r1(5), r2(5);
    r2.next();
    EXPECT_NE(battleChecksum(a, &r1), battleChecksum(a, &r2));
}

// A different value that the field's file encoding holds exactly and the game accepts.
template <class R>
void nudge(const StoredField<R>& f, R& r) {
    if (f.isWhole()) {
        r.*f.whole = static_cast<int16_t>(r.*f.whole + 1);
        return;
    }
    float& v = r.*f.real;
    if (f.limit == Limit::Side) {
        v = 1 - v;
    } else if (f.stored == Stored::Single) {
        v += 0.5f;
    } else {
        const int scale = scaleOf(f.stored);
        long stored = std::lround(v * static_cast<float>(scale)) + 1;
        if (f.limit == Limit::Course) stored %= 360 * scale;
        v = static_cast<float>(stored) / static_cast<float>(scale);
    }
}

// Calls visit(where, change) for every stored field of every ship of `s`, walking the field
// tables; change(state) alters that one field of a copy.
template <class Visit>
void forEveryStoredField(const BattleState& s, Visit visit) {
    for (int i = 1; i <= s.count(); ++i) {
        const std::string ship = "ship " + std::to_string(i) + " ";
        visit(ship + "name", [i](BattleState& b) { b.ship(i).name += "X"; });
        for (const auto& f : SHIP_FIELDS)
            visit(ship + f.name, [i, &f](BattleState& b) { nudge(f, b.ship(i)); });
        for (size_t k = 1; k <= GUN_GROUPS; ++k)
            for (const auto& f : GUN_FIELDS)
                visit(ship + "group " + std::to_string(k) + " " + f.name,
                      [i, k, &f](BattleState& b) { nudge(f, b.ship(i).guns[k]); });
        for (const auto& f : TORPEDO_FIELDS)
            visit(ship + "torpedoes " + f.name,
                  [i, &f](BattleState& b) { nudge(f, b.ship(i).torpedoes); });
    }
}

// A change to any one stored field of any ship changes the state checksum, and the changed
// battle comes back whole (the same checksum) from a save and from the text form.
TEST(StoredFields, EveryFieldChangesTheChecksumAndSurvivesTheFileAndTheText) {
    auto base = std::make_unique<BattleState>();
    clearBattleState(*base);
    base->shipCount = 3;
    base->landFileName = "BALTIC  ";
    base->spreads[1].countAndDiameter = 3.21f;
    base->spreads[1].target = 2;
    // Every field of the base a different value (the n-th field nudged n times).
    int n = 0;
    forEveryStoredField(*base, [&](const std::string&, auto change) {
        for (int k = 0; k <= n % 7; ++k) change(*base);
        ++n;
    });
    const uint64_t baseSum = battleChecksum(*base, nullptr);

    forEveryStoredField(*base, [&](const std::string& where, auto change) {
        auto changed = std::make_unique<BattleState>(*base);
        change(*changed);
        const uint64_t sum = battleChecksum(*changed, nullptr);
        EXPECT_NE(sum, baseSum) << where;

        std::vector<std::string> clamped;
        auto saved = std::make_unique<BattleState>();
        std::string error;
        ASSERT_TRUE(decodeScenario(encodeScenario(*changed, &clamped), "T.KV", *saved, error))
            << where << ": " << error;
        EXPECT_TRUE(clamped.empty()) << where;
        EXPECT_EQ(battleChecksum(*saved, nullptr), sum) << where << " after a save";

        auto fromText = std::make_unique<BattleState>();
        std::vector<ScenarioNote> notes;
        ASSERT_TRUE(scenarioFromText(scenarioToText(*changed, "T"), *fromText, notes)) << where;
        EXPECT_EQ(battleChecksum(*fromText, nullptr), sum) << where << " after the text form";
    });
    EXPECT_EQ(n, 3 * (1 + static_cast<int>(std::size(SHIP_FIELDS)) +
                      GUN_GROUPS * static_cast<int>(std::size(GUN_FIELDS)) +
                      static_cast<int>(std::size(TORPEDO_FIELDS))));
}

TEST(RecordingBase64, RoundTripsEveryLength) {
    std::vector<unsigned char> bytes;
    for (int n = 0; n < 300; ++n) {
        std::vector<unsigned char> back;
        ASSERT_TRUE(base64Decode(base64Encode(bytes), back));
        EXPECT_EQ(back, bytes);
        bytes.push_back(static_cast<unsigned char>(n * 37));
    }
    std::vector<unsigned char> out;
    EXPECT_FALSE(base64Decode("QUJ", out));
    EXPECT_FALSE(base64Decode("Q=JD", out));
    EXPECT_FALSE(base64Decode("QU==QUJD", out));
}

}  // namespace
}  // namespace kvtest
