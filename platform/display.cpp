/*
 * Keeps, for the current screen mode, a grid of text cells and a raster of colour values, plus one
 * dirty flag per cell that records which cells changed since the flags were last cleared. Text
 * writes go through setCell, which marks a cell only when its contents really change. Pixel writes
 * mark the cell that holds the pixel. Graphics calls take float coordinates, map them through the
 * optional window onto the viewport, round them and clip them to the viewport before plotting.
 * setMode resizes and resets every buffer and must come before anything else is drawn in a new
 * mode.
 */
#include "platform/display.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kv {

namespace {

const ModeInfo kModes[] = {
    {0, 0, 16, 80, 25, 0, 0},      // Text
    {640, 200, 2, 80, 25, 8, 8},   // CGA
    {640, 350, 16, 80, 25, 8, 14}, // EGA
    {640, 480, 16, 80, 30, 8, 16}, // VGA
    {720, 348, 2, 80, 25, 9, 14},  // Hercules
    {320, 200, 4, 40, 25, 8, 8},   // FourColour
};

// A float pixel coordinate to a whole pixel: nearest, ties to even, kept far from overflow.
long long roundPx(double v) {
    // NaN is the only value that compares unequal to itself; the far-off result is dropped later
    // by viewport clipping.
    if (!(v == v)) return -1000000000LL;  // NaN: somewhere off the screen
    // The clamp keeps the cast to long long defined, and keeps room for adding viewport offsets;
    // nearbyint in the default rounding mode sends 2.5 to 2 and 3.5 to 4.
    v = std::clamp(v, -1.0e9, 1.0e9);
    return static_cast<long long>(std::nearbyint(v));
}

}  // namespace

// The table is indexed by the enum's integer value, so its rows must stay in the enum's order.
const ModeInfo& modeInfo(ScreenMode m) { return kModes[static_cast<int>(m)]; }

Display::Display() { setMode(ScreenMode::Text); }

// Every buffer is rebuilt at the new size, and every cell is flagged dirty so the whole screen
// counts as changed; the text flag of blank cells is set only in text mode, and the generation
// count moves on so holders of the old sizes can tell.
void Display::setMode(ScreenMode m) {
    mode_ = m;
    info_ = &modeInfo(m);
    Cell blank;
    blank.text = !graphics();
    cells_.assign(static_cast<size_t>(info_->cols * info_->rows), blank);
    raster_.assign(static_cast<size_t>(info_->width * info_->height), 0);
    dirty_.assign(cells_.size(), 1);
    // max(0, …) keeps the viewport's far corner non-negative for a mode with no pixels.
    vp_ = {0, 0, std::max(0, info_->width - 1), std::max(0, info_->height - 1)};
    window_ = false;
    curRow_ = curCol_ = 1;
    ++generation_;
}

// Background is kept to 0..15 and palette to 0..3; only shownColour reads them, so every cell is
// marked for redrawing.
void Display::setFourColourPalette(int background, int palette) {
    fourBg_ = background & 15;
    fourPalette_ = palette & 3;
    markAllDirty();
}

// Maps a stored raster value to the colour shown: in two-colour modes any nonzero value shows as
// 15, and in FourColour value 0 is the chosen background while the palette's parity picks the set,
// e.g. palette 1 with value 2 gives 5.
uint8_t Display::shownColour(uint8_t value) const {
    switch (mode_) {
    case ScreenMode::CGA:
    case ScreenMode::Hercules:
        return value ? 15 : 0;
    case ScreenMode::FourColour: {
        static const uint8_t even[4] = {0, 2, 4, 6};  // green, red, brown
        static const uint8_t odd[4] = {0, 3, 5, 7};   // cyan, magenta, light grey
        const int v = value & 3;
        if (v == 0) return static_cast<uint8_t>(fourBg_);
        return (fourPalette_ % 2 == 0) ? even[v] : odd[v];
    }
    default:
        return static_cast<uint8_t>(value & 15);
    }
}

