// The track chart: the battle seen from above, minute marks along every track.
#include "report/track_chart.h"

#include <cairo-svg.h>
#include <cairo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace kv {

namespace {

constexpr double kMargin = 40;
constexpr double kTitle = 50;   // height of the title band
constexpr double kLegend = 60;  // height of the legend band

struct Rgb {
    double r, g, b;
};
// Side 1 dark blue, side 2 orange: far apart in grey as well as in colour.
constexpr Rgb kSide[2] = {{0.10, 0.20, 0.55}, {0.90, 0.45, 0.10}};
constexpr Rgb kLand = {0.35, 0.35, 0.35};
constexpr Rgb kShoal = {0.80, 0.80, 0.80};

void colour(cairo_t* c, const Rgb& k, double alpha = 1) {
    cairo_set_source_rgba(c, k.r, k.g, k.b, alpha);
}

// Sea miles onto the page: x east, y north (up), one scale for both.
struct Frame {
    double minX = 0, minY = 0, scale = 1, left = 0, bottom = 0;
    double px(double x) const { return left + (x - minX) * scale; }
    double py(double y) const { return bottom - (y - minY) * scale; }
};

Frame frameFor(const BattleRecord& b) {
    double x0 = 1e30, y0 = 1e30, x1 = -1e30, y1 = -1e30;
    auto take = [&](double x, double y) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    };
    for (const ShipRecord& r : b.ships)
        for (const TrackPoint& p : r.track) take(p.x, p.y);
    for (const SpreadRecord& s : b.spreads) take(s.x0, s.y0), take(s.x1, s.y1);
    if (x0 > x1) x0 = y0 = -5, x1 = y1 = 5;
    // Never less than 4 miles across, and a tenth more on every side.
    const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    double w = std::max(x1 - x0, 4.0) * 1.2, h = std::max(y1 - y0, 4.0) * 1.2;
    const double pw = CHART_WIDTH - 2 * kMargin, ph = CHART_HEIGHT - kTitle - kLegend - kMargin;
    // The same scale both ways: the narrower direction grows to the page's proportions.
    if (w / h < pw / ph)
        w = h * pw / ph;
    else
        h = w * ph / pw;
    Frame f;
    f.minX = cx - w / 2, f.minY = cy - h / 2;
    f.scale = pw / w;
    f.left = kMargin;
    f.bottom = kTitle + ph;
    return f;
}

