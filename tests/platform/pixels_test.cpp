// The window's drawing without a window: the console fonts of each cell size, the screen as
// pixels, and where the picture goes in a window of any size.

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/font.h"
#include "platform/pixels.h"
#include "tests/support/temp_dir.h"

namespace kv {
namespace {

// Loads the font for a w x h cell from the default folder and throws the loader's error text on
// failure, so a missing font fails the test with its reason.
BitmapFont fontFor(int w, int h) {
    std::string error;
    auto f = BitmapFont::forCell(w, h, BitmapFont::defaultDir(), error);
    if (!f) throw std::runtime_error(error);
    return *f;
}

// For each cell size, every printable ASCII glyph from 0x21 to 0x7E must exist, have ink and
// differ from all the others; inserting its rows into seen fails on a duplicate.
TEST(CellFonts, EveryPrintableCharacterHasItsOwnGlyphInEachCellSize) {
    for (const auto& [w, h] : {std::pair{8, 8}, {8, 14}, {8, 16}, {9, 14}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const BitmapFont f = fontFor(w, h);
        ASSERT_EQ(f.width(), w);
        ASSERT_EQ(f.height(), h);
        std::set<std::vector<uint32_t>> seen;
        for (char32_t c = 0x21; c <= 0x7E; ++c) {
            EXPECT_TRUE(f.has(c)) << static_cast<char>(c);
            const auto& g = f.glyph(c);
            EXPECT_TRUE(std::any_of(g.begin(), g.end(), [](uint32_t r) { return r != 0; }))
                << "no ink in " << static_cast<char>(c);
            EXPECT_TRUE(seen.insert(g).second) << static_cast<char>(c) << " looks like another";
        }
        // Space must be blank, and the two box-drawing lines and the full block must exist.
        const auto& space = f.glyph(U' ');
        EXPECT_TRUE(std::all_of(space.begin(), space.end(), [](uint32_t r) { return r == 0; }));
        for (char32_t c : {U'\u2500', U'\u2502', U'\u2588'}) EXPECT_TRUE(f.has(c));
    }
}

// In 9-wide cells the horizontal line glyph must light column 8 wherever it lights column 7, so
// lines join across cells, while M leaves column 8 dark so letters stay apart.
TEST(CellFonts, NineColumnCellsJoinLinesAndKeepLettersApart) {
    const BitmapFont f = fontFor(9, 14);
    int lineRows = 0;
    for (int y = 0; y < 14; ++y) {
        if (f.pixel(U'\u2500', 7, y)) {
            EXPECT_TRUE(f.pixel(U'\u2500', 8, y));
            ++lineRows;
        }
        EXPECT_FALSE(f.pixel(U'M', 8, y));
    }
    EXPECT_GT(lineRows, 0);
}

TEST(CellFonts, FilesThatAreNotFontsAreRefusedWithAReason) {
    kvtest::TempDir dir("kvfont");
    std::ofstream("text.psf") << "not a font at all";
    // A PSF2 header that promises far more glyphs than the file holds.
    std::string header("\x72\xb5\x4a\x86\0\0\0\0\x20\0\0\0\0\0\0\0\xff\xff\0\0\x10\0\0\0\x10\0\0\0\x08\0\0\0", 32);
    std::ofstream("short.psf", std::ios::binary) << header;
    // Unreadable, truncated and absent files must each fail, with the file's name in the error.
    for (const char* name : {"text.psf", "short.psf", "missing.psf"}) {
        std::string error;
        EXPECT_FALSE(BitmapFont::loadPsf(name, error)) << name;
        EXPECT_NE(error.find(name), std::string::npos) << error;
    }
    std::string error;
    // A folder without console fonts, or a cell size with no font, yields no font.
    EXPECT_FALSE(BitmapFont::forCell(8, 16, ".", error));  // no console fonts in this folder
    EXPECT_FALSE(BitmapFont::forCell(7, 9, BitmapFont::defaultDir(), error));
}

TEST(ScreenPixels, ColoursOfEachKindOfScreen) {
    Display d;
    std::vector<uint32_t> px;
    PixelOptions po;

    d.setMode(ScreenMode::EGA);
    d.setPixel(5, 200, 4);
    d.putChar(2, 3, U'A', 14, 0);
    const BitmapFont f14 = fontFor(8, 14);
    // renderScreen fills px with one 0xRRGGBB value per raster pixel, row by row.
    renderScreen(d, f14, po, px);
    ASSERT_EQ(px.size(), 640u * 350u);
    EXPECT_EQ(px[200 * 640 + 5], 0xAA0000u);  // red
    int yellow = 0, black = 0;
    // Cell (2,3) spans x 16..23 and y 14..27; each pixel must be yellow 0xFFFF55 where the glyph
    // has ink and black elsewhere.
    for (int y = 14; y < 28; ++y)
        for (int x = 16; x < 24; ++x) {
            const uint32_t p = px[static_cast<size_t>(y * 640 + x)];
            EXPECT_EQ(p, f14.pixel(U'A', x - 16, y - 14) ? 0xFFFF55u : 0u);
            yellow += p == 0xFFFF55u;
            black += p == 0;
        }
    EXPECT_GT(yellow, 10);
    EXPECT_GT(black, 10);

    // Two colours: every colour but 0 lit, in the phosphor chosen.
    d.setMode(ScreenMode::CGA);
    // Colour 9 is stored as 1, the lit colour, and the green phosphor shows it as 0x33FF33.
    d.setPixel(0, 0, 9);
    po.phosphor = Phosphor::Green;
    renderScreen(d, fontFor(8, 8), po, px);
    EXPECT_EQ(px[0], 0x33FF33u);
    EXPECT_EQ(px[1], 0u);

    // Four colours on a blue background: all four distinct.
    d.setMode(ScreenMode::FourColour);
    d.setFourColourPalette(1, 2);
    // Raster values 0..3 go into the first four pixels, which must render as four distinct
    // colours.
    for (int c = 0; c < 4; ++c) d.setPixel(c, 0, static_cast<uint8_t>(c));
    renderScreen(d, fontFor(8, 8), po, px);
    EXPECT_EQ(px[0], 0x0000AAu);
    EXPECT_EQ(std::set<uint32_t>(px.begin(), px.begin() + 4).size(), 4u);

    // Hercules: the last text row is two pixel rows short and is cut, not overrun.
    d.setMode(ScreenMode::Hercules);
    // The full block in the last cell lights its clipped rows, so the raster's last pixel
    // (719,347) is lit.
    d.putChar(25, 80, U'\u2588', 1, 0);
    renderScreen(d, fontFor(9, 14), po, px);
    ASSERT_EQ(px.size(), 720u * 348u);
    EXPECT_EQ(px.back(), 0x33FF33u);

    // Text: glyphs on their background; the cursor as a bar at the foot of its cell.
    d.setMode(ScreenMode::Text);
    // A blank with background 1 shows blue 0x0000AA across its cell.
    d.setCell(1, 1, Cell{U' ', 15, 1, true});
    d.setCursor(3, 4, true);
    po.cursor = true;
    renderScreen(d, fontFor(8, 16), po, px);
    ASSERT_EQ(px.size(), 640u * 400u);
    EXPECT_EQ(px[0], 0x0000AAu);
    // The cursor cell (3,4) spans x 24..31 and y 32..47; its bottom row, y 47, is grey 0xAAAAAA,
    // while its top row, y 32, stays black.
    EXPECT_EQ(px[static_cast<size_t>((3 * 16 - 1) * 640 + 3 * 8)], 0xAAAAAAu);
    EXPECT_EQ(px[static_cast<size_t>((2 * 16) * 640 + 3 * 8)], 0u);
}

// Examples: 640 x 200 in 1280 x 800 scales twice to 1280 x 400, centred at y (800-400)/2 = 200.
// VGA fits only once and so sits at (320,160). A window smaller than the screen shrinks it to keep
// its shape: 400/480 of 640 gives width 533 at x 33. With aspect on, the picture is 4:3, as 320 x
// 200 becoming 960 x 720.
TEST(ScreenPlacement, LargestWholeScaleOrFourThirdsInTheWindow) {
    struct Case { int sw, sh, ow, oh; bool aspect; Placement want; };
    const Case cases[] = {
        {640, 200, 1280, 800, false, {0, 200, 1280, 400}},   // CGA: twice
        {640, 350, 1280, 800, false, {0, 50, 1280, 700}},    // EGA
        {640, 480, 1280, 800, false, {320, 160, 640, 480}},  // VGA: once, letterboxed
        {720, 348, 1280, 800, false, {280, 226, 720, 348}},  // Hercules
        {320, 200, 1280, 800, false, {0, 0, 1280, 800}},     // four colours: four times
        {640, 400, 1280, 800, false, {0, 0, 1280, 800}},     // text
        {640, 480, 600, 400, false, {33, 0, 533, 400}},      // smaller than the screen
        {640, 200, 1280, 1024, true, {0, 32, 1280, 960}},    // 4:3, twice as wide
        {640, 350, 1280, 800, true, {320, 160, 640, 480}},
        {720, 348, 1280, 1024, true, {280, 242, 720, 540}},
        {320, 200, 1280, 800, true, {160, 40, 960, 720}},
        {640, 200, 600, 400, true, {33, 0, 533, 400}},
    };
    for (const Case& c : cases) {
        const Placement p = placeScreen(c.sw, c.sh, c.ow, c.oh, c.aspect);
        EXPECT_TRUE(p.x == c.want.x && p.y == c.want.y && p.w == c.want.w && p.h == c.want.h)
            << c.sw << "x" << c.sh << " in " << c.ow << "x" << c.oh << (c.aspect ? " 4:3" : "")
            << ": " << p.x << "," << p.y << " " << p.w << "x" << p.h;
    }
}

// 70% of 1920 x 1080 is 1344 x 756. 640 x 200 fits twice (1280 x 400) but not three times; 640 x
// 480 fits only once, since twice is 960 rows. On 800 x 600 not even once fits, and scale 1 is
// still used.
TEST(ScreenPlacement, FirstWindowIsTheLargestWholeScaleWithinSeventyPercent) {
    struct Case { int sw, sh, dw, dh; bool aspect; int w, h; };
    const Case cases[] = {
        {640, 200, 1920, 1080, false, 1280, 400}, {640, 350, 1920, 1080, false, 1280, 700},
        {640, 480, 1920, 1080, false, 640, 480},  {320, 200, 1920, 1080, false, 960, 600},
        {640, 200, 1920, 1080, true, 640, 480},   {720, 348, 1920, 1080, true, 720, 540},
        {640, 480, 800, 600, false, 640, 480},    // a small desktop: at least the screen itself
    };
    for (const Case& c : cases) {
        int w = 0, h = 0;
        firstWindowSize(c.sw, c.sh, c.dw, c.dh, c.aspect, w, h);
        EXPECT_EQ(w, c.w) << c.sw << "x" << c.sh << " on " << c.dw << "x" << c.dh;
        EXPECT_EQ(h, c.h) << c.sw << "x" << c.sh << " on " << c.dw << "x" << c.dh;
    }
}

}  // namespace
}  // namespace kv