// Reduces a colour to the mode's range: with two colours any nonzero becomes 1, with four only the
// low two bits stay (6 gives 2), otherwise the low four bits.
uint8_t Display::norm(int c) const {
    switch (info_->colours) {
    case 2: return c ? 1 : 0;
    case 4: return static_cast<uint8_t>(c & 3);
    default: return static_cast<uint8_t>(c & 15);
    }
}

// circle multiplies its horizontal radius by this to get the vertical one; the Hercules value
// works out near 0.644.
float Display::aspect() const {
    switch (mode_) {
    case ScreenMode::CGA: return 5.0f / 12.0f;
    case ScreenMode::EGA: return 0.73f;
    case ScreenMode::Hercules: return 4.0f / 3.0f * 348.0f / 720.0f;
    case ScreenMode::FourColour: return 5.0f / 6.0f;
    default: return 1.0f;
    }
}

// ---------------------------------------------------------------- text grid

const Cell& Display::cell(int row, int col) const {
    // Reads outside the grid return one shared default cell instead of failing.
    static const Cell outside{};
    if (row < 1 || row > info_->rows || col < 1 || col > info_->cols) return outside;
    return cells_[static_cast<size_t>((row - 1) * info_->cols + (col - 1))];
}

void Display::setCell(int row, int col, const Cell& c) {
    if (row < 1 || row > info_->rows || col < 1 || col > info_->cols) return;
    const size_t i = static_cast<size_t>((row - 1) * info_->cols + (col - 1));
    // Writing an identical cell leaves its dirty flag alone, so rewriting unchanged text marks
    // nothing.
    if (cells_[i] == c) return;
    cells_[i] = c;
    dirty_[i] = 1;
}

void Display::putChar(int row, int col, char32_t ch, uint8_t fg, uint8_t bg) {
    if (row < 1 || row > info_->rows || col < 1 || col > info_->cols) return;
    setCell(row, col, Cell{ch, fg, bg, true});
    if (!graphics()) return;
    // The glyph covers its whole cell: everything but the glyph is colour 0.
    const int w = info_->width, h = info_->height;
    const int x0 = (col - 1) * info_->cellW, y0 = (row - 1) * info_->cellH;
    // The min clips the cell's pixel block at the raster edge when the cell size does not divide
    // the screen size.
    const int x1 = std::min(x0 + info_->cellW, w), y1 = std::min(y0 + info_->cellH, h);
    bool changed = false;
    for (int y = y0; y < y1; ++y) {
        uint8_t* p = &raster_[static_cast<size_t>(y * w + x0)];
        for (int x = 0; x < x1 - x0; ++x) {
            changed |= p[x] != 0;
            p[x] = 0;
        }
    }
    // setCell has already marked the cell if its character or colours changed; this marks it when
    // only the pixels under it changed.
    if (changed) dirty_[static_cast<size_t>((row - 1) * info_->cols + (col - 1))] = 1;
}

// Out-of-range rows are clamped away; the cleared cells take the given background, and in graphics
// modes the pixel lines under those rows are zeroed too.
void Display::clearRows(int top, int bottom, uint8_t bg) {
    top = std::max(top, 1);
    bottom = std::min(bottom, info_->rows);
    if (top > bottom) return;
    Cell blank;
    blank.bg = bg;
    blank.text = !graphics();
    for (int r = top; r <= bottom; ++r)
        for (int c = 1; c <= info_->cols; ++c) setCell(r, c, blank);
    if (!graphics()) return;
    const int w = info_->width;
    const int y0 = (top - 1) * info_->cellH;
    // The last pixel line of the bottom row is kept inside the raster.
    const int y1 = std::min(bottom * info_->cellH, info_->height);
    if (y1 > y0) {
        std::memset(&raster_[static_cast<size_t>(y0 * w)], 0, static_cast<size_t>((y1 - y0) * w));
        markRectDirty(0, y0, w - 1, y1 - 1);
    }
}

