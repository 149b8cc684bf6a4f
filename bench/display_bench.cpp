// Drawing and presenting one full tactical map on the 640 x 350 screen, headless.
#include <benchmark/benchmark.h>

#include <cmath>

#include "platform/console.h"
#include "platform/headless/headless_backend.h"

namespace {

using kv::Display;

// A closed coastline of n segments around (cx, cy), its radius wavering between r and 1.4 r.
void island(Display& d, float cx, float cy, float r, int n, uint8_t c) {
    float px = 0, py = 0;
    for (int i = 0; i <= n; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
        const float rr = r * (1.2f + 0.2f * std::sin(5.0f * a));
        const float x = cx + rr * std::cos(a), y = cy + rr * std::sin(a);
        if (i > 0) d.line(px, py, x, y, c);
        px = x;
        py = y;
    }
}

void drawMap(kv::Console& con) {
    Display& d = con.display();
    d.resetViewport();
    d.setViewport(8, 8, 423, 340, 15);
    d.setWindow(0.0f, 0.0f, 40.0f, 32.0f);  // nautical miles
    d.clearViewport(1);
    island(d, 12.0f, 20.0f, 7.0f, 60, 2);
    island(d, 30.0f, 10.0f, 5.0f, 40, 2);
    d.paint(12.0f, 20.0f, 6, 2);
    d.paintTile(30.0f, 10.0f, kv::kCheckerTile, 2);
    for (int i = 0; i < 30; ++i) {  // ship tracks
        const float t = static_cast<float>(i);
        d.line(2.0f + t, 2.0f, 4.0f + t, 30.0f - 0.5f * t, static_cast<uint8_t>(7 + i % 8));
    }
    for (int i = 0; i < 12; ++i)  // shoals and torpedo markers
        d.circle(3.0f + 3.0f * static_cast<float>(i), 28.0f - 2.0f * static_cast<float>(i), 0.8f, 14);
    for (int i = 0; i < 10; ++i) {  // ship letters over the map
        con.locate(3 + 2 * i, 5 + 4 * i);
        con.print(std::string(1, static_cast<char>('A' + i)));
    }
    con.flush();
}

void BM_DrawEgaMap(benchmark::State& state) {
    Display d;
    kv::HeadlessBackend b;
    kv::Console con(d, b);
    con.screen(kv::ScreenMode::EGA);
    for (auto _ : state) {
        drawMap(con);
        benchmark::DoNotOptimize(d.pixel(100, 100));
        b.clearEvents();
    }
}
BENCHMARK(BM_DrawEgaMap)->Unit(benchmark::kMicrosecond);

// The worst single fill: the whole 640 x 480 screen, with a colour and with a tile.
void BM_PaintWholeVgaScreen(benchmark::State& state) {
    Display d;
    d.setMode(kv::ScreenMode::VGA);
    bool tile = false;
    for (auto _ : state) {
        if (tile)
            d.paintTile(320, 240, kv::kCheckerTile, 15);
        else
            d.paint(320, 240, 4, 15);
        tile = !tile;
        benchmark::DoNotOptimize(d.pixel(0, 0));
    }
}
BENCHMARK(BM_PaintWholeVgaScreen)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
