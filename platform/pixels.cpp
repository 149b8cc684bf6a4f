/*
 * Turns a Display into 0xRRGGBB pixels and works out where that picture goes in a window.
 * renderScreen fills the graphics raster first, if there is one, and then draws each text cell's
 * glyph and cursor over it. placeScreen and firstWindowSize only do size arithmetic on the screen
 * size that screenWidth and screenHeight report. FrameWatch compares the Display against the state
 * it stored at the last reported change, so a backend can skip drawing a frame that looks the
 * same.
 */
#include "platform/pixels.h"

#include <algorithm>

#include "platform/font.h"

namespace kv {

namespace {

constexpr uint32_t kPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// In these modes every non-zero shown colour is drawn in the phosphor colour, and zero keeps the
// palette colour.
bool twoColour(const Display& d) {
    return d.mode() == ScreenMode::CGA || d.mode() == ScreenMode::Hercules;
}

// The height of a 4:3 picture w wide.
int fourThirdsHeight(int w) { return (w * 3 + 2) / 4; }

}  // namespace

uint32_t paletteRgb(int colour) { return kPalette[colour & 15]; }

int screenWidth(const Display& d) { return d.graphics() ? d.info().width : 640; }
int screenHeight(const Display& d) { return d.graphics() ? d.info().height : 400; }
int cellWidth(const Display& d) { return d.graphics() ? d.info().cellW : 8; }
int cellHeight(const Display& d) { return d.graphics() ? d.info().cellH : 16; }

void renderScreen(const Display& d, const BitmapFont& font, const PixelOptions& o,
                  std::vector<uint32_t>& out) {
    const int w = screenWidth(d), h = screenHeight(d);
    const int cw = cellWidth(d), ch = cellHeight(d);
    // Every pixel starts at 0, so any pixel that no raster or cell writes stays black.
    out.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    uint32_t lit = 0xFFFFFF;
    if (o.phosphor == Phosphor::Green) lit = 0x33FF33;
    if (o.phosphor == Phosphor::Amber) lit = 0xFFB000;
    // A colour of the Display (raster value or cell colour) as a pixel.
    auto shown = [&](uint8_t v) -> uint32_t {
        if (!d.graphics()) return kPalette[v & 15];
        const uint8_t c = d.shownColour(v);
        return (twoColour(d) && c != 0) ? lit : kPalette[c];
    };
    if (d.graphics()) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                out[static_cast<size_t>(y * w + x)] = shown(d.pixel(x, y));
    }
    // A font of another size draws no glyphs: only the cursor bar and, in text mode, the cell
    // backgrounds appear.
    const bool fits = font.width() == cw && font.height() == ch;
    for (int r = 1; r <= d.rows(); ++r) {
        for (int c = 1; c <= d.cols(); ++c) {
            const Cell& cell = d.cell(r, c);
            // In graphics modes a cell without text leaves the raster underneath as it is.
            if (!cell.text && d.graphics()) continue;
            const int x0 = (c - 1) * cw, y0 = (r - 1) * ch;
            const uint32_t fg = shown(cell.fg);
            const bool cursor = o.cursor && d.cursorVisible() && d.cursorRow() == r &&
                                d.cursorCol() == c;
            // These bounds clip any cell that would reach past the screen's right or bottom edge.
            for (int y = 0; y < ch && y0 + y < h; ++y) {
                uint32_t* row = &out[static_cast<size_t>((y0 + y) * w + x0)];
                for (int x = 0; x < cw && x0 + x < w; ++x) {
                    bool on = fits && cell.ch != U' ' && font.pixel(cell.ch, x, y);
                    // The cursor is a bar over the cell's two bottom pixel rows.
                    on = on || (cursor && y >= ch - 2);
                    if (on) row[x] = fg;
                    else if (!d.graphics()) row[x] = kPalette[cell.bg & 15];
                }
            }
        }
    }
}

Placement placeScreen(int srcW, int srcH, int outW, int outH, bool aspect) {
    Placement p;
    if (srcW <= 0 || srcH <= 0 || outW <= 0 || outH <= 0) return p;
    if (!aspect) {
        // Example: 640x400 into 1920x1080 gives s = min(3, 2) = 2, so the picture is 1280x800 at
        // (320, 140).
        const int s = std::min(outW / srcW, outH / srcH);
        if (s >= 1) {
            p.w = srcW * s;
            p.h = srcH * s;
        } else if (static_cast<long long>(outW) * srcH <= static_cast<long long>(outH) * srcW) {
            p.w = outW;
            p.h = std::max(1, static_cast<int>(static_cast<long long>(outW) * srcH / srcW));
        } else {
            p.h = outH;
            p.w = std::max(1, static_cast<int>(static_cast<long long>(outH) * srcW / srcH));
        }
    } else {
        // The widest 4:3 picture that fits, then down to a whole multiple of the raster width.
        int w = std::min(outW, outH * 4 / 3);
        // Example: 640 wide into 1920x1080 gives w = 1440, which is cut to 1280; the height is
        // then 960, placed at (320, 60).
        if (w >= srcW) w -= w % srcW;
        p.w = std::max(1, w);
        p.h = std::max(1, std::min(outH, fourThirdsHeight(p.w)));
    }
    p.x = (outW - p.w) / 2;
    p.y = (outH - p.h) / 2;
    return p;
}

void firstWindowSize(int srcW, int srcH, int deskW, int deskH, bool aspect, int& w, int& h) {
    // Example: a 1920x1080 desktop limits the window to 1344x756, so 640x400 at scale 2 (800 high)
    // does not fit and the scale stays 1.
    const int maxW = deskW * 7 / 10, maxH = deskH * 7 / 10;
    int s = 1;
    for (int k = 2; k <= 16; ++k) {
        const int kh = aspect ? fourThirdsHeight(srcW * k) : srcH * k;
        if (srcW * k > maxW || kh > maxH) break;
        s = k;
    }
    w = srcW * s;
    h = aspect ? fourThirdsHeight(w) : srcH * s;
}

bool FrameWatch::changed(const Display& d) {
    // The cursor position counts only while the cursor is visible. The all-ones starting
    // generation makes the first call report a change for any other generation.
    bool changed = d.generation() != generation_ || d.cursorVisible() != curVisible_ ||
                   (d.cursorVisible() && (d.cursorRow() != curRow_ || d.cursorCol() != curCol_));
    for (int r = 1; r <= d.rows() && !changed; ++r)
        for (int c = 1; c <= d.cols() && !changed; ++c) changed = d.dirty(r, c);
    if (!changed) return false;
    generation_ = d.generation();
    curVisible_ = d.cursorVisible();
    curRow_ = d.cursorRow();
    curCol_ = d.cursorCol();
    return true;
}

}  // namespace kv
