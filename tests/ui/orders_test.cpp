// Course and speed orders: refusal of courses outside 0 to below 360, silent clamping of speeds,
// the empty answer, the jammed rudder, and the panel redrawn after a change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/headless_game.h"
#include "ui/orders.h"
#include "ui/status.h"

namespace kv {
namespace {

struct OrderScreen : kvtest::HeadlessGame {
    OrderScreen() {
        newBattle(2);
        s.currentShip = 1;
        Ship& sh = addShip("Valkyrie");
        sh.maxSpeed = 30;
        sh.turnRate = 20;
        sh.course = 90;
        sh.orderedCourse = 90;
        sh.speed = 15;
        sh.orderedSpeed = 15;
        showStatus(g);
    }
    Ship& ship() { return s.ship(1); }
    void answers(const std::vector<std::string>& lines) {
        for (const std::string& l : lines) backend.typeLine(l);
    }
};

TEST(CourseOrder, AcceptsOnlyZeroToBelow360AndEmptyCancels) {
    struct Case {
        std::vector<std::string> lines;
        float expected;
    };
    const Case cases[] = {
        {{"359.5"}, 359.5f},
        {{"0"}, 0.0f},
        {{"  45"}, 45.0f},
        {{"360", "-10", "359.99999999", "270"}, 270.0f},  // refused three times, no message
        {{"abc"}, 0.0f},                                   // not a number counts as 0
        {{"12abc"}, 12.0f},                                // the number at the start
        {{""}, 90.0f},                                     // cancelled: order unchanged
        {{"400", ""}, 90.0f},                              // refused, then cancelled
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.front());
        OrderScreen t;
        t.answers(c.lines);
        orderCourse(t.g);
        EXPECT_EQ(t.ship().orderedCourse, c.expected);
        EXPECT_EQ(t.backend.keysLeft(), 0u);
        EXPECT_EQ(t.ship().course, 90);
    }
}

TEST(CourseOrder, ChangeRedrawsPanelWithOrderedCourse) {
    OrderScreen t;
    t.answers({"180"});
    orderCourse(t.g);
    EXPECT_NE(screenText(t.display).find("C  90 (180)"), std::string::npos);
    EXPECT_EQ(t.display.cell(5, 60).fg, 14);
    EXPECT_EQ(t.con.windowTop(), 23);  // prompt window ready for the next prompt
    EXPECT_EQ(t.con.row(), 23);
}

TEST(CourseOrder, JammedRudderRefusesWithoutAsking) {
    for (int jam : {1, 2}) {
        OrderScreen t;
        t.ship().turnRate = static_cast<float>(-jam);
        t.answers({"180"});
        orderCourse(t.g);
        EXPECT_EQ(t.ship().orderedCourse, 90.0f);
        EXPECT_EQ(t.backend.keysLeft(), 4u);  // nothing was read
        const std::string screen = screenText(t.display);
        EXPECT_NE(screen.find(jam == 1 ? "Rudder jammed Right" : "Rudder jammed Left"),
                  std::string::npos);
        EXPECT_EQ(screen.find("Enter ordered course"), std::string::npos);

        // Speed orders still work with a jammed rudder.
        orderSpeed(t.g);
        EXPECT_EQ(t.ship().orderedSpeed, 30.0f);  // 180 clamped to maxSpeed
    }
}

TEST(SpeedOrder, ClampedSilentlyAndEmptyCancels) {
    struct Case {
        std::string line;
        float maxSpeed, expected;
    };
    const Case cases[] = {
        {"12.5", 30, 12.5f}, {"-10", 30, 0.0f}, {"40", 30, 30.0f}, {"30", 30, 30.0f},
        {"abc", 30, 0.0f},   {"25", 0, 0.0f},   {"", 30, 15.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        OrderScreen t;
        t.ship().maxSpeed = c.maxSpeed;
        t.answers({c.line});
        orderSpeed(t.g);
        EXPECT_EQ(t.ship().orderedSpeed, c.expected);
        EXPECT_EQ(t.backend.keysLeft(), 0u);
    }
}

}  // namespace
}  // namespace kv
