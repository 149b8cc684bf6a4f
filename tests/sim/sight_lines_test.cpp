// The line-of-sight test that passes over coast segments out of the line's reach must answer as
// testing every segment in turn does: on random coastlines with breaks, repeated points and
// vertical and level segments, and in whole battles (the same contacts every minute, the same
// draws to the end).
#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "core/geometry.h"
#include "flow/batch.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/headless/headless_backend.h"
#include "sim/detection.h"
#include "tests/support/random_battle.h"

namespace kvtest {
namespace {

using namespace kv;

// Every segment between consecutive points of a coastline, in order.
bool landBetweenEverySegment(const BattleState& s, float x1, float y1, float x2, float y2) {
    const auto brk = [&s](int k) { return s.coastX[static_cast<size_t>(k)] >= 99.0f; };
    int k = 1;
    while (k + 1 <= s.coastPointCount) {
        if (brk(k + 1)) {
            k += 2;
            continue;
        }
        const auto k0 = static_cast<size_t>(k), k1 = static_cast<size_t>(k + 1);
        if (!brk(k) &&
            sightLineCrosses(x1, y1, x2, y2, s.coastX[k0], s.coastY[k0], s.coastX[k1], s.coastY[k1]))
            return true;
        k += 1;
    }
    return false;
}

// Who sees whom, every pair against every segment.
void detectEverySegment(BattleState& s) {
    for (int i = 1; i < s.count(); ++i) {
        Ship& a = s.ship(i);
        if (a.flotation == 0) continue;
        for (int j = i + 1; j <= s.count(); ++j) {
            Ship& b = s.ship(j);
            if (a.sideIndex() == b.sideIndex() || b.flotation == 0) continue;
            if (a.detected == 1 && b.detected == 1) continue;
            const float d = rangeOf(a.x - b.x, a.y - b.y);
            if (d > s.visibility && d > s.radarRange) continue;
            if (s.coastPointCount >= 2 && a.damageFactor != 0 && b.damageFactor != 0 &&
                landBetweenEverySegment(s, a.x, a.y, b.x, b.y))
                continue;
            if (d < s.visibility) {
                if (b.damage < 100) a.detected = 1;
                if (a.damage < 100) b.detected = 1;
            }
            if (d < s.radarRange) {
                if (a.damage < 100 && a.radar > 2 && b.detected == 0) b.detected = 2;
                if (b.damage < 100 && b.radar > 2 && a.detected == 0) a.detected = 2;
            }
        }
    }
}

TEST(SightLines, SameAnswerAsEverySegmentOnRandomCoasts) {
    Random r(777);
    BattleDice d{r};
    int blocked = 0, clear = 0;
    for (int coast = 0; coast < 400; ++coast) {
        BattleState s;
        clearBattleState(s);
        const float area = d.uniform(3, 25);
        randomCoast(s, d, d.whole(2, MAX_COAST_POINTS), area);
        const CoastSightLines lines(s);
        for (int n = 0; n < 300; ++n) {
            float x1 = d.uniform(-area, area), y1 = d.uniform(-area, area);
            float x2 = d.uniform(-area, area), y2 = d.uniform(-area, area);
            const float p = r.next();
            const auto point = [&](int k) {
                return std::pair{s.coastX[static_cast<size_t>(k)], s.coastY[static_cast<size_t>(k)]};
            };
            if (p < 0.1f) x2 = x1;                                      // vertical line
            else if (p < 0.2f) y2 = y1;                                 // level line
            else if (p < 0.3f) std::tie(x1, y1) = point(d.whole(1, s.coastPointCount));  // from a coast point
            else if (p < 0.35f) x2 = x1, y2 = y1;                        // no length
            else if (p < 0.45f) {                                        // along a coast point's x
                x1 = x2 = point(d.whole(1, s.coastPointCount)).first;
            }
            const bool want = landBetweenEverySegment(s, x1, y1, x2, y2);
            ASSERT_EQ(lines.blocked(x1, y1, x2, y2), want)
                << "coast " << coast << " line " << x1 << "," << y1 << " " << x2 << "," << y2;
            ++(want ? blocked : clear);
        }
    }
    EXPECT_GT(blocked, 10000);  // both answers well represented
    EXPECT_GT(clear, 10000);
}

struct Quiet {
    HeadlessBackend backend;
    Display display;
    Console con{display, backend};
    Quiet() {
        con.setFast(true);
        con.screen(ScreenMode::EGA);
    }
};

TEST(SightLines, SameContactsAndDrawsInWholeBattles) {
    Random dice(4242);
    int minutes = 0, hidden = 0;
    for (int battle = 0; battle < 12; ++battle) {
        auto start = std::make_unique<BattleState>();
        randomBattle(*start, dice);
        start->visibility = 6 + dice.next() * 10;
        const uint64_t seed = 1000 + static_cast<uint64_t>(battle);

        // Side by side: every minute both tests on the same positions.
        auto s = std::make_unique<BattleState>(*start);
        Quiet q;
        Random rnd(seed);
        Game g{*s, q.con, rnd};
        CyclePhases phases;
        phases.detect = [&](Game& game) {
            auto reference = std::make_unique<BattleState>(game.s);
            detectEverySegment(*reference);
            detectContacts(game);
            ++minutes;
            for (int k = 1; k <= game.s.count(); ++k) {
                ASSERT_EQ(game.s.ship(k).detected, reference->ship(k).detected)
                    << "battle " << battle << " minute " << game.s.battleTime + 1 << " ship " << k;
                if (game.s.coastPointCount >= 2 && game.s.ship(k).detected == 0) ++hidden;
            }
        };
        playComputerBattle(g, 40, phases);

        // The battle with the old test alone takes the same draws to the same end.
        auto t = std::make_unique<BattleState>(*start);
        Quiet q2;
        Random rnd2(seed);
        Game g2{*t, q2.con, rnd2};
        CyclePhases old;
        old.detect = [](Game& game) { detectEverySegment(game.s); };
        playComputerBattle(g2, 40, old);
        EXPECT_EQ(rnd.draws(), rnd2.draws()) << "battle " << battle;
        EXPECT_EQ(s->battleTime, t->battleTime);
        for (int k = 1; k <= s->count(); ++k) {
            EXPECT_EQ(s->ship(k).damage, t->ship(k).damage);
            EXPECT_EQ(s->ship(k).x, t->ship(k).x);
        }
    }
    EXPECT_GT(minutes, 100);
    EXPECT_GT(hidden, 0);
}

}  // namespace
}  // namespace kvtest
