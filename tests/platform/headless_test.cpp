#include <gtest/gtest.h>

#include "platform/display.h"
#include "platform/headless/headless_backend.h"

namespace kv {
namespace {

TEST(HeadlessScript, KeysForPausesWaitForOne) {
    HeadlessBackend b;
    b.pushKeyDuringPause(Key::ch('p'));
    b.typeLine("a");
    EXPECT_TRUE(b.readKey(0).empty());           // a poll does not see the pause's key
    EXPECT_EQ(b.readKey(-1), Key::ch('a'));      // a wait skips it
    EXPECT_EQ(b.readKey(1000), Key::ch('p'));    // a pause takes it at once
    EXPECT_EQ(b.nowMs(), 0u);
    EXPECT_EQ(b.readKey(0), Key::ch(13));
    EXPECT_TRUE(b.readKey(500).empty());         // nothing pressed: the time passes
    EXPECT_EQ(b.nowMs(), 500u);
    EXPECT_THROW(b.readKey(-1), ScriptExhausted);
}

TEST(HeadlessScript, TypeDecodesUtf8AndNewlines) {
    HeadlessBackend b;
    b.type("é\n");
    EXPECT_EQ(b.keysLeft(), 2u);
    EXPECT_EQ(b.readKey(-1), Key::ch(0xE9));
    EXPECT_EQ(b.readKey(-1), Key::ch(13));
}

TEST(HeadlessScreen, RowAndScreenText) {
    Display d;
    d.putChar(1, 1, U'é', 7, 0);
    d.putChar(2, 80, U'Z', 7, 0);
    const std::string r1 = rowText(d, 1);
    EXPECT_EQ(r1.substr(0, 2), "é");
    EXPECT_EQ(r1.size(), 81u);  // 79 blanks kept
    EXPECT_EQ(screenText(d).substr(0, 3 + 79 + 1), "é\n" + std::string(79, ' ') + "Z");
    d.setMode(ScreenMode::EGA);
    d.putChar(3, 2, U'Q', 7, 0);
    d.clearViewport();  // graphics cells read as blanks
    EXPECT_EQ(rowText(d, 3), std::string(80, ' '));
}

TEST(HeadlessScreen, PresentCountsAndShowsEverything) {
    Display d;
    HeadlessBackend b;
    d.putChar(1, 1, U'x', 7, 0);
    b.present(d);
    EXPECT_EQ(b.presents(), 1);
    EXPECT_FALSE(d.dirty(1, 1));
    ASSERT_EQ(b.events().size(), 1u);
    EXPECT_EQ(b.events()[0].kind, HeadlessBackend::Event::Kind::Present);
}

}  // namespace
}  // namespace kv