void text(cairo_t* c, double x, double y, const std::string& s, double size, bool bold = false) {
    cairo_select_font_face(c, "sans-serif", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(c, size);
    cairo_move_to(c, x, y);
    cairo_show_text(c, s.c_str());
}

// The mark of a side: a circle for side 1, a square for side 2.
void sideMark(cairo_t* c, int side, double x, double y, double r) {
    cairo_new_path(c);
    if (side == 0)
        cairo_arc(c, x, y, r, 0, 2 * M_PI);
    else
        cairo_rectangle(c, x - r, y - r, 2 * r, 2 * r);
}

void cross(cairo_t* c, double x, double y, double r) {
    cairo_move_to(c, x - r, y - r), cairo_line_to(c, x + r, y + r);
    cairo_move_to(c, x - r, y + r), cairo_line_to(c, x + r, y - r);
}

// Aground: a short mast standing on three bars that shorten downward, a sign no coast or
// island on the chart resembles. (x, y) is the foot of the mast.
void groundSign(cairo_t* c, double x, double y) {
    cairo_move_to(c, x, y - 9), cairo_line_to(c, x, y);
    cairo_move_to(c, x - 8, y), cairo_line_to(c, x + 8, y);
    cairo_move_to(c, x - 5, y + 4), cairo_line_to(c, x + 5, y + 4);
    cairo_move_to(c, x - 2, y + 8), cairo_line_to(c, x + 2, y + 8);
}

// Crippled (out of action afloat): a ring struck through.
void crippledSign(cairo_t* c, double x, double y, double r) {
    cairo_new_sub_path(c);
    cairo_arc(c, x, y, r, 0, 2 * M_PI);
    cairo_move_to(c, x - r * 0.8, y + r * 0.8), cairo_line_to(c, x + r * 0.8, y - r * 0.8);
}

// A box on the page that a label must keep clear of.
struct Box {
    double x0, y0, x1, y1;
    bool overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

Box around(double x, double y, double r) { return {x - r, y - r, x + r, y + r}; }

// The box of a text drawn from (x, y), its baseline.
Box textBox(cairo_t* c, double x, double y, const std::string& s, double size, bool bold = false) {
    cairo_select_font_face(c, "sans-serif", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(c, size);
    cairo_text_extents_t e;
    cairo_text_extents(c, s.c_str(), &e);
    return {x + e.x_bearing - 1, y + e.y_bearing - 1, x + e.x_bearing + e.width + 1,
            y + e.y_bearing + e.height + 1};
}

// A length of 1, 2 or 5 times a power of ten, near a fifth of the chart's width.
double niceLength(double miles) {
    const double p = std::pow(10.0, std::floor(std::log10(miles)));
    for (double k : {5.0, 2.0, 1.0})
        if (k * p <= miles) return k * p;
    return p;
}

std::string minuteText(int m) { return std::to_string(m); }

void draw(cairo_t* c, const BattleRecord& b) {
    const Frame f = frameFor(b);
    cairo_set_source_rgb(c, 1, 1, 1);
    cairo_paint(c);

    // The map area, clipped.
    const double mapTop = kTitle, mapH = f.bottom - kTitle, mapW = CHART_WIDTH - 2 * kMargin;
    cairo_save(c);
    cairo_rectangle(c, kMargin, mapTop, mapW, mapH);
    cairo_clip(c);
    cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);

    // Shoals: light grey with a dashed rim; coastlines: dark grey.
    for (const Shoal& s : b.shoals) {
        cairo_new_path(c);
        cairo_arc(c, f.px(s.x), f.py(s.y), std::max(s.radius * f.scale, 2.0), 0, 2 * M_PI);
        colour(c, kShoal);
        cairo_fill_preserve(c);
        const double dash[] = {4, 3};
        cairo_set_dash(c, dash, 2, 0);
        cairo_set_line_width(c, 1);
        colour(c, kLand);
        cairo_stroke(c);
        cairo_set_dash(c, nullptr, 0, 0);
    }
    for (const auto& line : b.coastlines) {
        cairo_new_path(c);
        for (size_t i = 0; i < line.size(); ++i) {
            if (i == 0)
                cairo_move_to(c, f.px(line[i].first), f.py(line[i].second));
            else
                cairo_line_to(c, f.px(line[i].first), f.py(line[i].second));
        }
        colour(c, kLand);
        cairo_set_line_width(c, 3);
        cairo_stroke(c);
    }

    // Salvos that hit: thin lines from the firer to its target.
    for (const HitLine& h : b.hitLines) {
        const int side = b.ships[static_cast<size_t>(h.firer - 1)].side;
        colour(c, kSide[side], 0.45);
        cairo_set_line_width(c, 0.7);
        cairo_move_to(c, f.px(h.x0), f.py(h.y0));
        cairo_line_to(c, f.px(h.x1), f.py(h.y1));
        cairo_stroke(c);
    }

    // Torpedo spreads: dashed from launch to their end; a hit ends in a filled dot.
    for (const SpreadRecord& s : b.spreads) {
        const int side = b.ships[static_cast<size_t>(s.firer - 1)].side;
        colour(c, kSide[side]);
        const double dash[] = {6, 4};
        cairo_set_dash(c, dash, 2, 0);
        cairo_set_line_width(c, 1.2);
        cairo_move_to(c, f.px(s.x0), f.py(s.y0));
        cairo_line_to(c, f.px(s.x1), f.py(s.y1));
        cairo_stroke(c);
        cairo_set_dash(c, nullptr, 0, 0);
        for (const TrackPoint& h : s.hits) {
            cairo_new_path(c);
            cairo_arc(c, f.px(h.x), f.py(h.y), 4, 0, 2 * M_PI);
            cairo_fill(c);
        }
    }

    // What labels keep clear of: the marks of lost, aground and crippled ships, the minute marks
    // and the ships' names.
    std::vector<Box> taken;
    const int every = b.lastMinute > 60 ? 10 : 5;
    for (const ShipRecord& r : b.ships) {
        for (const TrackPoint& p : r.groupLosses) taken.push_back(around(f.px(p.x), f.py(p.y), 6));
        if (r.end != ShipEnd::None) taken.push_back(around(f.px(r.endX), f.py(r.endY), 10));
        if (r.end == ShipEnd::None && r.finalStatus == "Crippled" && !r.track.empty())
            taken.push_back(around(f.px(r.track.back().x), f.py(r.track.back().y), 9));
        for (const TrackPoint& p : r.track)
            if (p.minute % every == 0) taken.push_back(around(f.px(p.x), f.py(p.y), 4));
    }
    std::vector<std::string> names(b.ships.size());
    std::vector<Box> nameBoxes(b.ships.size());
    for (size_t i = 0; i < b.ships.size(); ++i) {
        const ShipRecord& r = b.ships[i];
        if (r.track.empty()) continue;
        names[i] = r.name;
        if (r.startShips > 1) names[i] += " (" + std::to_string(static_cast<int>(r.startShips)) + ")";
        const TrackPoint& start = r.track.front();
        nameBoxes[i] = textBox(c, f.px(start.x) + 6, f.py(start.y) + 14, names[i], 12, true);
        taken.push_back(nameBoxes[i]);
    }

    // Tracks, minute marks every 5 or 10 minutes, names at the start.
    for (size_t i = 0; i < b.ships.size(); ++i) {
        const ShipRecord& r = b.ships[i];
        if (r.track.empty()) continue;
        colour(c, kSide[r.side]);
        cairo_set_line_width(c, 2);
        cairo_new_path(c);
        for (size_t j = 0; j < r.track.size(); ++j) {
            const double x = f.px(r.track[j].x), y = f.py(r.track[j].y);
            if (j == 0)
                cairo_move_to(c, x, y);
            else
                cairo_line_to(c, x, y);
        }
        cairo_stroke(c);
        for (const TrackPoint& p : r.track) {
            if (p.minute % every != 0) continue;
            const double x = f.px(p.x), y = f.py(p.y);
            sideMark(c, r.side, x, y, 3.5);
            cairo_set_source_rgb(c, 1, 1, 1);
            cairo_fill_preserve(c);
            colour(c, kSide[r.side]);
            cairo_set_line_width(c, 1.5);
            cairo_stroke(c);
            if (p.minute <= 0) continue;
            // The first place round the mark where the label covers nothing drawn or written;
            // where there is none the mark stands alone.
            const std::string label = minuteText(p.minute);
            static constexpr double kPlaces[][2] = {{5, -5}, {5, 13}, {-5, -5}, {-5, 13},
                                                    {7, 4},  {-7, 4}, {0, -8},  {0, 17}};
            for (const auto& place : kPlaces) {
                Box box = textBox(c, 0, 0, label, 10);
                const double w = box.x1 - box.x0;
                const double lx = x + place[0] - (place[0] < 0 ? w : place[0] == 0 ? w / 2 : 0);
                const double ly = y + place[1];
                box = textBox(c, lx, ly, label, 10);
                bool clear = true;
                for (const Box& o : taken) {
                    if (o.overlaps(box) && !(o.x0 == x - 4 && o.y0 == y - 4)) {
                        clear = false;
                        break;
                    }
                }
                if (!clear) continue;
                taken.push_back(box);
                cairo_set_source_rgb(c, 0.2, 0.2, 0.2);
                text(c, lx, ly, label, 10);
                break;
            }
        }
        const TrackPoint& start = r.track.front();
        cairo_set_source_rgb(c, 0, 0, 0);
        text(c, f.px(start.x) + 6, f.py(start.y) + 14, names[i], 12, true);
    }

    // Where ships were lost: a cross where one sank, the sign of grounding where one ran aground
    // (with a cross where it was wrecked), a ring struck through where one lay crippled.
    for (const ShipRecord& r : b.ships) {
        cairo_set_source_rgb(c, 0, 0, 0);
        for (const TrackPoint& p : r.groupLosses) {
            cairo_new_path(c);
            cross(c, f.px(p.x), f.py(p.y), 4);
            cairo_set_line_width(c, 1.5);
            cairo_stroke(c);
        }
        if (r.end == ShipEnd::None) {
            if (r.finalStatus != "Crippled" || r.track.empty()) continue;
            cairo_new_path(c);
            crippledSign(c, f.px(r.track.back().x), f.py(r.track.back().y), 7);
            cairo_set_source_rgb(c, 0.75, 0, 0);
            cairo_set_line_width(c, 2.5);
            cairo_stroke(c);
            continue;
        }
        const double x = f.px(r.endX), y = f.py(r.endY);
        cairo_new_path(c);
        if (r.end == ShipEnd::Sunk) {
            cross(c, x, y, 7);
            cairo_set_line_width(c, 3);
            cairo_stroke(c);
        } else {
            groundSign(c, x, y);
            cairo_set_line_width(c, 2);
            cairo_stroke(c);
            if (r.finalStatus == "Wrecked") {
                cairo_new_path(c);
                cross(c, x, y - 5, 4);
                cairo_stroke(c);
            }
        }
    }
    cairo_restore(c);

    // The frame of the map.
    cairo_set_source_rgb(c, 0, 0, 0);
    cairo_set_line_width(c, 1);
    cairo_rectangle(c, kMargin, mapTop, mapW, mapH);
    cairo_stroke(c);

    // North arrow, top right of the map.
    {
        const double x = kMargin + mapW - 30, y = mapTop + 20;
        cairo_new_path(c);
        cairo_move_to(c, x, y), cairo_line_to(c, x + 8, y + 30), cairo_line_to(c, x, y + 24);
        cairo_close_path(c);
        cairo_fill(c);
        cairo_move_to(c, x, y), cairo_line_to(c, x - 8, y + 30), cairo_line_to(c, x, y + 24);
        cairo_close_path(c);
        cairo_set_line_width(c, 1.2);
        cairo_stroke(c);
        text(c, x - 5, y + 46, "N", 14, true);
    }
    // Scale bar, bottom left of the map.
    {
        const double miles = niceLength(mapW / f.scale / 5);
        const double len = miles * f.scale;
        const double x = kMargin + 15, y = f.bottom - 18;
        cairo_set_line_width(c, 1);
        for (int i = 0; i < 2; ++i) {
            cairo_rectangle(c, x + i * len / 2, y, len / 2, 6);
            if (i == 0) cairo_fill_preserve(c);
            cairo_stroke(c);
        }
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g nautical mile%s", miles, miles == 1 ? "" : "s");
        text(c, x, y - 6, buf, 11);
    }

    // Title: the scenario, the sides and who commanded them, the outcome and the length; made
    // smaller until it fits the width of the page.
    cairo_set_source_rgb(c, 0, 0, 0);
    const std::string outcome = outcomeText(b);
    const std::string title = (b.scenario.empty() ? std::string("Battle") : b.scenario) + ": " +
                              sideLabel(b, 0) + " against " + sideLabel(b, 1) + ", " +
                              (outcome.empty() ? std::string() : outcome + ", ") +
                              std::to_string(b.lastMinute) + " minutes";
    double size = 18;
    while (size > 9) {
        const Box box = textBox(c, kMargin, 32, title, size, true);
        if (box.x1 <= CHART_WIDTH - kMargin) break;
        size -= 1;
    }
    text(c, kMargin, 32, title, size, true);

    // Legend, two rows: the sides and the lines; then the marks of ships lost or out of action.
    double x = kMargin;
    double y = f.bottom + 26;
    for (int side = 0; side <= 1; ++side) {
        colour(c, kSide[side]);
        cairo_set_line_width(c, 2);
        cairo_move_to(c, x, y), cairo_line_to(c, x + 30, y);
        cairo_stroke(c);
        sideMark(c, side, x + 15, y, 3.5);
        cairo_set_source_rgb(c, 1, 1, 1);
        cairo_fill_preserve(c);
        colour(c, kSide[side]);
        cairo_stroke(c);
        cairo_set_source_rgb(c, 0, 0, 0);
        // Each side's label has a place of its own, whatever the font makes of its width.
        std::string label = sideLabel(b, side);
        if (label.size() > 40) label.resize(40);
        text(c, x + 38, y + 4, label, 12);
        x += 300;
    }
    cairo_set_source_rgb(c, 0, 0, 0);
    const double dash[] = {6, 4};
    cairo_set_dash(c, dash, 2, 0);
    cairo_set_line_width(c, 1.2);
    cairo_move_to(c, x, y), cairo_line_to(c, x + 30, y);
    cairo_stroke(c);
    cairo_set_dash(c, nullptr, 0, 0);
    text(c, x + 38, y + 4, "torpedoes (dot: hit)", 12);
    x += 170;
    cairo_set_line_width(c, 0.7);
    cairo_move_to(c, x, y), cairo_line_to(c, x + 30, y);
    cairo_stroke(c);
    text(c, x + 38, y + 4, "salvo that hit", 12);

    x = kMargin;
    y += 26;
    cairo_new_path(c);
    cross(c, x + 7, y, 6);
    cairo_set_line_width(c, 3);
    cairo_stroke(c);
    text(c, x + 20, y + 4, "sunk", 12);
    x += 70;
    cairo_new_path(c);
    groundSign(c, x + 8, y);
    cairo_set_line_width(c, 2);
    cairo_stroke(c);
    text(c, x + 22, y + 4, "aground", 12);
    x += 90;
    cairo_new_path(c);
    groundSign(c, x + 8, y);
    cairo_stroke(c);
    cairo_new_path(c);
    cross(c, x + 8, y - 5, 4);
    cairo_stroke(c);
    text(c, x + 22, y + 4, "wrecked (out of action aground)", 12);
    x += 230;
    cairo_new_path(c);
    crippledSign(c, x + 8, y, 7);
    cairo_set_source_rgb(c, 0.75, 0, 0);
    cairo_set_line_width(c, 2.5);
    cairo_stroke(c);
    cairo_set_source_rgb(c, 0, 0, 0);
    text(c, x + 22, y + 4, "crippled (out of action afloat)", 12);
    x += 240;
    char marks[64];
    std::snprintf(marks, sizeof marks, "Marks every %d minutes", every);
    text(c, x, y + 4, marks, 12);
}

}  // namespace

std::pair<double, double> chartPosition(const BattleRecord& b, float x, float y) {
    const Frame f = frameFor(b);
    return {f.px(x), f.py(y)};
}

std::FILE* createReportFile(const std::string& path, std::string& error) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) (void)::unlink(path.c_str());
    const int fd = ::open(path.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
    std::FILE* f = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (!f) {
        const int err = errno;
        if (fd >= 0) ::close(fd);
        error = path + ": cannot be written (" + std::strerror(err) + ")";
    }
    return f;
}

