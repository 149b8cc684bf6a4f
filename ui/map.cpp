// The tactical map: the sea around the current ship with its coastlines and filled land, the ships
// its side may see (letters with course-and-speed lines, radar contacts as small boxes) and the
// torpedo spreads the flags allow; the scale entry; and the full-screen four-colour map of the
// CGA screen with its own scale keys.
#include "ui/map.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/geometry.h"
#include "ui/status.h"

namespace kv {

namespace {

bool fullScreenMap(const BattleState& s) { return s.displayMode == 6; }
bool twoColourMode(const BattleState& s) { return s.displayMode == 1 || s.displayMode == 4; }

// The four-colour screen has colours 0 to 3 only: background, green, red and brown. Colours 1 to 3
// stand as they are; the others take the nearest of them, the coastline (10) becoming 3 so that it
// bounds the land fill; reds stay red.
uint8_t shownIn(const BattleState& s, int colour) {
    if (!fullScreenMap(s) || colour <= 3) return static_cast<uint8_t>(colour);
    switch (colour) {
        case 4: case 5: case 12: case 13: return 2;
        default: return 3;
    }
}

// Clears what the last drawing left: the viewport's pixels, and any ship letter or scale text in a
// cell that only partly lies inside the viewport (the left column, the right column of the map,
// the bottom row), so no letter of an earlier drawing stays behind. The border, where a letter
// had covered it, is drawn again.
void clearMapArea(Game& g) {
    Display& d = g.con.display();
    d.clearViewport(0);
    const Display::Rect vp = d.viewport();
    const ModeInfo& mi = d.info();
    if (mi.cellW <= 0 || mi.cellH <= 0) return;
    const int lastCol = std::min(vp.x2 / mi.cellW + 1, d.cols());
    const int lastRow = std::min(vp.y2 / mi.cellH + 1, d.rows());
    for (int r = vp.y1 / mi.cellH + 1; r <= lastRow; ++r) {
        for (int c = vp.x1 / mi.cellW + 1; c <= lastCol; ++c) {
            Cell cell = d.cell(r, c);
            if (!cell.text) continue;
            cell.text = false;
            cell.ch = U' ';
            d.setCell(r, c, cell);
        }
    }
    // Redraw the border one pixel outside the rectangle (only the map of the status display has
    // one; the full-screen map's viewport is the whole screen).
    if (!fullScreenMap(g.s)) d.setViewport(vp.x1, vp.y1, vp.x2, vp.y2, 1);
}

// The coastlines: each runs from its first point through the following ones; a separator closes
// it back to its first point. A coastline with no separator after it is left open.
void drawCoastlines(Game& g) {
    const BattleState& s = g.s;
    if (s.coastPointCount <= 1) return;
    Display& d = g.con.display();
    const uint8_t colour = shownIn(s, 10);
    const int n = std::min<int>(s.coastPointCount, MAX_COAST_POINTS);
    int j = 1;
    float lastX = 0, lastY = 0;
    for (int i = 1; i <= n; ++i) {
        const auto ui = static_cast<size_t>(i);
        if (s.coastX[ui] >= 99) {
            if (j < i) {
                const auto uj = static_cast<size_t>(j);
                d.line(lastX, lastY, s.coastX[uj], s.coastY[uj], colour);
                lastX = s.coastX[uj];
                lastY = s.coastY[uj];
            }
            j = i + 1;
        } else if (i == j) {
            d.pset(s.coastX[ui], s.coastY[ui], colour);
            lastX = s.coastX[ui];
            lastY = s.coastY[ui];
        } else {
            d.line(lastX, lastY, s.coastX[ui], s.coastY[ui], colour);
            lastX = s.coastX[ui];
            lastY = s.coastY[ui];
        }
    }
}

// True when (x, y) lies inside the outline of one of the coastlines (each taken as a polygon
// through its points, whether or not a separator closes it on the map).
bool withinACoastline(const BattleState& s, float x, float y) {
    const int n = std::min<int>(s.coastPointCount, MAX_COAST_POINTS);
    bool inside = false;
    int first = 1;
    for (int i = 1; i <= n + 1; ++i) {
        if (i <= n && s.coastX[static_cast<size_t>(i)] < 99) continue;
        // Points first .. i - 1 form one coastline: count the crossings of a ray to the east.
        bool in = false;
        for (int a = first, b = i - 1; a < i; b = a++) {
            const float ax = s.coastX[static_cast<size_t>(a)], ay = s.coastY[static_cast<size_t>(a)];
            const float bx = s.coastX[static_cast<size_t>(b)], by = s.coastY[static_cast<size_t>(b)];
            if ((ay > y) != (by > y) && x < (bx - ax) * (y - ay) / (by - ay) + ax) in = !in;
        }
        inside = inside || (i - first >= 3 && in);
        first = i + 1;
    }
    return inside;
}

// Land: a fill from each shoal centre, up to the coastline around it. A shoal out in open water
// (its centre within no coastline) is a reef, not land: filling from it would paint the whole sea.
void fillLand(Game& g) {
    const BattleState& s = g.s;
    Display& d = g.con.display();
    const int n = std::clamp<int>(s.shoalCount, 0, MAX_SHOALS);
    const uint8_t fill = fullScreenMap(s) ? 1 : 2;
    const uint8_t border = fullScreenMap(s) ? 3 : 10;
    for (int k = 1; k <= n; ++k) {
        const auto uk = static_cast<size_t>(k);
        if (!withinACoastline(s, s.shoalX[uk], s.shoalY[uk])) continue;
        if (twoColourMode(s)) {
            d.paintTile(s.shoalX[uk], s.shoalY[uk], kCheckerTile, 1);
            continue;
        }
        // Only fills paint the land colour and the coastlines do not change between fills, so
        // a centre already in that colour lies in a region filled before: filling it again
        // would change nothing (several shoals of one island, or of one stretch of open water).
        int px = 0, py = 0;
        d.toPixel(s.shoalX[uk], s.shoalY[uk], px, py);
        if (d.pixel(px, py) == fill) continue;
        d.paint(s.shoalX[uk], s.shoalY[uk], fill, border);
    }
}

void drawShips(Game& g, float cx, float cy, float scale) {
    BattleState& s = g.s;
    Console& con = g.con;
    Display& d = con.display();
    const Ship& current = s.ship(s.currentShip);
    const int ownSide = current.sideIndex();
    const int n = std::clamp(s.count(), 0, MAX_SHIPS);
    for (int t = 1; t <= n; ++t) {
        const Ship& sh = s.ship(t);
        int row = 0, col = 0;
        if (!mapCell(s, sh.x, sh.y, cx, cy, scale, row, col)) continue;
        if (sh.flotation == 0) continue;
        const bool own = sh.sideIndex() == ownSide;
        if (!own && sh.detected == 0) continue;

        if (own || sh.detected == 1 || sh.detected == -1) {
            if (colourMode(s)) {
                const int base = sh.sideIndex() * 4;
                setTextColour(g, t == s.currentShip ? base + 9 : base + 1);
            }
            if (!sh.name.empty()) {
                con.locate(row, col);
                con.print(sh.name.substr(0, 1));
            }
            const float rad = static_cast<float>(sh.course) / DEG_PER_RAD;
            const float dx = sh.speed * std::sin(rad) * scale / (s.displayMode == 1 ? 200.0f : 150.0f);
            const float dy = sh.speed * std::cos(rad) * scale / (s.displayMode == 1 ? 163.0f : 150.0f);
            const int colour = s.displayMode == 1 ? sh.sideIndex() + 1 : sh.sideIndex() * 9 + 3;
            d.line(sh.x, sh.y, sh.x + dx, sh.y + dy, shownIn(s, colour));
        } else if (sh.detected == 2) {
            d.fillBox(sh.x, sh.y, sh.x + scale / 60.0f, sh.y + scale / 40.0f, shownIn(s, 13));
        }
    }
}

// The torpedo spreads: aimed at the current ship's side when their wakes are sighted or flag 1
// is set; aimed at the other side when flag 2 is set.
void drawSpreads(Game& g, float scale) {
    BattleState& s = g.s;
    Display& d = g.con.display();
    const int ownSide = s.ship(s.currentShip).sideIndex();
    const int flags = static_cast<int>(std::nearbyint(s.mapTorpedoFlags));
    for (int k = 1; k <= MAX_SPREADS; ++k) {
        const TorpedoSpread& sp = s.spreads[static_cast<size_t>(k)];
        if (!(sp.countAndDiameter >= 1)) continue;
        const float target = std::nearbyint(sp.target);
        if (!(target >= 1 && target <= MAX_SHIPS)) continue;
        const bool atOwnSide = s.ship(static_cast<int>(target)).sideIndex() == ownSide;
        if (atOwnSide) {
            if (!(sp.wakesSighted == 1 || (flags & 1) != 0)) continue;
        } else if ((flags & 2) == 0) {
            continue;
        }
        uint8_t colour = 1;
        if (s.displayMode != 1) colour = shownIn(s, atOwnSide ? 14 : 10);
        const float rad = sp.course / DEG_PER_RAD;
        const float dx = sp.speed * std::sin(rad) * scale / 200.0f;
        const float dy = sp.speed * std::cos(rad) * scale / (s.displayMode == 1 ? 163.0f : 200.0f);
        d.circle(sp.x, sp.y, scale * 3.0f / 200.0f, colour);
        d.line(sp.x, sp.y, sp.x + dx, sp.y + dy, colour);
    }
}

// One drawing of the map, steps 1 to 7: everything but the full-screen map's keys and the scale
// line.
void drawOnce(Game& g) {
    BattleState& s = g.s;
    Console& con = g.con;
    Display& d = con.display();
    if (fullScreenMap(s)) {
        con.screen(ScreenMode::FourColour);
        d.setFourColourPalette(1, 2);
    } else {
        clearMapArea(g);
    }
    con.resetTextWindow();

    s.mapScale = clampMapScale(s.mapScale);
    const float scale = s.mapScale;
    const int cur = std::clamp<int>(s.currentShip, 0, MAX_SHIPS);
    const float cx = s.ship(cur).x, cy = s.ship(cur).y;
    const float half = fullScreenMap(s) ? 1.3f * scale : scale;
    d.setWindow(cx - half, cy - scale, cx + half, cy + scale);

    drawCoastlines(g);
    fillLand(g);
    drawShips(g, cx, cy, scale);
    drawSpreads(g, scale);

    s.mapTorpedoFlags = 0;
    setTextColour(g, 7);
}

}  // namespace

float clampMapScale(float scale) {
    if (scale < 1) scale = 1;
    if (scale > 50) scale = 50;
    return scale;
}

bool mapCell(const BattleState& s, float x, float y, float cx, float cy, float scale, int& row,
             int& col) {
    float r = 0, c = 0;
    if (s.displayMode == 6) {
        r = 12.5f + (cy - y) / scale * 12.5f;
        c = 20.0f + (x - cx) / (1.3f * scale) * 20.0f;
        if (!(r > 0 && r <= 24 && c >= 0.5f && c <= 39.5f)) return false;
    } else {
        const float r0 = tallScreen(s) ? 13.0f : 11.0f;
        const float lastRow = tallScreen(s) ? 25.0f : 21.0f;
        r = r0 + (cy - y) * r0 / scale;
        c = 26.0f + (x - cx) / scale * 26.0f;
        if (!(r > 0 && r <= lastRow && c >= 0.5f && c <= 51.5f)) return false;
    }
    if (r > 24.5f) r = 24.5f;
    row = static_cast<int>(std::nearbyint(r + 0.5f));
    col = static_cast<int>(std::nearbyint(c + 0.5f));
    return true;
}

void drawTacticalMap(Game& g) {
    BattleState& s = g.s;
    Console& con = g.con;
    for (;;) {
        drawOnce(g);
        if (!fullScreenMap(s)) break;
        // The full-screen map stays until a key other than "+" or "-"; that key is not carried out.
        s.commandKey = con.waitKey();
        if (s.commandKey.isChar('+')) {
            s.mapScale = s.mapScale * 1.4f;
        } else if (s.commandKey.isChar('-')) {
            s.mapScale = s.mapScale / 1.4f;
        } else {
            s.displayMode = 1;
            con.screen(ScreenMode::CGA);
            return;
        }
    }
    con.locate(lastPanelRow(s), 44);  // the bottom row of the map
    con.printMask(" Scale ##", {s.mapScale});
}

void enterMapScale(Game& g) {
    // The value is stored as typed; the next drawing keeps it between 1 and 50.
    const double v = g.con.inputNumber("Enter Scale:", false);
    g.s.mapScale = static_cast<float>(std::clamp(v, -1.0e30, 1.0e30));
}

}  // namespace kv