// Moves rows top+1..bottom up by one, in cells and in pixels, then blanks the bottom row with
// clearRows.
void Display::scrollRows(int top, int bottom, uint8_t bg) {
    top = std::max(top, 1);
    bottom = std::min(bottom, info_->rows);
    if (top > bottom) return;
    const int cols = info_->cols;
    for (int r = top; r < bottom; ++r)
        for (int c = 1; c <= cols; ++c) setCell(r, c, cells_[static_cast<size_t>(r * cols + c - 1)]);
    if (graphics()) {
        const int w = info_->width, h = info_->height, ch = info_->cellH;
        for (int r = top; r < bottom; ++r) {
            for (int k = 0; k < ch; ++k) {
                // Pixel line dst of row r takes line src of row r + 1; a source past the raster's
                // end is zeroed instead.
                const int dst = (r - 1) * ch + k, src = r * ch + k;
                if (dst >= h) break;
                uint8_t* d = &raster_[static_cast<size_t>(dst * w)];
                if (src < h)
                    std::memcpy(d, &raster_[static_cast<size_t>(src * w)], static_cast<size_t>(w));
                else
                    std::memset(d, 0, static_cast<size_t>(w));
            }
        }
        // Marks rows top..bottom-1; the bottom row is marked by clearRows below.
        const int y0 = (top - 1) * ch, y1 = std::min((bottom - 1) * ch, h);
        if (y1 > y0) markRectDirty(0, y0, w - 1, y1 - 1);
    }
    clearRows(bottom, bottom, bg);
}

// clearRows zeroes only the pixel lines lying under text rows; the fill also covers any lines
// below the last row, and then every cell is marked.
void Display::clearAll() {
    clearRows(1, info_->rows, 0);
    std::fill(raster_.begin(), raster_.end(), uint8_t{0});
    markAllDirty();
}

// ---------------------------------------------------------------- raster

uint8_t Display::pixel(int x, int y) const {
    // Pixels outside the raster read as 0.
    if (x < 0 || y < 0 || x >= info_->width || y >= info_->height) return 0;
    return raster_[static_cast<size_t>(y * info_->width + x)];
}

// Unlike plot, this ignores the viewport and normalises the colour, which lets setViewport draw a
// border outside the viewport; off-raster points are ignored.
void Display::setPixel(int x, int y, uint8_t c) {
    if (x < 0 || y < 0 || x >= info_->width || y >= info_->height) return;
    uint8_t& p = raster_[static_cast<size_t>(y * info_->width + x)];
    const uint8_t v = norm(c);
    if (p == v) return;
    p = v;
    markPixelDirty(x, y);
}

// The cell comes from integer division, e.g. with 8×14 cells pixel (17, 30) marks 0-based row 2,
// column 2; leftover pixels past the last row or column mark nothing.
void Display::markPixelDirty(int x, int y) {
    const int r = y / info_->cellH, c = x / info_->cellW;
    if (r < info_->rows && c < info_->cols) dirty_[static_cast<size_t>(r * info_->cols + c)] = 1;
}

// Assumes x1 is non-negative; c2 is clamped to the last column.
void Display::markSpanDirty(int x1, int x2, int y) {
    const int r = y / info_->cellH;
    if (r >= info_->rows) return;
    const int c1 = x1 / info_->cellW, c2 = std::min(x2 / info_->cellW, info_->cols - 1);
    uint8_t* d = &dirty_[static_cast<size_t>(r * info_->cols)];
    for (int c = c1; c <= c2; ++c) d[c] = 1;
}

// Has no effect in text mode; the corners are expected to be non-negative and ordered.
void Display::markRectDirty(int x1, int y1, int x2, int y2) {
    if (!graphics()) return;
    const int r1 = y1 / info_->cellH, r2 = std::min(y2 / info_->cellH, info_->rows - 1);
    const int c1 = x1 / info_->cellW, c2 = std::min(x2 / info_->cellW, info_->cols - 1);
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c) dirty_[static_cast<size_t>(r * info_->cols + c)] = 1;
}

