/*
 * Checks that clearing a battle state for a new battle empties ships, spreads, timing, land, names
 * and the command key, resets the map scale to 10 and keeps the fixed position names, and that the
 * jam side names return only through a separate call made afterwards.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/battle_state.h"

using namespace kv;

TEST(BattleStateTest, ClearingForANewBattleEmptiesEverythingButTheNamesAndMapScale) {
    auto s = std::make_unique<BattleState>();
    s->shipCount = 3;
    s->ship(2).name = "HOOD";
    s->ship(2).guns[4].assignedTarget = 1;
    s->spreads[100].countAndDiameter = 4.21f;
    s->battleTime = 40;
    s->displayMode = 2;
    // Set to 40 rather than left alone, so the check below shows clearing restores 10 instead of
    // zero.
    s->mapScale = 40;
    s->sideName[1] = "Blue";
    s->landFileName = "BALTIC  ";
    s->coastPointCount = 12;
    s->jamSideName[1] = "Right";
    s->commandKey = Key::ch('A');

    clearBattleState(*s);
    EXPECT_EQ(s->shipCount, 0);
    EXPECT_EQ(s->ship(2).name, "");
    EXPECT_EQ(s->ship(2).guns[4].assignedTarget, 0);
    EXPECT_FALSE(s->spreads[100].inUse());
    EXPECT_EQ(s->battleTime, 0);
    EXPECT_EQ(s->displayMode, 0);  // read again from the configuration by the caller
    EXPECT_EQ(s->mapScale, 10);
    EXPECT_EQ(s->sideName[1], "");
    EXPECT_EQ(s->landFileName, "");
    EXPECT_EQ(s->coastPointCount, 0);
    EXPECT_EQ(s->jamSideName[1], "");  // set only when play begins
    EXPECT_TRUE(s->commandKey.empty());
    EXPECT_EQ(s->positionName, (std::array<std::string, 5>{"", "Fwd", "Aft", "Stbd", "Port"}));

    // Must follow clearBattleState, which empties these names.
    setJamSideNames(*s);
    // A jammed rudder's turnRate -1 or -2 picks its entry.
    EXPECT_EQ(s->jamSideName[1], "Right");
    EXPECT_EQ(s->jamSideName[2], "Left");
}
