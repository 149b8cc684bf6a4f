#pragma once
// The screen's truth: a text grid over a pixel raster, as the game's PC-style screens had them.
// Backends only show this and never change it.

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace kv {

enum class ScreenMode : uint8_t {
    Text,        // 80 x 25 text, 16 colours, no raster
    CGA,         // 640 x 200, 2 colours, 8 x 8 cells, 80 x 25
    EGA,         // 640 x 350, 16 colours, 8 x 14 cells, 80 x 25
    VGA,         // 640 x 480, 16 colours, 8 x 16 cells, 80 x 30
    Hercules,    // 720 x 348, 2 colours, 9 x 14 cells, 80 x 25 (last row two pixel rows short)
    FourColour,  // 320 x 200, 4 colours, 8 x 8 cells, 40 x 25
};

struct ModeInfo {
    int width = 0, height = 0;  // raster size in pixels (0 in text mode)
    int colours = 16;           // distinct colours the mode shows
    int cols = 80, rows = 25;   // text grid
    int cellW = 0, cellH = 0;   // pixels per text cell
};

const ModeInfo& modeInfo(ScreenMode m);

struct Cell {
    char32_t ch = U' ';
    uint8_t fg = 7;
    uint8_t bg = 0;
    bool text = false;  // true: the cell shows its character; false: the graphics beneath
    bool operator==(const Cell&) const = default;
};

// An 8-pixel-wide tile: one byte per pixel row, high bit leftmost.
using Tile = std::vector<uint8_t>;
inline const Tile kCheckerTile = {170, 85};

class Display {
public:
    Display();
    void setMode(ScreenMode m);  // clears grid and raster, resets viewport and window
    ScreenMode mode() const { return mode_; }
    const ModeInfo& info() const { return *info_; }
    int cols() const { return info_->cols; }
    int rows() const { return info_->rows; }
    bool graphics() const { return mode_ != ScreenMode::Text; }

    // Four-colour mode: background colour (0..15) shown for colour 0, and palette 0..3.
    void setFourColourPalette(int background, int palette);
    // The 16-colour index a raster value shows as (maps 2- and 4-colour modes onto the 16).
    // Backends show pixels, and in graphics modes also cell colours, through it: in the
    // 2-colour modes every colour but 0 shows as white.
    uint8_t shownColour(uint8_t value) const;

    // ---- text grid (rows and columns from 1) ----
    const Cell& cell(int row, int col) const;
    void setCell(int row, int col, const Cell& c);   // marks dirty; ignores out-of-range
    // Writes a glyph: cell becomes text; in graphics modes the cell's pixels become colour 0.
    void putChar(int row, int col, char32_t ch, uint8_t fg, uint8_t bg);
    void clearRows(int top, int bottom, uint8_t bg);  // blank cells and their pixels
    void scrollRows(int top, int bottom, uint8_t bg); // one row up, cells and pixel rows
    void clearAll();

    // ---- raster (absolute screen pixels, 0-based, y downward) ----
    uint8_t pixel(int x, int y) const;  // 0 outside the raster
    void setPixel(int x, int y, uint8_t c);

    // ---- viewport and world window ----
    // Viewport in absolute pixels, inclusive corners. border < 0: no border drawn; else the
    // border is drawn one pixel outside the rectangle in that colour.
    void setViewport(int x1, int y1, int x2, int y2, int border = -1);
    void resetViewport();  // whole screen, world window off
    struct Rect { int x1, y1, x2, y2; };
    Rect viewport() const { return vp_; }
    void setWindow(float xmin, float ymin, float xmax, float ymax);  // y grows upward
    void resetWindow();  // coordinates are viewport pixels again
    // World point to absolute pixel (rounded half to even, single precision).
    void toPixel(float x, float y, int& px, int& py) const;
    // A length along x in world units to pixels.
    float xScale() const;

    // ---- drawing in world coordinates (or viewport pixels without a window), clipped ----
    void clearViewport(uint8_t colour = 0);  // also turns text cells wholly inside to graphics
    void pset(float x, float y, uint8_t c);
    void line(float x1, float y1, float x2, float y2, uint8_t c);
    void box(float x1, float y1, float x2, float y2, uint8_t c);
    void fillBox(float x1, float y1, float x2, float y2, uint8_t c);
    void circle(float x, float y, float radius, uint8_t c);
    void paint(float x, float y, uint8_t fill, uint8_t border);
    void paintTile(float x, float y, const Tile& tile, uint8_t border);

    // ---- change tracking for backends ----
    // A cell is dirty when its character, colours, text flag or any pixel of its block changed.
    bool dirty(int row, int col) const;
    void clearDirty();
    void markAllDirty();
    uint64_t generation() const { return generation_; }  // bumps on setMode

    // ---- cursor, for backends to show (the Console keeps it up to date) ----
    void setCursor(int row, int col, bool visible) { curRow_ = row; curCol_ = col; curVisible_ = visible; }
    int cursorRow() const { return curRow_; }
    int cursorCol() const { return curCol_; }  // 1..cols
    bool cursorVisible() const { return curVisible_; }

    // Vertical scale of a circle on this screen, so that it looks round on the original display.
    float aspect() const;

private:
    // (implementation fields)
    ScreenMode mode_ = ScreenMode::Text;
    const ModeInfo* info_ = nullptr;
    std::vector<Cell> cells_;
    std::vector<uint8_t> raster_;
    std::vector<uint8_t> dirty_;
    Rect vp_{0, 0, 0, 0};
    bool window_ = false;
    float wx1_ = 0, wy1_ = 0, wx2_ = 1, wy2_ = 1;
    int fourBg_ = 0, fourPalette_ = 0;
    uint64_t generation_ = 0;
    int curRow_ = 1, curCol_ = 1;
    bool curVisible_ = false;
    std::vector<uint8_t> visit_;                // flood fill: pixels already reached
    std::vector<std::pair<int, int>> seeds_;    // flood fill: explicit stack of seeds
    void markPixelDirty(int x, int y);
    void markSpanDirty(int x1, int x2, int y);  // pixels x1..x2 of raster row y
    void markRectDirty(int x1, int y1, int x2, int y2);
    uint8_t norm(int c) const;                  // a colour as the mode stores it
    void plot(int x, int y, uint8_t c);         // absolute pixel, clipped to the viewport
    void linePx(long long x1, long long y1, long long x2, long long y2, uint8_t c);
    void fillRectPx(int x1, int y1, int x2, int y2, uint8_t c);  // clipped to the viewport
    void toPixelF(float x, float y, double& px, double& py) const;
    template <class Writer>
    void floodFill(int sx, int sy, uint8_t border, Writer write);
};

}  // namespace kv
