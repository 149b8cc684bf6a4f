/*
 * Checks the sight-line crossing test and contact detection. detectContacts sets each ship's
 * detected flag: 1 when an enemy that is in action sights it within visibility, 2 when only that
 * enemy's radar finds it within radar range, and 0 otherwise. Radar counts only above rating 2.
 * Land from the coast points blocks both unless the seeing ship's damage factor is 0, and sunk
 * ships and a ship's own side take no part. Each DetectionTest case resets the state and calls
 * SetUp again, because the fixture runs SetUp only once per test.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "sim/detection.h"
#include "tests/support/headless_game.h"

using namespace kv;

namespace {

// Touching at an end point or at a ship's position counts as crossing, while parallel and
// collinear overlapping segments do not; vertical sight lines and vertical coasts each get their
// own cases.
TEST(SightLine, CrossingsTouchesAndParallels) {
    struct Case {
        const char* what;
        float x1, y1, x2, y2, x3, y3, x4, y4;
        bool crosses;
    } cases[] = {
        {"plain crossing", 0, 0, 10, 10, 0, 10, 10, 0, true},
        {"segment short of the line", 0, 0, 10, 10, 0, 10, 4, 6.5f, false},
        {"segment beyond the ships", 0, 0, 4, 4, 0, 10, 10, 0, false},
        {"touching at an end point", 0, 0, 10, 10, 5, 5, 8, 2, true},
        {"touching at a ship", 0, 0, 10, 10, 10, 10, 12, 0, true},
        {"parallel", 0, 0, 10, 10, 0, 1, 10, 11, false},
        {"collinear and overlapping", 0, 0, 10, 10, 2, 2, 8, 8, false},
        {"vertical sight line across a horizontal coast", 0, 0, 0, 10, -1, 5, 1, 5, true},
        {"vertical sight line past the coast", 0, 0, 0, 10, 1, 5, 3, 5, false},
        {"vertical sight line short of the coast", 0, 0, 0, 4, -1, 5, 1, 5, false},
        {"vertical coast across a horizontal sight line", 0, 3, 10, 3, 5, 0, 5, 10, true},
        {"vertical coast beyond the sight line", 0, 3, 4, 3, 5, 0, 5, 10, false},
        {"both vertical, collinear", 0, 0, 0, 10, 0, 2, 0, 8, false},
        {"both vertical, close beside", 0, 0, 0, 10, 0.001f, 4, 0.001f, 6, false},
        {"steep but not vertical coast", 0, 3, 10, 3, 5, 0, 5.01f, 10, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sightLineCrosses(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4), c.crosses)
            << c.what;
}

// Detection draws nothing: no draw is scripted.
struct DetectionTest : ::testing::Test, kvtest::HeadlessGame {
    // Visibility 8 and radar range 12: the cases at exactly 8 miles and exactly 12 miles show that
    // both limits are strict.
    void SetUp() override {
        display.setMode(ScreenMode::Text);
        s.visibility = 8;
        s.radarRange = 12;
    }
    // Flotation 100 keeps the ship away from 0, which is sunk, and 1000, which is aground in the
    // tests below; damage factor 1 lets land block its view.
    Ship& add(const std::string& name, int side, float x, float y = 0) {
        Ship& sh = addShip(name, side, x, y);
        sh.flotation = 100;
        sh.damageFactor = 1;
        return sh;
    }
    // Appends each point after the last one with 1-based indices, so successive calls build a
    // single run of coast points in order.
    void coast(std::initializer_list<std::pair<float, float>> pts) {
        for (auto [x, y] : pts) {
            ++s.coastPointCount;
            s.coastX[static_cast<size_t>(s.coastPointCount)] = x;
            s.coastY[static_cast<size_t>(s.coastPointCount)] = y;
        }
    }
    // Collects every ship's detected flag in ship order, which the cases compare against whole
    // expected vectors.
    std::vector<int> detected() const {
        std::vector<int> v;
        for (int i = 1; i <= s.count(); ++i) v.push_back(s.ship(i).detected);
        return v;
    }
};

TEST_F(DetectionTest, VisualAndRadarRanges) {
    struct Case {
        const char* what;
        float distance, radarA, radarB, damageA, damageB;
        std::vector<int> want;
    } cases[] = {
        {"within sight", 7.9f, 0, 0, 0, 0, {1, 1}},
        {"exactly at visibility, no radar", 8, 0, 0, 0, 0, {0, 0}},
        {"radar on one side only", 10, 3, 0, 0, 0, {0, 2}},
        {"radar rating 2 is no radar", 10, 2, 0, 0, 0, {0, 0}},
        {"radar on both sides", 10, 3, 3, 0, 0, {2, 2}},
        {"beyond radar range", 12, 3, 3, 0, 0, {0, 0}},
        {"out of action: seen, not seeing", 5, 0, 0, 100, 0, {1, 0}},
        {"out of action radar sees nothing", 10, 3, 0, 100, 0, {0, 0}},
        {"radar finds the ship out of action", 10, 0, 3, 100, 0, {2, 0}},
    };
    for (const auto& c : cases) {
        // Resets the whole state and reapplies SetUp's ranges; without this, ships from earlier
        // cases would stay in the list.
        s = BattleState{};
        SetUp();
        Ship& a = add("Alpha", 0, 0);
        Ship& b = add("Bravo", 1, c.distance);
        a.radar = c.radarA;
        b.radar = c.radarB;
        a.damage = c.damageA;
        b.damage = c.damageB;
        detectContacts(g);
        EXPECT_EQ(detected(), c.want) << c.what;
    }
}

// The target is 3 miles from Eyes and 10 from Radar. Its sighting, 1, must stand whichever ship is
// paired first, so radar's 2 never replaces it.
TEST_F(DetectionTest, SightingWinsOverRadarWhateverThePairOrder) {
    for (bool radarFirst : {true, false}) {
        s = BattleState{};
        SetUp();
        // The radar ship is 10 miles from the target, the other 3 miles.
        add(radarFirst ? "Radar" : "Eyes", 0, radarFirst ? 0.0f : 7.0f);
        add(radarFirst ? "Eyes" : "Radar", 0, radarFirst ? 7.0f : 0.0f);
        s.ship(radarFirst ? 1 : 2).radar = 3;
        add("Target", 1, 10, 0);
        // Although it lies 1 mile from Target, the sunk ally is neither seen nor seeing, so its
        // flag and the target's view of it stay 0.
        add("Ally", 0, 10, 1).flotation = 0;  // sunk: takes no part
        detectContacts(g);
        EXPECT_EQ(s.ship(3).detected, 1) << (radarFirst ? "radar pair first" : "sight pair first");
        EXPECT_EQ(s.ship(radarFirst ? 2 : 1).detected, 1);
        EXPECT_EQ(s.ship(radarFirst ? 1 : 2).detected, 0);
        EXPECT_EQ(s.ship(4).detected, 0);
    }
    // The whole detection pass takes no random draw.
    EXPECT_EQ(rnd.used(), 0u);
}

TEST_F(DetectionTest, SunkShipsAndOwnSideTakeNoPart) {
    add("Sunk", 0, 0).flotation = 0;
    add("Enemy", 1, 1);
    add("Friend", 1, 2);
    add("Aground", 0, 3).flotation = 1000;
    detectContacts(g);
    EXPECT_EQ(detected(), (std::vector<int>{0, 1, 1, 1}));
}

TEST_F(DetectionTest, LandBlocksSightAndRadar) {
    // Alpha (radar) at 0,0 and Bravo at 7,0; a coast segment at x = 5 lies between them.
    struct Case {
        const char* what;
        std::vector<std::pair<float, float>> land;
        float dfAlpha;
        bool blocked;
    } cases[] = {
        {"a coast segment between", {{5, -5}, {5, 5}}, 1, true},
        {"a ship without damage factor sees through land", {{5, -5}, {5, 5}}, 0, false},
        {"no segment across a break", {{5, -5}, {99, 0}, {5, 5}}, 1, false},
        {"the last two points of an open run", {{0, 20}, {5, 5}, {5, -5}}, 1, true},
        {"the closing edge is not land", {{5, -5}, {10, -20}, {10, 20}, {5, 5}, {99, 0}}, 1, false},
        {"a single point is no land", {{5, -5}}, 1, false},
        {"a second coastline", {{0, 30}, {1, 30}, {99, 0}, {5, -5}, {5, 5}}, 1, true},
        {"two breaks in a row", {{0, 30}, {99, 0}, {99, 0}, {5, -5}, {5, 5}}, 1, true},
    };
    // As the case names show, a point at x 99 ends a run: no segment joins points across it, and a
    // run is never closed back to its first point.
    for (const auto& c : cases) {
        s = BattleState{};
        SetUp();
        Ship& a = add("Alpha", 0, 0);
        add("Bravo", 1, 7);
        a.radar = 3;
        a.damageFactor = c.dfAlpha;
        for (auto p : c.land) coast({p});
        // At 6 miles Bravo, 7 miles off, is out of sight, so only Alpha's radar can find it; in
        // the second pass, at 8 miles, both ships sight each other unless land blocks.
        s.visibility = 6;  // out of sight: radar only
        detectContacts(g);
        EXPECT_EQ(detected(), (std::vector<int>{0, c.blocked ? 0 : 2})) << c.what;
        // The flags are cleared so the sighting pass starts from 0.
        a.detected = 0;
        s.ship(2).detected = 0;
        s.visibility = 8;  // in sight
        detectContacts(g);
        EXPECT_EQ(detected(), (std::vector<int>{c.blocked ? 0 : 1, c.blocked ? 0 : 1})) << c.what;
    }
}

// Fox's radar reaches Wolf at 9 miles while every other ship is more than 8 miles from Fox. The
// radar line carries no ship name, and row 5 stays empty.
TEST_F(DetectionTest, ReportListsSideOneThenSideTwoInShipOrder) {
    add("Hood", 1, 0);
    add("Tiger", 0, 1);
    add("Lynx", 1, 2);
    add("Fox", 0, 0, 10).radar = 3;  // its radar finds only Wolf, 9 miles off
    add("Wolf", 1, 0, 19);
    detectContacts(g);
    EXPECT_EQ(detected(), (std::vector<int>{1, 1, 1, 0, 2}));
    const char* want[] = {"Tiger sighted", "Hood sighted", "Lynx sighted",
                          "Contact detected by Radar", ""};
    for (int row = 1; row <= 5; ++row) {
        std::string text = rowText(display, row);
        // Trailing spaces of the text row are trimmed before the comparison.
        text.erase(text.find_last_not_of(' ') + 1);
        EXPECT_EQ(text, want[row - 1]) << "row " << row;
    }
}

}  // namespace
