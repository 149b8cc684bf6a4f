/*
 * Tests listContacts for the target list ('T') and the friendly list ('B'). They check the text,
 * columns and colours drawn from column 54 onward, and the pause between pages. The fixture
 * template wires a battle state, display, console and game around either HeadlessBackend or
 * PagingBackend. SetUp sets display mode 2 and makes ship 1 the current ship at the origin. Each
 * test appends ships with add, calls listContacts, then reads cells back with cols; paged tests
 * read rows with shotRow from the screens PagingBackend recorded at each key wait.
 */
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <type_traits>
#include <vector>

#include "core/game.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/headless/headless_backend.h"
#include "ui/contacts.h"

using namespace kv;

namespace {

// Keys from a script; at every wait for a key the screen is recorded, so a test can see the
// page that stood at each "(press any key)".
class PagingBackend final : public Backend {
public:
    // Holds a reference to the fixture's display, which is declared before the backend member, so
    // it already exists when makeBackend passes it here.
    explicit PagingBackend(const Display& d) : display_(d) {}
    std::deque<Key> keys;
    std::vector<std::string> screensAtWait;
    void present(Display&) override {}
    Key readKey(int timeoutMs) override {
        // A zero-timeout poll with an empty script returns no key and records nothing, so polls do
        // not count as pauses.
        if (timeoutMs == 0 && keys.empty()) return Key::none();
        screensAtWait.push_back(screenText(display_));
        // Reaching a wait with no scripted key left throws, so a test that expects fewer pauses
        // fails instead of hanging.
        if (keys.empty()) throw ScriptExhausted("no key left");
        Key k = keys.front();
        keys.pop_front();
        return k;
    }
    uint64_t nowMs() override { return 0; }
    void sleepMs(int) override {}
    void beep() override {}
    void tone(int, int) override {}

private:
    const Display& display_;
};

// Columns first..last of a row, trailing blanks removed.
std::string cols(const Display& d, int row, int first, int last = 80) {
    // first and last are 1-based inclusive columns: cols(d, 10, 54, 71) takes substr(53, 18), and
    // the default last reads to column 80.
    std::string t = rowText(d, row).substr(static_cast<size_t>(first - 1),
                                           static_cast<size_t>(last - first + 1));
    // On an all-blank slice find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
    // slice is erased and compares equal to "".
    t.erase(t.find_last_not_of(' ') + 1);
    return t;
}

// Row `row` of a recorded screen (rows joined by '\n').
std::string shotRow(const std::string& shot, int row) {
    size_t pos = 0;
    // Rows are 1-based: reaching row r skips r - 1 newlines, and a row past the end of the shot
    // yields "".
    for (int r = 1; r < row; ++r) {
        pos = shot.find('\n', pos);
        if (pos == std::string::npos) return "";
        ++pos;
    }
    // For the last row find returns npos, and substr clamps the length, so the rest of the string
    // is returned.
    return shot.substr(pos, shot.find('\n', pos) - pos);
}

template <class B>
struct ContactsFixture : ::testing::Test {
    BattleState s;
    Display display;
    // Members initialise in declaration order: s, display, backend, con, rnd, g. The console and
    // game are therefore built from parts that already exist.
    B backend = makeBackend();
    Console con{display, backend};
    ScriptedRandom rnd;
    Game g{s, con, rnd};

