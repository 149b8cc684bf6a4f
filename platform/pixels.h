#pragma once
// The Display as pixels: the palette, the screen raster with its text drawn in, and where the
// picture goes in a window of any size. No dependence on any window system: every pixel backend
// (the window today) shares this.

#include <cstdint>
#include <vector>

#include "platform/display.h"

namespace kv {

class BitmapFont;

// 0xRRGGBB of the 16 colours, in their order (0 black, 1 blue, ... 14 yellow, 15 white).
uint32_t paletteRgb(int colour);

// How the two-colour screens show their lit pixels.
enum class Phosphor : uint8_t { White, Green, Amber };

struct PixelOptions {
    Phosphor phosphor = Phosphor::White;
    bool cursor = false;  // draw the text cursor where the Display says it is visible
};

// The screen's size in pixels: the raster of a graphics mode; 640 x 400 (8 x 16 cells) in text.
int screenWidth(const Display& d);
int screenHeight(const Display& d);
// The cell size the screen's text is drawn with (8x16 in text mode).
int cellWidth(const Display& d);
int cellHeight(const Display& d);

// The whole screen as 0xRRGGBB pixels, row after row (screenWidth x screenHeight). font must be
// of the cell size. Graphics modes: every pixel of the raster in its shown colour, and over it
// the glyph of each text cell in the cell's colour. Text mode: glyphs on their background.
void renderScreen(const Display& d, const BitmapFont& font, const PixelOptions& o,
                  std::vector<uint32_t>& out);

// What the last frame a pixel backend drew showed of a Display: tells whether the display now
// shows differently (a cell, the mode or the cursor), and takes the new state as drawn.
class FrameWatch {
public:
    bool changed(const Display& d);

private:
    uint64_t generation_ = ~uint64_t{0};
    int curRow_ = 0, curCol_ = 0;
    bool curVisible_ = false;
};

// Where a screen of srcW x srcH goes in an output of outW x outH pixels, letterboxed and centred.
// Square pixels: the largest whole-number scale that fits (a fraction below 1 when even 1 does
// not). aspect: the picture is 4:3, as the original monitor showed every mode, its width a whole
// multiple of srcW where one fits.
struct Placement {
    int x = 0, y = 0, w = 0, h = 0;
};
Placement placeScreen(int srcW, int srcH, int outW, int outH, bool aspect);

// The first window size for a screen on a desktop of deskW x deskH: the largest whole-number
// scale (at 4:3 with aspect) within 70% of the desktop, at least scale 1.
void firstWindowSize(int srcW, int srcH, int deskW, int deskH, bool aspect, int& w, int& h);

}  // namespace kv