// Clips to the viewport only and writes c as given, so callers normalise first; this indexes the
// raster safely because setViewport keeps the viewport inside it.
inline void Display::plot(int x, int y, uint8_t c) {
    if (x < vp_.x1 || x > vp_.x2 || y < vp_.y1 || y > vp_.y2) return;
    uint8_t& p = raster_[static_cast<size_t>(y * info_->width + x)];
    if (p == c) return;
    p = c;
    markPixelDirty(x, y);
}

// ---------------------------------------------------------------- viewport and window

void Display::setViewport(int x1, int y1, int x2, int y2, int border) {
    if (!graphics()) return;
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    const int w = info_->width, h = info_->height;
    x1 = std::clamp(x1, 0, w - 1);
    x2 = std::clamp(x2, 0, w - 1);
    y1 = std::clamp(y1, 0, h - 1);
    y2 = std::clamp(y2, 0, h - 1);
    vp_ = {x1, y1, x2, y2};
    if (border < 0) return;
    const uint8_t b = norm(border);
    for (int x = x1 - 1; x <= x2 + 1; ++x) {
        setPixel(x, y1 - 1, b);
        setPixel(x, y2 + 1, b);
    }
    for (int y = y1; y <= y2; ++y) {
        setPixel(x1 - 1, y, b);
        setPixel(x2 + 1, y, b);
    }
}

// Also turns the window off, so coordinates are pixel offsets again.
void Display::resetViewport() {
    vp_ = {0, 0, std::max(0, info_->width - 1), std::max(0, info_->height - 1)};
    window_ = false;
}

void Display::setWindow(float xmin, float ymin, float xmax, float ymax) {
    if (xmin > xmax) std::swap(xmin, xmax);
    if (ymin > ymax) std::swap(ymin, ymax);
    // A NaN corner fails these comparisons too, so the previous window stays in force.
    if (!(xmax > xmin) || !(ymax > ymin)) return;  // a window without width or height maps nothing
    wx1_ = xmin;
    wy1_ = ymin;
    wx2_ = xmax;
    wy2_ = ymax;
    window_ = true;
}

void Display::resetWindow() { window_ = false; }

// Results are offsets from the viewport's top-left corner, and y is flipped so ymax maps to the
// top; e.g. a window 0..100 over a viewport 640 pixels wide puts x = 50 at 319.5, which rounds to
// 320.
void Display::toPixelF(float x, float y, double& px, double& py) const {
    if (window_) {
        const float w1 = static_cast<float>(vp_.x2 - vp_.x1);  // W - 1
        const float h1 = static_cast<float>(vp_.y2 - vp_.y1);  // H - 1
        const float fx = (x - wx1_) * w1 / (wx2_ - wx1_);
        const float fy = (wy2_ - y) * h1 / (wy2_ - wy1_);
        px = static_cast<double>(fx);
        py = static_cast<double>(fy);
    } else {
        px = static_cast<double>(x);
        py = static_cast<double>(y);
    }
}

void Display::toPixel(float x, float y, int& px, int& py) const {
    double fx = 0, fy = 0;
    toPixelF(x, y, fx, fy);
    // The viewport offset is added after rounding, and the clamp keeps the sum within int.
    px = static_cast<int>(std::clamp(roundPx(fx) + vp_.x1, -1000000000LL, 1000000000LL));
    py = static_cast<int>(std::clamp(roundPx(fy) + vp_.y1, -1000000000LL, 1000000000LL));
}

// Pixels per window unit along x, used to scale circle radii; 1 without a window.
float Display::xScale() const {
    if (!window_) return 1.0f;
    return static_cast<float>(vp_.x2 - vp_.x1) / (wx2_ - wx1_);
}

// ---------------------------------------------------------------- drawing

void Display::fillRectPx(int x1, int y1, int x2, int y2, uint8_t c) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    x1 = std::max(x1, vp_.x1);
    y1 = std::max(y1, vp_.y1);
    x2 = std::min(x2, vp_.x2);
    y2 = std::min(y2, vp_.y2);
    if (x1 > x2 || y1 > y2) return;
    const int w = info_->width;
    for (int y = y1; y <= y2; ++y)
        std::memset(&raster_[static_cast<size_t>(y * w + x1)], c, static_cast<size_t>(x2 - x1 + 1));
    markRectDirty(x1, y1, x2, y2);
}