    B makeBackend() {
        // if constexpr lets the same fixture default-construct HeadlessBackend, while
        // PagingBackend needs the display.
        if constexpr (std::is_same_v<B, PagingBackend>)
            return B(display);
        else
            return B();
    }
    // Mode 3 selects VGA and any other mode selects EGA; the paging test relies on mode 3 giving
    // room for 17 lines instead of 13.
    void mode(int displayMode) {
        s.displayMode = static_cast<float>(displayMode);
        con.screen(displayMode == 3 ? ScreenMode::VGA : ScreenMode::EGA);
    }
    void SetUp() override {
        mode(2);
        add("Cossack", 0, 0, 0);
        s.currentShip = 1;
    }
    // Increments shipCount first, so s.count() is the new last index. detected defaults to 1; the
    // tests use -1 for a ship fired on and 2 for a radar contact.
    Ship& add(const std::string& name, int side, float x, float y, int detected = 1) {
        s.shipCount += 1;
        Ship& sh = s.ship(s.count());
        sh.name = name;
        sh.side = static_cast<float>(side);
        sh.x = x;
        sh.y = y;
        sh.flotation = 100;
        sh.shipsInGroup = 1;
        sh.detected = static_cast<int16_t>(detected);
        return sh;
    }
};

using ContactsTest = ContactsFixture<HeadlessBackend>;
using ContactsPagingTest = ContactsFixture<PagingBackend>;

// Bearings and ranges are taken from ship 1 at the origin. Scharnhorst at (3, 4) gives atan2(3, 4)
// ≈ 36.9°, shown as 37, with range 5.0. Sunk, undetected and friendly ships get no row.
TEST_F(ContactsTest, TargetListShowsDetectedEnemiesOnly) {
    add("Bismarck", 1, 0, 10);                             // 2: row 10
    add("Destroyer Division X", 1, 10, 0).shipsInGroup = 3;  // 3: row 11, crippled
    s.ship(3).damage = 120;
    add("Yamato", 1, -5, 0, 2).shipsInGroup = 2;           // 4: radar contact, row 12
    add("Wreck", 1, 1, 1).flotation = 0;                   // sunk
    add("Unseen", 1, 1, 2, 0);
    add("Renown", 0, 1, 3);                                // friendly
    add("Scharnhorst", 1, 3, 4, -1);                       // 8: fired on, row 13
    add("Gneisenau", 1, 0, -2).flotation = 1000;           // 9: aground, row 14
    s.ship(9).shipsInGroup = 2;
    listContacts(g, 'T');

    EXPECT_EQ(cols(display, 9, 54, 67), "");
    EXPECT_EQ(cols(display, 9, 68), "(#) Bng Rng");
    struct Line { int row; const char* name; const char* bearingRange; } lines[] = {
        {10, "Bismarck", "360 10.0"},
        {11, "Destroyer Di Crip", " 90 10.0"},  // "Crip" covers the group size
        {12, "Radar Target ( 2)", "270  5.0"},
        {13, "Scharnhorst", " 37  5.0"},
        {14, "Gneisenau    ( 2)", "180  2.0"},
    };
    for (const auto& l : lines) {
        EXPECT_EQ(cols(display, l.row, 54, 71), l.name) << "row " << l.row;
        EXPECT_EQ(cols(display, l.row, 72), l.bearingRange) << "row " << l.row;
    }
    EXPECT_EQ(cols(display, 15, 54), "");
    EXPECT_TRUE(s.pendingKey.empty());
}

// Each guns index from 1 to 4 is a turret group, and its letter appears on the row of the ship it
// targets.
TEST_F(ContactsTest, TurretLettersEndAtColumn66WithABlankBeforeThem) {
    add("Bismarck", 1, 0, 10);
    add("Scharnhorst", 1, 3, 4);
    add("Gneisenau", 1, 0, -2);
    Ship& cur = s.ship(1);
    cur.guns[1].assignedTarget = 2;  // Fwd
    cur.guns[4].assignedTarget = 2;  // Port
    cur.guns[2].assignedTarget = 3;  // Aft
    cur.guns[3].assignedTarget = 3;  // Stbd
    listContacts(g, 'T');
    EXPECT_EQ(cols(display, 10, 54, 66), "Bismarck   FP");
    EXPECT_EQ(display.cell(10, 64).ch, U' ');
    EXPECT_EQ(cols(display, 11, 54, 66), "Scharnhors AS");  // the blank covers the name's end
    EXPECT_EQ(cols(display, 12, 54, 66), "Gneisenau");

    for (int k = 1; k <= 4; ++k) cur.guns[static_cast<size_t>(k)].assignedTarget = 4;
    listContacts(g, 'T');
    EXPECT_EQ(cols(display, 12, 54, 66), "Gneisena FASP");  // F A S P in columns 63 to 66
}

// Expected colours: names 14, turret letters 9, bearing 7, and a ship fired on this minute 12.
// Mode 1 drops every colour to 7.
TEST_F(ContactsTest, ColoursShowInEgaAndVgaOnly) {
    add("Bismarck", 1, 0, 10);
    add("Scharnhorst", 1, 3, 4, -1);
    s.ship(1).guns[1].assignedTarget = 2;
    listContacts(g, 'T');
    EXPECT_EQ(display.cell(10, 54).fg, 14);
    EXPECT_EQ(display.cell(10, 66).fg, 9);   // "F"
    EXPECT_EQ(display.cell(10, 65).fg, 14);  // the blank before it
    EXPECT_EQ(display.cell(10, 74).fg, 7);   // bearing
    EXPECT_EQ(display.cell(11, 54).fg, 12);  // fired on this minute

    mode(1);
    con.setColour(7);
    listContacts(g, 'T');
    EXPECT_EQ(display.cell(11, 54).fg, 7);
    EXPECT_EQ(cols(display, 10, 54, 66), "Bismarck    F");
}

TEST_F(ContactsTest, FriendlyListShowsOwnSideWhateverItsDetection) {
    add("Bismarck", 1, 0, 10);
    add("Renown", 0, 0, 1, -1);                     // under enemy fire: colour 12
    add("Repulse", 0, 0, 2, 2).shipsInGroup = 4;    // name shown even as a "radar" value
    add("Hood", 0, 0, 3).flotation = 0;                 // sunk
    s.ship(3).damage = 150;                             // Renown is crippled
    listContacts(g, 'B');
    EXPECT_EQ(cols(display, 10, 54, 71), "Renown       Crip");
    EXPECT_EQ(cols(display, 10, 72), "360  1.0");
    EXPECT_EQ(cols(display, 11, 54, 71), "Repulse      ( 4)");
    EXPECT_EQ(cols(display, 11, 72), "360  2.0");
    EXPECT_EQ(cols(display, 12, 54), "");
    EXPECT_EQ(display.cell(10, 54).fg, 12);
    EXPECT_EQ(display.cell(11, 54).fg, 14);
}

// With no rows drawn there is no pause, and the console window is left at rows 23 to 25.
TEST_F(ContactsTest, AnEmptyListPrintsNothing) {
    add("Unseen", 1, 0, 10, 0);
    listContacts(g, 'T');
    for (int row = 9; row <= 22; ++row) EXPECT_EQ(cols(display, row, 54), "") << row;
    EXPECT_TRUE(s.pendingKey.empty());
    EXPECT_EQ(con.windowTop(), 23);
    EXPECT_EQ(con.windowBottom(), 25);
}

// On 25 rows the list fills rows 10 to 22 (13 lines) and pauses on row 23. On 30 rows it fills 10
// to 26 (17 lines) and pauses on row 27.
TEST_F(ContactsPagingTest, PagesOf13LinesOn25RowsAnd17On30) {
    struct Case {
        int displayMode, ships, perPage, pauseRow;
    } cases[] = {{2, 14, 13, 23}, {3, 18, 17, 27}};
    for (const auto& c : cases) {
        // Resets the state and reruns SetUp so each case starts from the same fixture.
        s = BattleState{};
        SetUp();
        mode(c.displayMode);
        for (int i = 0; i < c.ships; ++i)
            add("Enemy " + std::to_string(i + 1), 1, 0, static_cast<float>(i + 1));
        // Exactly one key is scripted for the single expected pause; a second wait would throw.
        backend.keys = {Key::ch('x')};
        backend.screensAtWait.clear();
        listContacts(g, 'T');

        ASSERT_EQ(backend.screensAtWait.size(), 1u) << c.displayMode;
        const std::string& first = backend.screensAtWait[0];
        // substr(53) is column 54 in 0-based form, and substr(58) below is column 59.
        EXPECT_EQ(shotRow(first, 10).substr(53, 7), "Enemy 1");
        EXPECT_EQ(shotRow(first, 9 + c.perPage).substr(53, 8),
                  "Enemy " + std::to_string(c.perPage));
        EXPECT_EQ(shotRow(first, c.pauseRow).substr(58), "(press any key)");
        // The last ship stands alone on the second page.
        EXPECT_EQ(cols(display, 10, 54, 66), "Enemy " + std::to_string(c.ships));
        EXPECT_EQ(cols(display, 11, 54), "");
        EXPECT_TRUE(s.pendingKey.empty()) << "a key pressed at the pause is no command";
        EXPECT_EQ(con.windowTop(), c.pauseRow);
    }
}

// Esc (27) at the pause stops the list, so the 14th ship is never drawn and the first page stays
// on screen.
TEST_F(ContactsPagingTest, EscAtThePauseEndsTheList) {
    for (int i = 0; i < 14; ++i) add("Enemy " + std::to_string(i + 1), 1, 0, static_cast<float>(i + 1));
    backend.keys = {Key::ch(27)};
    listContacts(g, 'T');
    EXPECT_EQ(backend.screensAtWait.size(), 1u);
    EXPECT_EQ(cols(display, 10, 54, 66), "Enemy 1");  // the first page stays
    EXPECT_EQ(cols(display, 22, 54, 66), "Enemy 13");
    EXPECT_TRUE(s.pendingKey.empty());
}

}  // namespace
