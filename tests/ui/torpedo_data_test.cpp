// The torpedo data ("U", "W"): which spreads each key lists, every column with its mask, the
// wrap of a long name, the map's flags and the key that ends the screen.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/headless_game.h"
#include "ui/torpedo_data.h"

namespace kv {
namespace {

constexpr const char* kHeader =
    "Target           Torp Diam gyro  Cse Sp  End Run Range Bng Error   Tc";

struct TorpedoData : ::testing::Test, kvtest::HeadlessGame {
    void SetUp() override {
        newBattle(2);
        addShip("Valkyrie", 0);
        addShip("Hyperion", 1);
        addShip("Graf Zeppelin Spee X", 1);  // 20 characters
        addShip("Ajax", 0);
        s.currentShip = 1;
        spread(2, 2, 4.21f, 1.5f, 45, 36, 15, 3.3f, 200, 0.1f, 5.4f);
        spread(5, 3, 2.18f, 0, 300, 45, 9, 0.5f, 10, -20, -0.5f);
        spread(7, 4, 3.21f, 2, 90, 30, 12, 1.2f, 275, -0.05f, 0);
        spread(9, 2, 0.21f, 2, 90, 30, 12, 1.2f, 275, 0, 0);  // spent
    }
    void spread(int k, int target, float cd, float angle, float course, float speed, float end,
                float range, float bearing, float miss, float tc) {
        TorpedoSpread& sp = s.spreads[static_cast<size_t>(k)];
        sp.target = static_cast<float>(target);
        sp.countAndDiameter = cd;
        sp.spreadAngle = angle;
        sp.course = course;
        sp.speed = speed;
        sp.endTime = end;
        sp.range = range;
        sp.bearing = bearing;
        sp.missDistance = miss;
        sp.timeToTarget = tc;
    }
    std::string row(int r) const {
        std::string t = rowText(display, r);
        return t.substr(0, t.find_last_not_of(' ') + 1);
    }
};

TEST_F(TorpedoData, FriendlySpreadsWithEveryColumnAndALongName) {
    backend.pushChar('w');
    showTorpedoData(g, 'U');
    EXPECT_EQ(row(1), kHeader);
    EXPECT_EQ(row(2), "Hyperion           4   21  1.5    45 36    15     3.3  200   600    5");
    EXPECT_EQ(row(3), "Graf Zeppelin Spee X");
    EXPECT_EQ(row(4), "                   2   18  0.0   300 45     9     0.5   10 99999  past");
    EXPECT_EQ(row(5), "");
    EXPECT_EQ(row(6), "Enter command:");
    EXPECT_EQ(row(7), "");
    EXPECT_EQ(s.mapTorpedoFlags, 2);
    // A key of "UWA50GF" is carried out at once, with the table still showing.
    EXPECT_TRUE(s.pendingKey.isChar('W'));
    EXPECT_TRUE(s.dispatchNow);
}

TEST_F(TorpedoData, EnemySpreadsWhetherOrNotTheirWakesAreSighted) {
    s.mapTorpedoFlags = 2;
    backend.pushChar('u');
    showTorpedoData(g, 'W');
    EXPECT_EQ(row(1), kHeader);
    EXPECT_EQ(row(2), "Ajax               3   21  2.0    90 30    12     1.2  275   300    0");
    EXPECT_EQ(row(3), "");
    EXPECT_EQ(row(4), "Enter command:");
    EXPECT_EQ(s.mapTorpedoFlags, 3);

    // Nothing in the water: the header and the question alone.
    for (auto& sp : s.spreads) sp.countAndDiameter = 0;
    s.mapTorpedoFlags = 0;
    backend.pushChar('u');
    showTorpedoData(g, 'W');
    EXPECT_EQ(row(1), kHeader);
    EXPECT_EQ(row(2), "");
    EXPECT_EQ(row(3), "Enter command:");
    EXPECT_EQ(s.mapTorpedoFlags, 1);
}

}  // namespace
}  // namespace kv
