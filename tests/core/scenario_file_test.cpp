/*
 * Tests the binary scenario format and the file handling around it: decodeScenario and
 * encodeScenario on bytes built by hand, loadScenario by name, case-blind lookup and listing,
 * writeFileAtomically, and the save screen driven on a headless console. A reference file of two
 * ships and two spreads is built field by field, decoded, checked, and re-encoded byte for byte.
 * Faults are made by cutting its bytes or laying new bytes over them. The file tests run while a
 * TempDir is alive and use plain relative names. Failing saves swap in a rename function through
 * setRenameFunction and put the previous one back right after the call.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "core/files.h"
#include "core/game.h"
#include "core/scenario_file.h"
#include "ui/save_game.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/headless/headless_backend.h"
#include "tests/support/temp_dir.h"

using namespace kv;
namespace fs = std::filesystem;

namespace {

// Little-endian bytes written by hand, field by field, as another program would write them.
struct Bytes {
    // Grows only by appending; each helper returns *this so fields chain, as in f.i16(g).i16(3).
    std::vector<uint8_t> b;
    // Goes through int16_t so a negative value keeps its two's-complement bits: -15 becomes
    // 0xFFF1, pushed as F1 then FF; only the low 16 bits of a larger value are kept.
    Bytes& i16(int v) {
        const auto u = static_cast<uint16_t>(static_cast<int16_t>(v));
        b.push_back(static_cast<uint8_t>(u & 0xFF));
        b.push_back(static_cast<uint8_t>(u >> 8));
        return *this;
    }
    // Copies the float's bit pattern rather than converting it, so NaN, infinities and -0 reach
    // the bytes unchanged, then emits the four bytes low first.
    Bytes& f32(float f) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(u >> (8 * k)));
        return *this;
    }
    // Always exactly n bytes: s is cut at n, and a shorter s is padded with blanks, so BALTIC
    // fills eight bytes as "BALTIC  ".
    Bytes& text(const std::string& s, size_t n) {
        for (size_t k = 0; k < n; ++k) b.push_back(static_cast<uint8_t>(k < s.size() ? s[k] : ' '));
        return *this;
    }
};

// One ship record; `seed` makes every stored value of the record different.
void shipRecord(Bytes& f, const std::string& name, int seed, int side10, float x, float y) {
    // A record is 200 bytes: name 20, length at 20, beam at 22, seven fields from 24, side at 38,
    // four fields from 40, five 28-byte groups from 48 (the fifth read back as torpedoes), x and y
    // as floats at 188 and 192, course at 196 and speed at 198.
    f.text(name, 20);
    f.i16(6830 + seed);                 // length * 10
    f.i16(1083);                        // beam * 10
    for (int k = 0; k < 7; ++k) f.i16(100 + 10 * k + seed);  // belt .. damage
    // Side is stored times ten, so 10 loads as side 1 and 5 would load as 0.5.
    f.i16(side10);
    for (int k = 0; k < 4; ++k) f.i16(200 + 10 * k + seed);  // orderedCourse .. shipsInGroup
    for (int g = 1; g <= 5; ++g) {
        // Group g: g turrets, 3 per turret, rate of fire in tenths (group 2 gets -15 so a sign is
        // carried), ammunition 400+g, and calibre in hundredths, so group 4 loads calibre 15.04.
        f.i16(g).i16(3).i16(g == 2 ? -15 : 20 + g).i16(400 + g).i16(1500 + g);
        // Six tenths-scaled values; for group 1 they run 50 to 55, so maxRange loads as 5.0 and
        // magazines as 5.5.
        for (int k = 0; k < 6; ++k) f.i16(50 * g + k);
        // A float then a whole number: for group 1, shell weight 1921.5 and barrel length 46.
        f.f32(1920.5f + static_cast<float>(g)).i16(45 + g);
    }
    f.f32(x).f32(y).i16(270 + seed).i16(285);
}

// Twelve floats, 48 bytes; only target, end time, count and launch time differ between calls,
// while bearing (311) and warhead (661) close the record.
void spreadRecord(Bytes& f, float target, float end, float count, float launch) {
    f.f32(target).f32(36).f32(123.5f).f32(end).f32(count).f32(-4.25f).f32(7.5f).f32(launch);
    f.f32(30).f32(2.75f).f32(311).f32(661);
}

// 510 bytes: a float ship count of 2, the land name, two ship records with ship 2 one higher in
// every seeded field, a 16-bit spread count of 2, then the two spreads.
Bytes handMadeFile() {
    Bytes f;
    f.f32(2).text("BALTIC", 8);
    shipRecord(f, "BISMARCK", 0, 0, 10.5f, -3.25f);
    shipRecord(f, "3 DESTROYERS", 1, 10, -20, 40.125f);
    f.i16(2);
    spreadRecord(f, 1, 4, 3.21f, -1);
    spreadRecord(f, 2, 9, 6.24f, 0);
    return f;
}

using kvtest::TempDir;

// EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions returning void; a
// failed decode is recorded and the state is returned as it stands.
std::unique_ptr<BattleState> decoded(const std::vector<uint8_t>& bytes) {
    auto s = std::make_unique<BattleState>();
    std::string error;
    EXPECT_TRUE(decodeScenario(bytes, "T.KV", *s, error)) << error;
    return s;
}

}  // namespace

TEST(ScenarioFile, HandMadeFileLoadsEveryFieldAndSavesBackByteForByte) {
    const Bytes f = handMadeFile();
    // 12-byte header, 200 per ship, 2 for the spread count, 48 per spread; checking the size first
    // keeps the offsets used by the other tests in step with the builder.
    ASSERT_EQ(f.b.size(), 12u + 2 * 200 + 2 + 2 * 48);
    auto s = decoded(f.b);

    EXPECT_EQ(s->shipCount, 2);
    EXPECT_EQ(s->landFileName, "BALTIC  ");  // blanks kept until the land file is opened
    const Ship& b = s->ship(1);
    EXPECT_EQ(b.name, "BISMARCK");
    // Tenths are divided out on loading: 6830 becomes 683.0 and 1083 becomes 108.3.
    EXPECT_FLOAT_EQ(b.length, 683.0f);
    EXPECT_FLOAT_EQ(b.beam, 108.3f);
    // Belt armour is the first of the seven seeded fields (100) and damage the last (160).
    EXPECT_FLOAT_EQ(b.beltArmor, 10.0f);
    EXPECT_FLOAT_EQ(b.damage, 16.0f);
    EXPECT_EQ(b.side, 0);
    // The last of the four 200-series fields: 230 tenths.
    EXPECT_FLOAT_EQ(b.shipsInGroup, 23.0f);
    EXPECT_EQ(b.guns[1].turrets, 1);
    EXPECT_FLOAT_EQ(b.guns[2].rateOfFire, -1.5f);  // the sign of a group that fired survives
    EXPECT_EQ(b.guns[3].ammunition, 403);
    EXPECT_FLOAT_EQ(b.guns[4].calibre, 15.04f);
    EXPECT_FLOAT_EQ(b.guns[1].maxRange, 5.0f);
    EXPECT_FLOAT_EQ(b.guns[1].magazines, 5.5f);
    EXPECT_FLOAT_EQ(b.guns[1].shellWeight, 1921.5f);
    EXPECT_EQ(b.guns[4].barrelLength, 49);
    EXPECT_EQ(b.torpedoes.mounts, 5);
    EXPECT_FLOAT_EQ(b.torpedoes.loaded, 2.5f);
    EXPECT_EQ(b.torpedoes.reloads, 405);
    EXPECT_FLOAT_EQ(b.torpedoes.diameter, 15.05f);
    EXPECT_FLOAT_EQ(b.torpedoes.warhead, 25.0f);
    EXPECT_FLOAT_EQ(b.torpedoes.highRun, 25.5f);
    EXPECT_FLOAT_EQ(b.torpedoes.mediumSpeed, 1925.5f);
    EXPECT_EQ(b.torpedoes.mediumRun, 50);
    EXPECT_EQ(b.x, 10.5f);
    EXPECT_EQ(b.y, -3.25f);
    EXPECT_EQ(b.course, 270);
    EXPECT_FLOAT_EQ(b.speed, 28.5f);
    EXPECT_EQ(s->ship(2).name, "3 DESTROYERS");
    EXPECT_EQ(s->ship(2).side, 1);
    EXPECT_EQ(s->ship(2).course, 271);
    const TorpedoSpread& t = s->spreads[1];
    EXPECT_EQ(t.target, 1);
    EXPECT_EQ(t.speed, 36);
    EXPECT_EQ(t.course, 123.5f);
    EXPECT_EQ(t.endTime, 4);
    EXPECT_EQ(t.countAndDiameter, 3.21f);
    EXPECT_EQ(t.launchTime, -1);
    EXPECT_EQ(t.bearing, 311);
    EXPECT_EQ(t.warhead, 661);
    EXPECT_EQ(s->spreads[2].target, 2);
    EXPECT_FALSE(s->spreads[3].inUse());

    // Re-encoding the untouched state must give every input byte back, so the land name's blanks,
    // the negative rate of fire and the spread times all pass through unchanged.
    EXPECT_EQ(encodeScenario(*s, nullptr), f.b);
}

TEST(ScenarioFile, RunTimeFieldsAreZeroAfterLoading) {
    auto s = std::make_unique<BattleState>();
    // Run-time values planted before decoding; none of them is in the file, so a load must reset
    // them.
    s->ship(1).detected = 2;
    s->ship(1).aiRange = -1;
    s->ship(1).guns[1].assignedTarget = 2;
    s->battleTime = 33;
    s->spreads[5].countAndDiameter = 2.21f;
    std::string error;
    ASSERT_TRUE(decodeScenario(handMadeFile().b, "T.KV", *s, error)) << error;
    EXPECT_EQ(s->ship(1).detected, 0);
    EXPECT_EQ(s->ship(1).aiRange, 0);
    EXPECT_EQ(s->ship(1).guns[1].assignedTarget, 0);
    EXPECT_EQ(s->battleTime, 0);
    EXPECT_EQ(s->spreads[1].wakesSighted + s->spreads[1].missDistance + s->spreads[1].timeToTarget, 0);
    // Slot 5 lies beyond the two spreads the file holds, so the load clears it as well.
    EXPECT_FALSE(s->spreads[5].inUse());
}

TEST(ScenarioFile, LengthIsCutToTheTenthBelowWhileOtherTenthsAreRounded) {
    auto s = decoded(handMadeFile().b);
    Ship& b = s->ship(1);
    // As a float, 683 times ten sits just under 6830; cutting gives 6829 where rounding would give
    // 6830.
    b.length = std::nextafter(683.0f, 0.0f);  // times 10 a hair below 6830
    b.beam = 108.3f;
    b.beltArmor = 12.34f;
    b.deckArmor = 12.36f;
    b.flotation = 108.25f;                   // an exact half: to the even neighbour
    b.guns[1].calibre = 15.004f;
    b.guns[1].rateOfFire = -2.04f;
    b.course = 271.6f;                       // whole degrees, rounded
    const auto bytes = encodeScenario(*s, nullptr);
    // Reads a little-endian int16 from the encoded bytes at a record offset: 20 length, 22 beam,
    // 24 belt, 26 deck, 28 flotation, 48 group 1, 196 course.
    auto i16At = [&](size_t off) {
        return static_cast<int16_t>(bytes[off] | (bytes[off + 1] << 8));
    };
    constexpr size_t ship1 = 12;
    EXPECT_EQ(i16At(ship1 + 20), 6829);
    EXPECT_EQ(i16At(ship1 + 22), 1083);
    EXPECT_EQ(i16At(ship1 + 24), 123);
    EXPECT_EQ(i16At(ship1 + 26), 124);
    EXPECT_EQ(i16At(ship1 + 28), 1082);
    // Group 1 calibre 15.004 is 1500.4 hundredths, rounded to 1500; its rate of fire -2.04 is
    // -20.4 tenths, rounded to -20.
    EXPECT_EQ(i16At(ship1 + 48 + 8), 1500);
    EXPECT_EQ(i16At(ship1 + 48 + 4), -20);
    EXPECT_EQ(i16At(ship1 + 196), 272);

    // The next lower integer also below zero; a course rounded up to 360 stays below 360.
    b.length = -10.35f;
    b.course = 359.6f;
    const auto more = encodeScenario(*s, nullptr);
    // -10.35 times ten is -103.5; the next lower integer is -104, not the -103 that cutting toward
    // zero would give.
    EXPECT_EQ(static_cast<int16_t>(more[ship1 + 20] | (more[ship1 + 21] << 8)), -104);
    // 359.6 rounds to 360, which is written as 0.
    EXPECT_EQ(static_cast<int16_t>(more[ship1 + 196] | (more[ship1 + 197] << 8)), 0);
}

TEST(ScenarioFile, SpreadsInUseAreWrittenCompactlyWithTimesRelativeToTheClock) {
    auto s = decoded(handMadeFile().b);
    // Empties every slot so only the four filled below count.
    s->spreads = {};
    s->battleTime = 12;
    // Sets end time 15 and launch time 10 against a clock of 12, x to the slot number so the order
    // after compaction can be seen, and three run-time values that must not be saved.
    auto put = [&](size_t slot, float target, float count) {
        TorpedoSpread& t = s->spreads[slot];
        t.target = target;
        t.countAndDiameter = count;
        t.endTime = 15;
        t.launchTime = 10;
        t.x = static_cast<float>(slot);
        t.wakesSighted = 1;
        t.missDistance = 0.5f;
        t.timeToTarget = 3;
    };
    put(2, 1, 3.21f);
    put(7, 2, 2.24f);
    put(9, 2, 1.0f);    // exactly 1: not in use, not saved
    put(40, 1, 4.21f);
    const auto bytes = encodeScenario(*s, nullptr);
    // Three spreads of 48 bytes: slot 9, with a count of exactly 1, is left out.
    EXPECT_EQ(bytes.size(), 12u + 2 * 200 + 2 + 3 * 48);

    auto back = decoded(bytes);
    // Slots 2, 7 and 40 come back as slots 1, 2 and 3, keeping their order.
    const float xs[] = {2, 7, 40};
    for (size_t k = 1; k <= 3; ++k) {
        const TorpedoSpread& t = back->spreads[k];
        EXPECT_EQ(t.x, xs[k - 1]) << k;
        // Times are stored minus the clock of 12: end 15 becomes 3 and launch 10 becomes -2, and
        // the loaded clock starts at 0.
        EXPECT_EQ(t.endTime, 3) << k;
        EXPECT_EQ(t.launchTime, -2) << k;
        EXPECT_EQ(t.wakesSighted + t.missDistance + t.timeToTarget, 0) << k;
    }
    // The second slot now holds what was slot 7.
    EXPECT_EQ(back->spreads[2].countAndDiameter, 2.24f);
    EXPECT_FALSE(back->spreads[4].inUse());
}

TEST(ScenarioFile, ALandlessBattleIsSavedWithLandFileNone) {
    auto s = decoded(handMadeFile().b);
    s->landFileName.clear();
    const auto bytes = encodeScenario(*s, nullptr);
    // Bytes 4 to 11 are the land name, right after the 4-byte ship count; an empty name is written
    // as NONE padded with blanks.
    EXPECT_EQ(std::string(bytes.begin() + 4, bytes.begin() + 12), "NONE    ");
    s->landFileName = "NORTHSEA";  // eight characters exactly, no padding
    const auto again = encodeScenario(*s, nullptr);
    EXPECT_EQ(std::string(again.begin() + 4, again.begin() + 12), "NORTHSEA");
}

TEST(ScenarioFile, AValueThatDoesNotFitItsFieldIsClampedNotWrapped) {
    auto s = decoded(handMadeFile().b);
    // In tenths 5000 needs 50000, above the int16 top of 32767, so it is clamped to 32767 and
    // loads as 3276.7.
    s->ship(1).flotation = 5000;               // 50000 would wrap to -15536
    s->ship(2).guns[3].maxRange = -4000;
    // NaN has no place in the range and is written as 0.
    s->ship(2).damage = NAN;
    std::vector<std::string> warnings;
    const auto bytes = encodeScenario(*s, &warnings);
    auto back = decoded(bytes);
    EXPECT_FLOAT_EQ(back->ship(1).flotation, 3276.7f);
    EXPECT_FLOAT_EQ(back->ship(2).guns[3].maxRange, -3276.8f);
    EXPECT_EQ(back->ship(2).damage, 0);
    // One warning per clamped value, in ship order and, within a ship, in record order, so ship
    // 2's damage comes before its Stbd group's range.
    ASSERT_EQ(warnings.size(), 3u);
    EXPECT_EQ(warnings[0], "BISMARCK flotation 5000 does not fit its field");
    EXPECT_EQ(warnings[1], "3 DESTROYERS damage nan does not fit its field");
    EXPECT_EQ(warnings[2], "3 DESTROYERS Stbd range -4000 does not fit its field");
}

TEST(ScenarioFile, InvalidFilesAreRefusedWithOneLineNamingTheFault) {
    const std::vector<uint8_t> good = handMadeFile().b;
    // A header alone: the ship count as a float plus eight blank name bytes, so the count check is
    // reached first.
    auto withCount = [](float count) {
        Bytes f;
        f.f32(count).text("", 8);
        return f.b;
    };
    // The first n bytes of the good file, to end it at a chosen place.
    auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(n)); };
    // A copy of the good file with the bytes built by put laid over it at off.
    auto patched = [&](size_t off, std::function<void(Bytes&)> put) {
        Bytes p;
        put(p);
        auto b = good;
        std::copy(p.b.begin(), p.b.end(), b.begin() + static_cast<long>(off));
        return b;
    };
    // Ship 2 starts after the 12-byte header and ship 1; the spread count follows ship 2 at 412.
    constexpr size_t ship2 = 12 + 200, spreads = 12 + 400;
    // Within ship 2, 188 and 192 are x and y, 76+22 is group 2's shell weight float, 160+22 the
    // torpedo medium speed float, 32 the turn rate in tenths (-30 is -3) and 38 the side (5 is
    // 0.5); spreads+2 is spread 1's target.
    struct Case { std::vector<uint8_t> bytes; std::string message; } cases[] = {
        {{}, "file ends before the ship count"},
        {withCount(0), "ship count 0 is not 1 to 50"},
        {withCount(51), "ship count 51 is not 1 to 50"},
        {withCount(-3), "ship count -3 is not 1 to 50"},
        {withCount(2.5f), "ship count 2.5 is not a whole number"},
        {withCount(NAN), "ship count nan is not a whole number"},
        {withCount(INFINITY), "ship count inf is not a whole number"},
        {cut(10), "file ends inside the land file name"},
        {cut(12), "file ends inside ship 1 of 2"},
        {cut(ship2 + 199), "file ends inside ship 2 of 2"},
        {cut(spreads + 1), "file ends before the spread count"},
        {cut(spreads + 2 + 48 + 47), "file ends inside spread 2 of 2"},
        {patched(spreads, [](Bytes& p) { p.i16(-1); }), "spread count -1 is negative"},
        {patched(spreads, [](Bytes& p) { p.i16(101); }), "spread count 101 is more than 100"},
        {patched(ship2 + 188, [](Bytes& p) { p.f32(NAN); }), "ship 2: x is not a finite number"},
        {patched(ship2 + 192, [](Bytes& p) { p.f32(-INFINITY); }), "ship 2: y is not a finite number"},
        {patched(ship2 + 76 + 22, [](Bytes& p) { p.f32(NAN); }), "ship 2: Aft shell weight is not a finite number"},
        {patched(ship2 + 160 + 22, [](Bytes& p) { p.f32(INFINITY); }), "ship 2: torpedo medium speed is not a finite number"},
        {patched(ship2 + 38, [](Bytes& p) { p.i16(5); }), "ship 2: side 0.5 must be 0 or 1"},
        {patched(ship2 + 32, [](Bytes& p) { p.i16(-30); }),
         "ship 2: turn rate -3 below 0 must be -1 (rudder jammed right) or -2 (jammed left)"},
        {patched(spreads + 2 + 48 + 36, [](Bytes& p) { p.f32(NAN); }), "spread 2: a value is not a finite number"},
        {patched(spreads + 2, [](Bytes& p) { p.f32(3); }), "spread 1: target 3 is not a ship of this file"},
        {patched(spreads + 2, [](Bytes& p) { p.f32(1.5f); }), "spread 1: target 1.5 is not a ship of this file"},
        {std::vector<uint8_t>(MAX_SCENARIO_BYTES + 1), "file is too large (1048577 bytes)"},
    };
    // Each case decodes into a fresh state and must fail with the given file name, a colon and the
    // message.
    for (const Case& c : cases) {
        auto s = std::make_unique<BattleState>();
        std::string error;
        EXPECT_FALSE(decodeScenario(c.bytes, "BISMARCK.KV", *s, error)) << c.message;
        EXPECT_EQ(error, "BISMARCK.KV: " + c.message);
        // A refused file leaves the state as it was before the call.
        EXPECT_EQ(s->shipCount, 0) << c.message;  // nothing half-loaded
        EXPECT_EQ(s->ship(1).name, "") << c.message;
    }
    // A spread not in use may name any target; trailing bytes after the spreads are ignored.
    auto idle = patched(spreads + 2, [](Bytes& p) { p.f32(0).f32(0).f32(0).f32(0).f32(0); });
    idle.push_back(0x55);
    auto s = decoded(idle);
    EXPECT_FALSE(s->spreads[1].inUse());
}

// A course outside the circle from a file would never match the course the ship settles on, so
// the ordered course would show as a change for ever: both are brought into 0..360 when loaded.
TEST(ScenarioFile, CoursesOutsideTheCircleAreBroughtIntoItWhenLoaded) {
    // Ordered course is in tenths, course in whole degrees: 3600 is 360.0 and becomes 0, -1 is
    // -0.1 and becomes 359.9, 7205 is 720.5 and becomes 0.5; course -90 becomes 270 and 725
    // becomes 5.
    const struct { int ordered10, course; float ordered, courseWant; } cases[] = {
        {3600, 360, 0, 0}, {-1, -90, 359.9f, 270}, {7205, 725, 0.5f, 5}, {3599, 359, 359.9f, 359},
    };
    for (const auto& c : cases) {
        Bytes f = handMadeFile();
        Bytes p;
        p.i16(c.ordered10).i16(c.course);
        constexpr size_t ship2 = 12 + 200;
        // Ordered course sits at 40 in the record and course at 196.
        std::copy(p.b.begin(), p.b.begin() + 2, f.b.begin() + ship2 + 40);
        std::copy(p.b.begin() + 2, p.b.end(), f.b.begin() + ship2 + 196);
        auto s = decoded(f.b);
        EXPECT_FLOAT_EQ(s->ship(2).orderedCourse, c.ordered) << c.ordered10;
        EXPECT_EQ(s->ship(2).course, c.courseWant) << c.course;
    }
}

TEST(ScenarioFile, LoadScenarioFindsTheNameInAnyCaseAndRefusesIntoAFreshState) {
    TempDir dir;
    // Written in mixed case while the load asks for BISMARCK, so the match must ignore case.
    TempDir::write("Bismarck.Kv", handMadeFile().b);
    auto s = std::make_unique<BattleState>();
    clearBattleState(*s);
    s->displayMode = 3;
    s->battleTime = 7;
    std::string error;
    // The name is given without an extension; .KV is added.
    ASSERT_TRUE(loadScenario(*s, "BISMARCK", error)) << error;
    EXPECT_EQ(s->ship(1).name, "BISMARCK");
    EXPECT_EQ(s->scenarioName, "BISMARCK");
    EXPECT_EQ(s->battleTime, 0);
    EXPECT_EQ(s->displayMode, 3);      // settings of the program stay
    // Loading also sets the position names: index 4 reads Port.
    EXPECT_EQ(s->positionName[4], "Port");
    ASSERT_TRUE(loadScenario(*s, "bismarck", error)) << error;

    // A four-ship file that ends inside ship 3: refused, and the loaded battle stays.
    Bytes f;
    // The header says four ships, but only two full records and the 20 name bytes of a third
    // follow.
    f.f32(4).text("NONE", 8);
    shipRecord(f, "A", 0, 0, 0, 0);
    shipRecord(f, "B", 0, 0, 0, 0);
    f.text("C", 20);
    TempDir::write("broken.KV", f.b);
    EXPECT_FALSE(loadScenario(*s, "Broken", error));
    // The name in the error is upper-cased: Broken becomes BROKEN.KV.
    EXPECT_EQ(error, "BROKEN.KV: file ends inside ship 3 of 4");
    // The refused load leaves the earlier two-ship battle in place.
    EXPECT_EQ(s->ship(1).name, "BISMARCK");
    EXPECT_EQ(s->shipCount, 2);

    struct Case { std::string name, message; } cases[] = {
        {"MISSING", "MISSING.KV: no such file"},
        {"../BISMARCK", "../BISMARCK.KV: not a file name in this directory"},
        {"", ".KV: not a file name in this directory"},
        {"..", "...KV: not a file name in this directory"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(loadScenario(*s, c.name, error));
        EXPECT_EQ(error, c.message);
    }
    // A directory with the right name is not a file and is reported as missing.
    fs::create_directory("DIR.KV");
    EXPECT_FALSE(loadScenario(*s, "DIR", error));
    EXPECT_EQ(error, "DIR.KV: no such file");
    {
        // Seeking to MAX_SCENARIO_BYTES and writing one byte gives a file one byte over the limit.
        std::ofstream big("HUGE.KV", std::ios::binary);
        big.seekp(static_cast<std::streamoff>(MAX_SCENARIO_BYTES));
        big.put('x');
    }
    EXPECT_FALSE(loadScenario(*s, "HUGE", error));
    EXPECT_EQ(error, "HUGE.KV: file is too large (more than 1048576 bytes)");
    EXPECT_EQ(s->ship(1).name, "BISMARCK");
}

TEST(Files, NamesMatchWithoutRegardToCaseAndListEachNameOnce) {
    TempDir dir;
    for (const char* n : {"Name.Kv", "name.kv", "OTHER.KV", "coast.LND", "notes.txt", ".kv"})
        TempDir::write(n, {1});
    fs::create_directory("FOLDER.KV");
    // Both name.kv and Name.Kv exist; the exact spelling wins when present.
    EXPECT_EQ(findFileNoCase(".", "name.kv"), "name.kv");   // the exact name first
    EXPECT_EQ(findFileNoCase(".", "NAME.KV"), "Name.Kv");   // else one fixed choice
    EXPECT_EQ(findFileNoCase(".", "Other.kv"), "OTHER.KV");
    // A directory is not returned, nor a name with a path in it.
    EXPECT_EQ(findFileNoCase(".", "folder.kv"), std::nullopt);
    EXPECT_EQ(findFileNoCase(".", "../name.kv"), std::nullopt);
    // Stems are upper-cased and listed once each; the extension may be given with or without a
    // dot, in any case; .kv with no stem, the folder and notes.txt are left out.
    EXPECT_EQ(listByExtension(".", "KV"), (std::vector<std::string>{"NAME", "OTHER"}));
    EXPECT_EQ(listByExtension(".", ".lnd"), (std::vector<std::string>{"COAST"}));
}

TEST(Files, ASaveReplacesTheOldFileWholeAndNeverAppends) {
    TempDir dir;
    std::string error;
    const std::vector<uint8_t> longer(500, 7), shorter(20, 9);
    // The first write is longer, so bytes left after the second would show an append or a write in
    // place.
    ASSERT_TRUE(writeFileAtomically("SAVE.kv", longer, error)) << error;
    ASSERT_TRUE(writeFileAtomically("SAVE.kv", shorter, error)) << error;
    EXPECT_EQ(TempDir::read("SAVE.kv"), shorter);
    // Nothing else remains in the directory, so no temporary file is left behind.
    EXPECT_EQ(TempDir::names(), std::vector<std::string>{"SAVE.kv"});  // no temporary left
}

namespace {
// Installed through setRenameFunction, it fails with ENOSPC so the message carries
// strerror(ENOSPC).
int failingRename(const char*, const char*) {
    errno = ENOSPC;
    return -1;
}
}  // namespace

TEST(Files, AFailedReplaceLeavesTheOldFileIntact) {
    TempDir dir;
    std::string error;
    const std::vector<uint8_t> old(300, 1), fresh(400, 2);
    ASSERT_TRUE(writeFileAtomically("SAVE.kv", old, error));

    // The rename hook is global: the previous one is kept and put back right after the call so
    // later saves rename for real.
    const RenameFunction before = setRenameFunction(failingRename);
    EXPECT_FALSE(writeFileAtomically("SAVE.kv", fresh, error));
    setRenameFunction(before);
    EXPECT_EQ(error, "cannot replace SAVE.kv (" + std::string(std::strerror(ENOSPC)) + ")");
    // The old file keeps its 300 bytes and no temporary lies beside it.
    EXPECT_EQ(TempDir::read("SAVE.kv"), old);
    EXPECT_EQ(TempDir::names(), std::vector<std::string>{"SAVE.kv"});

    // A directory of that name is not replaced, nor is what it holds touched.
    fs::create_directory("BUSY.kv");
    TempDir::write("BUSY.kv/inside", old);
    // A directory named like the target is refused as not a regular file, and what it holds is
    // left alone.
    EXPECT_FALSE(writeFileAtomically("BUSY.kv", fresh, error));
    EXPECT_EQ(error, "not a regular file");
    EXPECT_EQ(TempDir::read("BUSY.kv/inside"), old);
    EXPECT_EQ(TempDir::names(), (std::vector<std::string>{"BUSY.kv", "SAVE.kv"}));

    // Only the start of the message is checked, since the system's reason follows it.
    EXPECT_FALSE(writeFileAtomically("no-such-dir/SAVE.kv", fresh, error));
    EXPECT_EQ(error.rfind("cannot create a file here (", 0), 0u) << error;

    // A name too long for the disk: there was nothing to replace, and the message says so.
    const std::string longName(300, 'L');
    EXPECT_FALSE(writeFileAtomically(longName, fresh, error));
    EXPECT_EQ(error, "cannot create " + longName + " (" + std::strerror(ENAMETOOLONG) + ")");
    EXPECT_EQ(TempDir::names(), (std::vector<std::string>{"BUSY.kv", "SAVE.kv"}));
}

namespace {

// The "Q" command on a headless screen, in a fresh directory, with the hand-made battle.
struct SaveScreen {
    // Members are built in declaration order, which the references rely on: con uses display and
    // backend, s refers to state, and g takes s, con and rnd; dir is built first.
    TempDir dir;
    HeadlessBackend backend;
    Display display;
    Console con{display, backend};
    std::unique_ptr<BattleState> state = decoded(handMadeFile().b);
    BattleState& s = *state;
    ScriptedRandom rnd;
    Game g{s, con, rnd};

    // With no land name the save has to write NONE.
    SaveScreen() { s.landFileName.clear(); }
    // Queues the answer as a typed line before saveGame prompts for it, then returns the screen
    // text without trailing newlines.
    std::string save(const std::string& answer) {
        backend.typeLine(answer);
        saveGame(g);
        std::string text = screenText(display);
        while (!text.empty() && text.back() == '\n') text.pop_back();
        return text;
    }
};

int renameNoSpace(const char*, const char*) {
    errno = ENOSPC;
    return -1;
}

}  // namespace

TEST(SaveGame, WritesTheBattleUnderTheTypedNameReplacingAnyCaseVariant) {
    SaveScreen t;
    // A case variant of the typed name already exists, 5000 bytes long; the save replaces it and
    // keeps its spelling.
    TempDir::write("mysave.KV", std::vector<uint8_t>(5000, 0xEE));
    // The blanks around the name are trimmed before it is used.
    const std::string screen = t.save("  MySave ");
    EXPECT_EQ(screen, "Enter Save File:   MySave\nSaved as mysave.KV");  // no "? "
    EXPECT_EQ(TempDir::names(), std::vector<std::string>{"mysave.KV"});
    // Saving writes NONE back into the state, not just into the file.
    EXPECT_EQ(t.s.landFileName, "NONE    ");  // kept in the battle too
    auto back = decoded(TempDir::read("mysave.KV"));
    EXPECT_EQ(back->ship(2).name, "3 DESTROYERS");
    EXPECT_EQ(back->landFileName, "NONE    ");

    t.s.ship(1).flotation = 5000;
    // With one clamped value the warning is shown whole.
    EXPECT_NE(t.save("NEW").find("Saved with a value clamped: BISMARCK flotation 5000 does not "
                                 "fit its field"),
              std::string::npos);
    t.s.ship(2).flotation = -5000;
    // With two clamped values only the count and the first warning are shown; NEW matched no file,
    // so it is written as NEW.kv.
    const std::string two = t.save("NEW");
    EXPECT_NE(two.find("Saved with 2 values clamped, first: BISMARCK flotation 5000"),
              std::string::npos) << two;
    EXPECT_EQ(TempDir::names(), (std::vector<std::string>{"NEW.kv", "mysave.KV"}));
}

TEST(SaveGame, AnEmptyAnswerWritesNothingAndUnsafeNamesAreRefused) {
    SaveScreen t;
    // An empty answer returns at once: no file is written and the land name stays empty.
    EXPECT_EQ(t.save(""), "Enter Save File:");
    EXPECT_EQ(t.s.landFileName, "");  // nothing happened at all
    for (const char* name : {"   ", "../OUT", "a/b", ".", "..", "x\\y"}) {
        // Clears the screen so each check sees only this attempt's message.
        t.con.cls();
        const std::string screen = t.save(name);
        EXPECT_NE(screen.find("\nNot saved: a save name is a plain name in this directory"),
                  std::string::npos) << name << "\n" << screen;
    }
    EXPECT_TRUE(TempDir::names().empty());
    // The parent directory gained no OUT.kv either.
    EXPECT_FALSE(fs::exists(fs::path("..") / "OUT.kv"));
}

TEST(SaveGame, AFailedSaveSaysWhyAndLeavesTheOldSaveIntact) {
    SaveScreen t;
    const std::vector<uint8_t> old(700, 3);
    TempDir::write("GAME.kv", old);
    const RenameFunction before = setRenameFunction(renameNoSpace);
    // The typed name game matches GAME.kv without regard to case, so the save is a replace, and
    // the hook makes it fail.
    const std::string screen = t.save("game");
    setRenameFunction(before);
    EXPECT_NE(screen.find("\nNot saved: cannot replace the file (" +
                          std::string(std::strerror(ENOSPC)) + "): GAME.kv"),
              std::string::npos) << screen;
    // The 700-byte old save survives the failed rename.
    EXPECT_EQ(TempDir::read("GAME.kv"), old);
    EXPECT_EQ(TempDir::names(), std::vector<std::string>{"GAME.kv"});
}
