#pragma once
// Who sees whom: sighting within visibility and line of sight, and radar.

#include <array>

#include "core/game.h"

namespace kv {

// Who sees whom this minute (findContacts), then the report of the sightings (reportContacts).
void detectContacts(Game& g);
void findContacts(BattleState& s);
void reportContacts(Game& g);

// The coast segments of a battle, ready for many lines of sight: blocked() is true when
// sightLineCrosses is true for any segment between consecutive points of a coastline. Groups of
// segments whose extent the line of sight cannot meet are passed over without the slopes.
class CoastSightLines {
public:
    explicit CoastSightLines(const BattleState& s);
    bool blocked(float x1, float y1, float x2, float y2) const;
    int segments() const { return segmentCount_; }

private:
    struct Segment {
        float x3, y3, x4, y4;
    };
    // The ranges of x and y a line covers; spansX is false when it has no extent in x (and its
    // x range then rules nothing out), the same for spansY.
    struct Box {
        float xlo, xhi, ylo, yhi;
        bool spansX, spansY;
    };
    struct Block {
        Box box;  // the union of its segments' ranges; spans only if every segment spans
        int first, last;
    };
    static constexpr int BLOCK = 8;
    static Box boxOf(const Segment& sg);
    static bool apart(const Box& a, const Box& b);

    std::array<Segment, MAX_COAST_POINTS> segments_{};
    std::array<Block, MAX_COAST_POINTS> blocks_{};
    int segmentCount_ = 0;
    int blockCount_ = 0;
};
bool sightLineCrosses(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4);

}  // namespace kv