namespace {

cairo_status_t writeToFile(void* file, const unsigned char* data, unsigned int length) {
    return std::fwrite(data, 1, length, static_cast<std::FILE*>(file)) == length
               ? CAIRO_STATUS_SUCCESS
               : CAIRO_STATUS_WRITE_ERROR;
}

// Closes `f`; false and a reason when the drawing failed (`ok` false, `error` says why) or
// what was written did not all reach the file.
bool closeReportFile(std::FILE* f, const std::string& path, bool ok, std::string& error) {
    const bool flushed = std::fflush(f) == 0;
    const int err = errno;
    const bool closed = std::fclose(f) == 0;
    if (!ok) return false;
    if (flushed && closed) return true;
    error = path + ": cannot be written (" + std::strerror(flushed ? errno : err) + ")";
    return false;
}

}  // namespace

bool writeTrackChart(const BattleRecord& b, const std::string& svgPath, const std::string& pngPath,
                     std::string& error) {
    std::FILE* file = createReportFile(svgPath, error);
    if (!file) return false;
    cairo_surface_t* svg =
        cairo_svg_surface_create_for_stream(writeToFile, file, CHART_WIDTH, CHART_HEIGHT);
    cairo_t* c = cairo_create(svg);
    draw(c, b);
    cairo_destroy(c);
    cairo_surface_finish(svg);
    cairo_status_t st = cairo_surface_status(svg);
    cairo_surface_destroy(svg);
    if (st != CAIRO_STATUS_SUCCESS)
        error = svgPath + ": cannot be written (" + cairo_status_to_string(st) + ")";
    if (!closeReportFile(file, svgPath, st == CAIRO_STATUS_SUCCESS, error)) return false;

    file = createReportFile(pngPath, error);
    if (!file) return false;
    cairo_surface_t* img =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, CHART_WIDTH, CHART_HEIGHT);
    c = cairo_create(img);
    draw(c, b);
    cairo_destroy(c);
    st = cairo_surface_write_to_png_stream(img, writeToFile, file);
    cairo_surface_destroy(img);
    if (st != CAIRO_STATUS_SUCCESS)
        error = pngPath + ": cannot be written (" + cairo_status_to_string(st) + ")";
    return closeReportFile(file, pngPath, st == CAIRO_STATUS_SUCCESS, error);
}

}  // namespace kv
