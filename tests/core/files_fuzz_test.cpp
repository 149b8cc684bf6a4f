// Thousands of damaged scenario and land files: every one is either refused with one line naming
// the file or loaded within the limits of the tables; none may crash or read out of bounds (the
// test build runs under AddressSanitizer and UBSan).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/land_file.h"
#include "core/scenario_file.h"

using namespace kv;

namespace {

// A valid three-ship file with two running spreads, built through the encoder.
std::vector<uint8_t> validScenario() {
    // The state is cleared before the fields below are set, so every field the encoder reads but
    // this helper leaves alone holds its cleared value.
    auto s = std::make_unique<BattleState>();
    clearBattleState(*s);
    s->shipCount = 3;
    s->landFileName = "COAST   ";
    for (int i = 1; i <= 3; ++i) {
        Ship& sh = s->ship(i);
        sh.name = "SHIP " + std::to_string(i);
        sh.length = 700;
        sh.beam = 100;
        sh.flotation = 250;
        // Sides alternate with the ship number: ships 1 and 3 get 1, ship 2 gets 0, so both sides
        // are present.
        sh.side = static_cast<float>(i % 2);
        sh.turnRate = 20;
        sh.shipsInGroup = 1;
        // Gun groups are filled at indices 1 through GUN_GROUPS, in the same way that ships are
        // numbered 1 through 3.
        for (int k = 1; k <= GUN_GROUPS; ++k) {
            sh.guns[static_cast<size_t>(k)].turrets = 2;
            sh.guns[static_cast<size_t>(k)].shellWeight = 1500;
        }
        sh.torpedoes.mounts = 2;
        sh.torpedoes.mediumSpeed = 36;
        sh.x = static_cast<float>(i);
        sh.y = -static_cast<float>(i);
    }
    // Only spreads 3 and 8 are set, and both aim at ship 2; every other spread keeps its cleared
    // value.
    for (size_t k : {3u, 8u}) {
        s->spreads[k].target = 2;
        s->spreads[k].countAndDiameter = 4.21f;
    }
    return encodeScenario(*s, nullptr);
}

// Coastline pairs run until the 99,0 separator, then come the shoal triples. The 0,0,0 triple
// switches back to coastline for 20,20 and 21,22, and after the second separator the triple
// 30,30,4 is one more shoal.
const char* const VALID_LAND =
    "0, 0\n5,5\n10 , 12.5\n99,0\n3,3,1\n-4,7,0.25\n0,0,0\n20,20\n21,22\n99,0\n30,30,4\n";

// The same state is reused across rounds, so the failure branch also checks that a refused file
// leaves shipCount at 0 even after an earlier round loaded ships.
void checkScenario(const std::vector<uint8_t>& bytes, BattleState& s) {
    std::string error;
    if (decodeScenario(bytes, "FUZZ.KV", s, error)) {
        ASSERT_GE(s.shipCount, 1);
        ASSERT_LE(s.shipCount, MAX_SHIPS);
        for (int i = 1; i <= s.count(); ++i) {
            ASSERT_TRUE(std::isfinite(s.ship(i).x) && std::isfinite(s.ship(i).y));
            ASSERT_LE(s.ship(i).name.size(), 20u);
        }
        // What loads saves again without complaint.
        std::vector<std::string> warnings;
        const auto again = encodeScenario(s, &warnings);
        ASSERT_TRUE(warnings.empty());
        // A loaded state must never encode to more bytes than were read, so decoding cannot invent
        // data.
        ASSERT_LE(again.size(), bytes.size());
    } else {
        // rfind with start position 0 tests that the message begins with the file name and a
        // colon.
        ASSERT_EQ(error.rfind("FUZZ.KV: ", 0), 0u) << error;
        ASSERT_EQ(error.find('\n'), std::string::npos);
        ASSERT_EQ(s.shipCount, 0);
    }
}

void checkLand(const std::string& text, BattleState& s) {
    std::string error;
    // A redirect target is supplied, as a load from disk would supply one; its contents are not
    // checked here.
    std::string redirect;
    if (parseLandText(text, "FUZZ.LND", s, error, &redirect)) {
        ASSERT_GE(s.coastPointCount, 0);
        ASSERT_LE(s.coastPointCount, MAX_COAST_POINTS);
        ASSERT_GE(s.shoalCount, 0);
        ASSERT_LE(s.shoalCount, MAX_SHOALS);
    } else {
        ASSERT_EQ(error.rfind("FUZZ.LND: line ", 0), 0u) << error;
        // On refusal both tables must be empty, not partly filled up to the damaged line.
        ASSERT_EQ(s.coastPointCount + s.shoalCount, 0);
    }
}

}  // namespace

TEST(FilesFuzz, DamagedScenarioFilesAreRefusedOrLoadedWithinTheLimits) {
    const std::vector<uint8_t> valid = validScenario();
    // A fixed seed makes every run see the same 4000 damaged files, so a failing round can be
    // repeated.
    std::mt19937 gen(20261212);
    auto s = std::make_unique<BattleState>();
    // Round modulo 3 picks the damage: 0 truncates only, 1 flips bits only, and 2 does both.
    for (int round = 0; round < 4000; ++round) {
        std::vector<uint8_t> b = valid;
        // The new length is drawn from 0 through the full size, so both an empty file and an
        // untouched length occur.
        if (round % 3 != 1) b.resize(gen() % (valid.size() + 1));
        if (round % 3 != 0) {
            const int flips = 1 + static_cast<int>(gen() % 8);
            // The emptiness check guards the modulo below against division by zero after a
            // truncation to nothing.
            for (int f = 0; f < flips && !b.empty(); ++f)
                b[gen() % b.size()] ^= static_cast<uint8_t>(1u << (gen() % 8));
        }
        // Now and then a header that promises the most ships and spreads.
        if (round % 50 == 0 && b.size() >= 4) {
            // The float's bytes are copied as they lie in memory into the first four bytes.
            const float most = MAX_SHIPS;
            std::memcpy(b.data(), &most, 4);
        }
        checkScenario(b, *s);
        // A failed ASSERT inside a helper returns only from that helper, so the test stops here
        // once a fatal failure has been recorded.
        if (HasFatalFailure()) return;
    }
}

TEST(FilesFuzz, DamagedLandFilesAreRefusedOrLoadedWithinTheLimits) {
    const std::string valid = VALID_LAND;
    // Subtracting 1 from the sizeof count leaves out the terminating NUL, so only visible
    // characters and the newline are substituted.
    const char alphabet[] = "0123456789,. \n-+eE9xD!";
    std::mt19937 gen(1212);
    auto s = std::make_unique<BattleState>();
    for (int round = 0; round < 4000; ++round) {
        std::string t = valid;
        if (round % 3 != 1) t.resize(gen() % (valid.size() + 1));
        if (round % 3 != 0) {
            const int edits = 1 + static_cast<int>(gen() % 6);
            for (int e = 0; e < edits && !t.empty(); ++e) {
                const size_t at = gen() % t.size();
                if (gen() % 2)
                    t[at] = static_cast<char>(t[at] ^ (1 << (gen() % 8)));
                else
                    t[at] = alphabet[gen() % (sizeof alphabet - 1)];
            }
        }
        // Every 40th round appends 60 lines, each "1,2,3" with chance four in five and "99,0"
        // otherwise. This pushes files past 100 coastline entries or 40 shoals.
        if (round % 40 == 0) {  // long files: the limits of the tables must hold
            for (int k = 0; k < 60; ++k) t += gen() % 5 ? "1,2,3\n" : "99,0\n";
        }
        checkLand(t, *s);
        if (HasFatalFailure()) return;
    }
}
