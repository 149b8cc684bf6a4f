/*
 * Tests the Display raster and its text cells through the public API: the screen modes and their
 * sizes, the colours each mode shows, the mapping from world window to viewport, line, box, circle
 * and flood-fill drawing, and text cells over graphics with scrolling and dirty tracking. Most
 * tests use DisplayTest, which gives each test a fresh Display in EGA mode (640 x 350 raster, 8 x
 * 14 cells); PaintTest also draws an outlined box. countColour is the counting helper most
 * expectations rest on. pixel() and setPixel() take absolute 0-based raster coordinates, drawing
 * calls such as line and paint take viewport-relative ones, and text rows and columns start at 1.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/display.h"

namespace kv {
namespace {

// Counts pixels equal to c in the inclusive rectangle (x1,y1)-(x2,y2) of absolute raster
// coordinates; each comparison adds 0 or 1, so (0,0)-(639,349) counts the whole EGA raster.
int countColour(const Display& d, uint8_t c, int x1, int y1, int x2, int y2) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) n += d.pixel(x, y) == c;
    return n;
}

struct DisplayTest : ::testing::Test {
    Display d;
    // Every number in the fixture tests assumes the EGA raster of 640 x 350 with 8 x 14 cells.
    void SetUp() override { d.setMode(ScreenMode::EGA); }
};

TEST(DisplayModes, SizesOfEveryScreen) {
    struct Case { ScreenMode m; int w, h, cols, rows, cw, ch; };
    const Case cases[] = {
        {ScreenMode::CGA, 640, 200, 80, 25, 8, 8},   {ScreenMode::EGA, 640, 350, 80, 25, 8, 14},
        {ScreenMode::VGA, 640, 480, 80, 30, 8, 16},  {ScreenMode::Hercules, 720, 348, 80, 25, 9, 14},
        {ScreenMode::FourColour, 320, 200, 40, 25, 8, 8},
    };
    for (const Case& c : cases) {
        Display d;
        d.setMode(c.m);
        EXPECT_EQ(d.info().width, c.w);
        EXPECT_EQ(d.info().height, c.h);
        EXPECT_EQ(d.cols(), c.cols);
        EXPECT_EQ(d.rows(), c.rows);
        EXPECT_EQ(d.info().cellW, c.cw);
        EXPECT_EQ(d.info().cellH, c.ch);
        // The bottom-right cell covers what the raster has of it (Hercules: 12 pixel rows).
        d.fillBox(0, 0, static_cast<float>(c.w - 1), static_cast<float>(c.h - 1), 1);
        // putChar takes row first; background 0 clears the last cell, for Hercules only its 12
        // pixel rows inside 348 (24 * 14 = 336, plus 12), since 25 rows of 14 would need 350.
        d.putChar(c.rows, c.cols, U'Z', 7, 0);
        EXPECT_EQ(d.pixel(c.w - 1, c.h - 1), 0);
        // One cell width to the left lies in the previous column, which keeps colour 1.
        EXPECT_EQ(d.pixel(c.w - 1 - c.cw, c.h - 1), 1);
    }
}

TEST(DisplayModes, ColoursShownPerMode) {
    Display d;
    d.setMode(ScreenMode::CGA);
    // The CGA raster stores 1 for any non-zero colour, and shownColour turns that 1 into 15.
    d.setPixel(3, 3, 12);  // any colour but 0 is the one foreground colour
    EXPECT_EQ(d.pixel(3, 3), 1);
    EXPECT_EQ(d.shownColour(1), 15);
    EXPECT_EQ(d.shownColour(0), 0);

    d.setMode(ScreenMode::FourColour);
    d.setFourColourPalette(1, 2);  // blue background, the even palette
    EXPECT_EQ(d.shownColour(0), 1);
    EXPECT_EQ(d.shownColour(1), 2);  // green
    EXPECT_EQ(d.shownColour(2), 4);  // red
    EXPECT_EQ(d.shownColour(3), 6);  // brown
    // With the other palette the three foreground colours must still all differ.
    d.setFourColourPalette(0, 1);
    EXPECT_NE(d.shownColour(1), d.shownColour(2));
    EXPECT_NE(d.shownColour(2), d.shownColour(3));
}

TEST_F(DisplayTest, WorldWindowMapsWithTiesToEven) {
    // Viewport 5 x 3 pixels at (100, 50): pixel x = x * 4 / 8, pixel y = (4 - y) * 2 / 4.
    d.setViewport(100, 50, 104, 52);
    d.setWindow(0, 0, 8, 4);
    struct Case { float x, y; int px, py; };
    const Case cases[] = {
        {0, 4, 100, 50}, {8, 0, 104, 52}, {1, 3, 100, 50},  // 0.5 -> 0, 0.5 -> 0
        {3, 1, 102, 52},                                     // 1.5 -> 2, 1.5 -> 2
        {5, 4, 102, 50},                                     // 2.5 -> 2
        {7, 4, 104, 50},                                     // 3.5 -> 4
    };
    for (const Case& c : cases) {
        int px = 0, py = 0;
        d.toPixel(c.x, c.y, px, py);
        EXPECT_EQ(px, c.px) << c.x;
        EXPECT_EQ(py, c.py) << c.y;
    }
    EXPECT_FLOAT_EQ(d.xScale(), 0.5f);
    // Reversed corners name the same window.
    d.setWindow(8, 4, 0, 0);
    int px = 0, py = 0;
    d.toPixel(8, 0, px, py);
    EXPECT_EQ(px, 104);
    EXPECT_EQ(py, 52);
}

TEST_F(DisplayTest, LineIncludesBothEndsOnePixelPerColumn) {
    // The line spans 11 columns and 6 rows, so it runs along x: one pixel in each of the 11
    // columns, both ends included.
    d.line(10, 10, 20, 15, 4);
    EXPECT_EQ(d.pixel(10, 10), 4);
    EXPECT_EQ(d.pixel(20, 15), 4);
    EXPECT_EQ(countColour(d, 4, 0, 0, 639, 349), 11);
    for (int x = 10; x <= 20; ++x) EXPECT_EQ(countColour(d, 4, x, 0, x, 349), 1) << x;
    d.line(30, 30, 30, 30, 5);  // a point
    EXPECT_EQ(d.pixel(30, 30), 5);
}

TEST_F(DisplayTest, ViewportClipsAndBorderLiesOutside) {
    // Colour 15 draws a border one pixel outside the viewport: 4 sides of 100 plus 4 corners, 404
    // pixels, with none inside.
    d.setViewport(100, 50, 199, 149, 15);
    EXPECT_EQ(d.pixel(99, 49), 15);
    EXPECT_EQ(d.pixel(200, 150), 15);
    EXPECT_EQ(d.pixel(150, 49), 15);
    EXPECT_EQ(d.pixel(99, 100), 15);
    EXPECT_EQ(countColour(d, 15, 100, 50, 199, 149), 0);
    EXPECT_EQ(countColour(d, 15, 0, 0, 639, 349), 4 * 100 + 4);

    // Coordinates are relative to the viewport; everything outside it is clipped.
    d.line(-50, -50, 5000, 5000, 4);
    d.line(-1.0e30f, 20, 1.0e30f, 20, 4);
    // Relative rows 90..99 fall inside the viewport, full width, so this gives 100 * 10 colour-2
    // pixels, ending at relative (99,99), that is absolute (199,149).
    d.fillBox(-10, 90, 300, 300, 2);
    d.circle(0, 0, 30, 4);
    d.pset(-1, 0, 4);
    // Relative (0,0) is absolute (100,50), on the diagonal line.
    EXPECT_EQ(d.pixel(100, 50), 4);
    EXPECT_EQ(d.pixel(150, 70), 4);
    EXPECT_EQ(d.pixel(199, 149), 2);
    // Every colour-4 pixel on the screen lies inside the viewport.
    EXPECT_EQ(countColour(d, 4, 0, 0, 639, 349), countColour(d, 4, 100, 50, 199, 149));
    EXPECT_EQ(countColour(d, 2, 0, 0, 639, 349), 100 * 10);
    EXPECT_EQ(countColour(d, 15, 0, 0, 639, 349), 4 * 100 + 4);  // border untouched

    // clearViewport writes 0 only inside the viewport; the border pixel at (99,49) keeps 15.
    d.clearViewport();
    EXPECT_EQ(countColour(d, 0, 100, 50, 199, 149), 100 * 100);
    EXPECT_EQ(d.pixel(99, 49), 15);
}

TEST_F(DisplayTest, BoxOutlinesAndFillBoxFills) {
    d.box(10, 10, 20, 15, 3);
    // An 11 x 6 outline: two full rows of 11 and two sides of 4 pixels between them, 30 in all.
    EXPECT_EQ(countColour(d, 3, 0, 0, 639, 349), 2 * 11 + 2 * 4);
    EXPECT_EQ(d.pixel(15, 12), 0);
    // Reversed corners fill the same 11 x 6 rectangle, 66 pixels.
    d.fillBox(20, 15, 10, 10, 6);
    EXPECT_EQ(countColour(d, 6, 0, 0, 639, 349), 11 * 6);
}

TEST_F(DisplayTest, CircleIsRoundOnTheOriginalScreen) {
    // On EGA the circle reaches 100 pixels sideways but only 73 up and down, and its centre stays
    // unfilled.
    d.circle(320, 175, 100, 14);
    EXPECT_EQ(d.pixel(420, 175), 14);
    EXPECT_EQ(d.pixel(220, 175), 14);
    EXPECT_EQ(d.pixel(320, 175 - 73), 14);  // 0.73 of the radius up and down
    EXPECT_EQ(d.pixel(320, 175 + 73), 14);
    EXPECT_EQ(d.pixel(320, 175), 0);
    // Radius in world units along x.
    Display v;
    v.setMode(ScreenMode::VGA);
    v.setWindow(0, 0, 639, 479);  // one unit per pixel, y upward
    v.circle(100, 100, 10, 2);
    // World y 100 maps to pixel row 479 - 100 = 379; the top of the circle, world y 110, maps to
    // row 369.
    EXPECT_EQ(v.pixel(110, 379), 2);
    EXPECT_EQ(v.pixel(100, 369), 2);  // square pixels: as high as wide
}

// A 20 x 10 box outlined in colour 15 at (100,100)-(119,109).
struct PaintTest : DisplayTest {
    void SetUp() override {
        DisplayTest::SetUp();
        d.box(100, 100, 119, 109, 15);
    }
    // The box interior is 18 x 8 pixels, x 101..118 and y 101..108.
    int interior(uint8_t c) { return countColour(d, c, 101, 101, 118, 108); }
};

TEST_F(PaintTest, FloodFillStopsAtItsBorder) {
    d.line(110, 101, 110, 108, 4);  // pixels of the fill colour are not a border
    // Colour 4 is both the fill colour and the line's colour, so the line blocks nothing and the
    // fill covers all 18 * 8 interior pixels; only colour 15 stops it.
    d.paint(105, 105, 4, 15);
    EXPECT_EQ(interior(4), 18 * 8);
    EXPECT_EQ(countColour(d, 4, 0, 0, 639, 349), 18 * 8);
    // The 56 border pixels (2 * 20 + 2 * 8) must keep colour 15.
    EXPECT_EQ(countColour(d, 15, 0, 0, 639, 349), 2 * 20 + 2 * 8);
}

TEST_F(PaintTest, FloodFillLeaksThroughAGap) {
    // Opening one border pixel lets the fill out into the empty raster, where it reaches both far
    // corners.
    d.setPixel(119, 105, 0);
    d.paint(105, 105, 4, 15);
    EXPECT_EQ(d.pixel(0, 0), 4);
    EXPECT_EQ(d.pixel(639, 349), 4);
}

TEST_F(PaintTest, SeedOnBorderOrOutsideViewportFillsNothing) {
    // The seed pixel is itself border colour, so nothing is filled.
    d.paint(100, 105, 4, 15);
    EXPECT_EQ(countColour(d, 4, 0, 0, 639, 349), 0);
    d.setViewport(0, 0, 99, 99);
    d.paint(105, 105, 4, 15);  // relative (105,105) lies outside a 100 x 100 viewport
    EXPECT_EQ(countColour(d, 4, 0, 0, 639, 349), 0);
    // The box lies outside viewport 0..99, so the fill takes all 100 * 100 viewport pixels and
    // stops at the viewport edge.
    d.paint(5, 5, 4, 15);  // fills only the viewport
    EXPECT_EQ(countColour(d, 4, 0, 0, 639, 349), 100 * 100);
}

// On a scattered maze the span fill must reach exactly what a plain 4-connected search reaches.
TEST(DisplayPaint, MatchesAPlainSearchOnAMaze) {
    Display d;
    d.setMode(ScreenMode::CGA);
    d.setViewport(40, 20, 239, 119);
    uint32_t seed = 12345;
    // A fixed-seed linear congruential generator gives the same maze on every run; about 38% of
    // pixels become walls of colour 1.
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 640; ++x) d.setPixel(x, y, next() % 100 < 38 ? 1 : 0);
    // The seed pixel must be open, or nothing would be reached.
    d.setPixel(140, 70, 0);
    const int w = 640, h = 200;
    std::vector<uint8_t> reach(static_cast<size_t>(w * h), 0);
    std::vector<std::pair<int, int>> todo{{140, 70}};
    reach[static_cast<size_t>(70 * w + 140)] = 1;
    // Reference result: a depth-first search over the 4 neighbours, limited to the absolute
    // viewport 40..239 x 20..119 and stopped by colour-1 walls.
    while (!todo.empty()) {
        const auto [x, y] = todo.back();
        todo.pop_back();
        const int nb[4][2] = {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}};
        for (const auto& n : nb) {
            if (n[0] < 40 || n[0] > 239 || n[1] < 20 || n[1] > 119) continue;
            uint8_t& r = reach[static_cast<size_t>(n[1] * w + n[0])];
            if (r || d.pixel(n[0], n[1]) == 1) continue;
            r = 1;
            todo.push_back({n[0], n[1]});
        }
    }
    // The copies keep the unpainted maze for comparison and give paintTile the same maze to work
    // on.
    const Display before = d;
    Display tiled = d;
    // Viewport origin (40,20) plus relative (100,50) gives the seed (140,70) used by the search.
    d.paint(100, 50, 1, 1);  // viewport-relative seed (140, 70)
    // Reached pixels are already 0, so the tile fill must leave every pixel as it was, reached or
    // not.
    tiled.paintTile(100, 50, Tile{0x00}, 1);
    int reached = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool in = reach[static_cast<size_t>(y * w + x)] != 0;
            reached += in;
            ASSERT_EQ(d.pixel(x, y), in ? 1 : before.pixel(x, y)) << x << "," << y;
            ASSERT_EQ(tiled.pixel(x, y), in ? 0 : before.pixel(x, y)) << x << "," << y;
        }
    // Guards against a seed boxed in so tightly that the comparison would prove little.
    EXPECT_GT(reached, 50);
}

TEST(DisplayTile, CheckerFillIsNotStoppedByItsOwnPixels) {
    Display d;
    d.setMode(ScreenMode::CGA);
    d.box(100, 100, 119, 109, 1);  // border colour = the colour the tile paints
    // Border colour 1 is also the tile's ink, so the fill must not stop at the checker pixels it
    // has just drawn.
    d.paintTile(105, 105, kCheckerTile, 1);
    for (int y = 101; y <= 108; ++y)
        for (int x = 101; x <= 118; ++x)
            ASSERT_EQ(d.pixel(x, y), (x + y) % 2 == 0 ? 1 : 0) << x << "," << y;
    EXPECT_EQ(d.pixel(99, 105), 0);  // nothing outside
}

TEST_F(DisplayTest, TextOverGraphicsCoversItsCell) {
    d.fillBox(0, 0, 639, 349, 2);
    // The cell's raster pixels all become background 0; the glyph lives in cell(2,3), not in the
    // raster.
    d.putChar(2, 3, U'A', 14, 0);  // cell block x 16..23, y 14..27
    EXPECT_EQ(countColour(d, 0, 16, 14, 23, 27), 8 * 14);
    EXPECT_EQ(d.pixel(15, 14), 2);
    EXPECT_EQ(d.pixel(24, 20), 2);
    EXPECT_EQ(d.pixel(20, 28), 2);
    EXPECT_TRUE(d.cell(2, 3).text);
    EXPECT_EQ(d.cell(2, 3).ch, U'A');

    // Clearing a viewport gives the cells wholly inside it back to the graphics.
    d.setViewport(0, 0, 31, 41);
    d.clearViewport();
    EXPECT_FALSE(d.cell(2, 3).text);
    // Cell (1,3) spans x 16..23, so a viewport starting at x 20 holds only part of it.
    d.setViewport(20, 0, 639, 349);
    d.putChar(1, 3, U'B', 7, 0);
    d.clearViewport();
    EXPECT_TRUE(d.cell(1, 3).text);  // only partly inside: stays
}

TEST_F(DisplayTest, ScrollMovesTextAndPixelRows) {
    d.putChar(3, 1, U'X', 7, 0);
    // Text row r covers pixel rows (r-1)*14 to r*14-1, so y 33 is in row 3 and y 61 in row 5.
    d.setPixel(100, 2 * 14 + 5, 9);  // in text row 3
    d.setPixel(100, 4 * 14 + 5, 9);  // in text row 5, outside the scrolled rows
    // Rows 2..4 move up one row: row 3's character and pixels go to row 2, and row 3 is cleared to
    // 0.
    d.scrollRows(2, 4, 0);
    EXPECT_EQ(d.cell(2, 1).ch, U'X');
    EXPECT_EQ(d.cell(3, 1).ch, U' ');
    EXPECT_EQ(d.pixel(100, 14 + 5), 9);
    EXPECT_EQ(d.pixel(100, 2 * 14 + 5), 0);
    EXPECT_EQ(d.pixel(100, 4 * 14 + 5), 9);
    d.clearRows(5, 5, 0);
    EXPECT_EQ(d.pixel(100, 4 * 14 + 5), 0);
}

TEST_F(DisplayTest, DirtyCellsFollowCharactersAndPixels) {
    d.clearDirty();
    // Pixel (83,58) lies in column 83/8 + 1 = 11 and row 58/14 + 1 = 5.
    d.setPixel(8 * 10 + 3, 14 * 4 + 2, 5);  // cell row 5, column 11
    d.putChar(1, 1, U'Q', 7, 0);
    int n = 0;
    for (int r = 1; r <= d.rows(); ++r)
        for (int c = 1; c <= d.cols(); ++c) n += d.dirty(r, c);
    EXPECT_EQ(n, 2);
    EXPECT_TRUE(d.dirty(5, 11));
    EXPECT_TRUE(d.dirty(1, 1));
    d.clearDirty();
    // Writing values a cell already holds must not mark it dirty.
    d.setPixel(8 * 10 + 3, 14 * 4 + 2, 5);  // no change
    d.putChar(1, 1, U'Q', 7, 0);
    EXPECT_FALSE(d.dirty(5, 11));
    EXPECT_FALSE(d.dirty(1, 1));
    // The fill from (0,0) spreads over the empty raster into the last cell.
    d.paint(0, 0, 3, 15);
    EXPECT_TRUE(d.dirty(25, 80));
}

}  // namespace
}  // namespace kv