void Display::clearViewport(uint8_t colour) {
    if (!graphics()) return;
    fillRectPx(vp_.x1, vp_.y1, vp_.x2, vp_.y2, norm(colour));
    // Text cells lying wholly inside the viewport give way to the graphics.
    const int cw = info_->cellW, ch = info_->cellH;
    // Only cells lying wholly inside the viewport lose their text; a cell that is only partly
    // covered keeps its character.
    for (int r = 1; r <= info_->rows; ++r) {
        const int y0 = (r - 1) * ch, y1 = std::min(r * ch, info_->height) - 1;
        if (y0 < vp_.y1 || y1 > vp_.y2) continue;
        for (int c = 1; c <= info_->cols; ++c) {
            const int x0 = (c - 1) * cw, x1 = c * cw - 1;
            if (x0 < vp_.x1 || x1 > vp_.x2) continue;
            Cell g = cell(r, c);
            if (!g.text) continue;
            g.text = false;
            g.ch = U' ';
            setCell(r, c, g);
        }
    }
}

void Display::pset(float x, float y, uint8_t c) {
    if (!graphics()) return;
    int px = 0, py = 0;
    toPixel(x, y, px, py);
    plot(px, py, norm(c));
}

void Display::linePx(long long x1, long long y1, long long x2, long long y2, uint8_t c) {
    // Far end points are first brought near the viewport (Liang-Barsky), so that a long line
    // costs no more than its visible part. Near ones are drawn exactly as they are.
    const long long margin = 4096;
    // Points within the margin are drawn directly, since the per-pixel check below clips them.
    auto far = [&](long long x, long long y) {
        return x < vp_.x1 - margin || x > vp_.x2 + margin || y < vp_.y1 - margin || y > vp_.y2 + margin;
    };
    if (far(x1, y1) || far(x2, y2)) {
        const double ax = static_cast<double>(x1), ay = static_cast<double>(y1);
        const double dx = static_cast<double>(x2 - x1), dy = static_cast<double>(y2 - y1);
        double t0 = 0.0, t1 = 1.0;
        const double p[4] = {-dx, dx, -dy, dy};
        // The clip rectangle is the viewport grown by one pixel on each side, so rounded clipped
        // end points still reach the viewport edges.
        const double q[4] = {ax - (vp_.x1 - 1), (vp_.x2 + 1) - ax, ay - (vp_.y1 - 1), (vp_.y2 + 1) - ay};
        for (int i = 0; i < 4; ++i) {
            // A line parallel to a boundary and outside it has no visible part.
            if (p[i] == 0.0) {
                if (q[i] < 0.0) return;
                continue;
            }
            const double t = q[i] / p[i];
            if (p[i] < 0.0) {
                if (t > t1) return;
                t0 = std::max(t0, t);
            } else {
                if (t < t0) return;
                t1 = std::min(t1, t);
            }
        }
        // Rounding the clipped ends can move them slightly off the exact line; the per-pixel
        // viewport check below still drops anything outside.
        const long long nx1 = roundPx(ax + t0 * dx), ny1 = roundPx(ay + t0 * dy);
        const long long nx2 = roundPx(ax + t1 * dx), ny2 = roundPx(ay + t1 * dy);
        x1 = nx1;
        y1 = ny1;
        x2 = nx2;
        y2 = ny2;
    }
    // Bresenham with dy kept negative and err = dx + dy; each step moves x, y or both, and the
    // loop ends exactly at (x2, y2).
    const long long dx = x2 > x1 ? x2 - x1 : x1 - x2, sx = x1 < x2 ? 1 : -1;
    const long long dy = -(y2 > y1 ? y2 - y1 : y1 - y2), sy = y1 < y2 ? 1 : -1;
    long long err = dx + dy;
    long long x = x1, y = y1;
    for (;;) {
        if (x >= vp_.x1 && x <= vp_.x2 && y >= vp_.y1 && y <= vp_.y2)
            plot(static_cast<int>(x), static_cast<int>(y), c);
        if (x == x2 && y == y2) break;
        const long long e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void Display::line(float x1, float y1, float x2, float y2, uint8_t c) {
    if (!graphics()) return;
    double a = 0, b = 0, d = 0, e = 0;
    toPixelF(x1, y1, a, b);
    toPixelF(x2, y2, d, e);
    // Each end point is rounded and offset in long long, without toPixel's clamp to int, so very
    // long lines keep their direction.
    linePx(roundPx(a) + vp_.x1, roundPx(b) + vp_.y1, roundPx(d) + vp_.x1, roundPx(e) + vp_.y1, norm(c));
}

void Display::box(float x1, float y1, float x2, float y2, uint8_t c) {
    if (!graphics()) return;
    int ax = 0, ay = 0, bx = 0, by = 0;
    toPixel(x1, y1, ax, ay);
    toPixel(x2, y2, bx, by);
    const uint8_t v = norm(c);
    // The four sides share their corner pixels; drawing a corner twice in the same colour changes
    // nothing.
    linePx(ax, ay, bx, ay, v);
    linePx(bx, ay, bx, by, v);
    linePx(bx, by, ax, by, v);
    linePx(ax, by, ax, ay, v);
}

void Display::fillBox(float x1, float y1, float x2, float y2, uint8_t c) {
    if (!graphics()) return;
    int ax = 0, ay = 0, bx = 0, by = 0;
    toPixel(x1, y1, ax, ay);
    toPixel(x2, y2, bx, by);
    fillRectPx(ax, ay, bx, by, norm(c));
}

void Display::circle(float x, float y, float radius, uint8_t c) {
    if (!graphics()) return;
    int cx = 0, cy = 0;
    toPixel(x, y, cx, cy);
    const uint8_t v = norm(c);
    // The radius is scaled by the window's x scale and the vertical radius by the mode's aspect;
    // e.g. radius 10 in CGA without a window gives rx 10, ry about 4.17.
    const double rx = std::fabs(static_cast<double>(radius) * static_cast<double>(xScale()));
    const double ry = rx * static_cast<double>(aspect());
    // A negated comparison also rejects a NaN radius.
    if (!(rx < 1.0e5)) return;  // nothing sensible to draw
    auto quad = [&](long long dx, long long dy) {
        for (int sxn = -1; sxn <= 1; sxn += 2)
            for (int syn = -1; syn <= 1; syn += 2) {
                const long long px = cx + sxn * dx, py = cy + syn * dy;
                if (px >= vp_.x1 && px <= vp_.x2 && py >= vp_.y1 && py <= vp_.y2)
                    plot(static_cast<int>(px), static_cast<int>(py), v);
            }
    };
    const long long irx = roundPx(rx), iry = roundPx(ry);
    // Sweep along both axes so that neither the flat nor the steep parts leave gaps.
    for (long long dx = 0; dx <= irx; ++dx) {
        // The min guards against sqrt of a negative value when dx rounds past rx; a zero radius
        // gives f = 1 and plots only the centre.
        const double f = rx > 0 ? std::min(1.0, static_cast<double>(dx) / rx) : 1.0;
        quad(dx, roundPx(ry * std::sqrt(1.0 - f * f)));
    }
    for (long long dy = 0; dy <= iry; ++dy) {
        const double f = ry > 0 ? std::min(1.0, static_cast<double>(dy) / ry) : 1.0;
        quad(roundPx(rx * std::sqrt(1.0 - f * f)), dy);
    }
}

// Scanline fill: each popped seed grows into the widest run of unvisited, non-border pixels, the
// run is written and marked, and one new seed is pushed for each open run on the lines above and
// below. Visited pixels are tracked in visit_, not by colour, so a fill colour equal to what is
// there still ends.
template <class Writer>
void Display::floodFill(int sx, int sy, uint8_t border, Writer write) {
    if (!graphics()) return;
    if (sx < vp_.x1 || sx > vp_.x2 || sy < vp_.y1 || sy > vp_.y2) return;
    const int w = info_->width;
    uint8_t* ras = raster_.data();
    // Starting on a border pixel fills nothing.
    if (ras[sy * w + sx] == border) return;
    // visit_ is resized only when the raster size changes, and is cleared only inside the
    // viewport, the only area the fill reaches.
    if (visit_.size() != raster_.size()) visit_.assign(raster_.size(), 0);
    uint8_t* vis = visit_.data();
    for (int y = vp_.y1; y <= vp_.y2; ++y)
        std::memset(vis + y * w + vp_.x1, 0, static_cast<size_t>(vp_.x2 - vp_.x1 + 1));
    seeds_.clear();
    seeds_.emplace_back(sx, sy);
    const int vx1 = vp_.x1, vx2 = vp_.x2, vy1 = vp_.y1, vy2 = vp_.y2;
    while (!seeds_.empty()) {
        const auto [x, y] = seeds_.back();
        seeds_.pop_back();
        const uint8_t* r = ras + y * w;
        uint8_t* v = vis + y * w;
        if (v[x] || r[x] == border) continue;
        int xl = x, xr = x;
        while (xl > vx1 && !v[xl - 1] && r[xl - 1] != border) --xl;
        while (xr < vx2 && !v[xr + 1] && r[xr + 1] != border) ++xr;
        std::memset(v + xl, 1, static_cast<size_t>(xr - xl + 1));
        write(ras + y * w, xl, xr, y);
        markSpanDirty(xl, xr, y);
        for (int ny = y - 1; ny <= y + 1; ny += 2) {
            if (ny < vy1 || ny > vy2) continue;
            const uint8_t* nr = ras + ny * w;
            const uint8_t* nv = vis + ny * w;
            bool inRun = false;
            for (int i = xl; i <= xr; ++i) {
                const bool open = !nv[i] && nr[i] != border;
                if (open && !inRun) seeds_.emplace_back(i, ny);
                inRun = open;
            }
        }
    }
}

void Display::paint(float x, float y, uint8_t fill, uint8_t border) {
    if (!graphics()) return;
    int px = 0, py = 0;
    toPixel(x, y, px, py);
    const uint8_t f = norm(fill);
    floodFill(px, py, norm(border), [f](uint8_t* row, int x1, int x2, int) {
        std::memset(row + x1, f, static_cast<size_t>(x2 - x1 + 1));
    });
}

// Each tile entry is an 8-pixel pattern with bit 7 as the leftmost pixel of each group of eight;
// the entry is chosen by the absolute pixel row modulo the tile height, and 0 or 1 is written
// unnormalised.
void Display::paintTile(float x, float y, const Tile& tile, uint8_t border) {
    if (!graphics() || tile.empty()) return;
    int px = 0, py = 0;
    toPixel(x, y, px, py);
    const int th = static_cast<int>(tile.size());
    floodFill(px, py, norm(border), [&tile, th](uint8_t* row, int x1, int x2, int yy) {
        const unsigned bits = tile[static_cast<size_t>(yy % th)];
        for (int i = x1; i <= x2; ++i) row[i] = static_cast<uint8_t>((bits >> (7 - (i & 7))) & 1u);
    });
}

// ---------------------------------------------------------------- change tracking

bool Display::dirty(int row, int col) const {
    // Cells outside the grid never count as dirty.
    if (row < 1 || row > info_->rows || col < 1 || col > info_->cols) return false;
    return dirty_[static_cast<size_t>((row - 1) * info_->cols + (col - 1))] != 0;
}

// Resets every flag, so only changes made from now on count as dirty.
void Display::clearDirty() { std::fill(dirty_.begin(), dirty_.end(), uint8_t{0}); }

void Display::markAllDirty() { std::fill(dirty_.begin(), dirty_.end(), uint8_t{1}); }

}  // namespace kv
