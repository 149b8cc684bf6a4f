// What the terminal backend sends: bytes for the first paint of a game screen (map and status
// panel) and for repaints after small changes, counted on the master side of a pseudo-terminal;
// then the time present() takes.
//
//   bench_tty_bench                 figures, then the timing benchmarks
//   bench_tty_bench --figures-only  figures only

#include "platform/display.h"
#include "platform/tty/tty_backend.h"

#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace {

// A pseudo-terminal whose master side is read by a thread that counts the bytes.
class Pty {
public:
    Pty(int cols, int rows) {
        winsize ws{};
        ws.ws_col = static_cast<unsigned short>(cols);
        ws.ws_row = static_cast<unsigned short>(rows);
        if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) {
            std::perror("openpty");
            std::exit(1);
        }
        out = fdopen(slave_, "w");
        in = fdopen(dup(slave_), "r");
        reader_ = std::thread([this] {
            char buf[8192];
            while (!stop_) {
                pollfd p{master_, POLLIN, 0};
                if (poll(&p, 1, 10) <= 0) continue;
                const ssize_t n = read(master_, buf, sizeof buf);
                if (n > 0) bytes_ += static_cast<size_t>(n);
            }
        });
    }
    ~Pty() {
        stop_ = true;
        reader_.join();
        std::fclose(out);
        std::fclose(in);
        close(master_);
    }
    // Bytes received since the last call, once the output has gone quiet.
    size_t take() {
        size_t last = SIZE_MAX;
        for (int i = 0; i < 200; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
            const size_t now = bytes_.load();
            if (now == last) break;
            last = now;
        }
        const size_t n = bytes_.load() - taken_;
        taken_ += n;
        return n;
    }
    std::FILE* out = nullptr;
    std::FILE* in = nullptr;

private:
    int master_ = -1, slave_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<size_t> bytes_{0};
    size_t taken_ = 0;
    std::thread reader_;
};

void text(kv::Display& d, int row, int col, const std::string& s, uint8_t fg) {
    for (size_t i = 0; i < s.size(); ++i)
        d.putChar(row, col + static_cast<int>(i), static_cast<unsigned char>(s[i]), fg, 0);
}

// A battle screen as the game draws it: the map viewport at the left with coast, shoals and
// ships, the status panel in columns 54 to 80, the prompt window at the bottom.
void drawBattleScreen(kv::Display& d) {
    d.setMode(kv::ScreenMode::EGA);
    d.setViewport(8, 8, 415, 300, 7);
    d.setWindow(0, 0, 40, 30);
    // coastline and an island, filled
    d.line(0, 22, 6, 24, 2);
    d.line(6, 24, 11, 30, 2);
    for (int i = 0; i < 8; ++i) {
        const float a = static_cast<float>(i) * 0.785f;
        d.line(25 + 4 * std::cos(a), 8 + 3 * std::sin(a), 25 + 4 * std::cos(a + 0.785f),
               8 + 3 * std::sin(a + 0.785f), 2);
    }
    d.paint(25, 8, 6, 2);
    d.circle(14, 15, 1.5f, 3);
    d.circle(31, 20, 2.0f, 3);
    // ships and their courses
    const float ships[][3] = {{8, 10, 45}, {9, 11, 45}, {30, 26, 200}, {31, 25, 200}, {18, 5, 90}};
    int n = 0;
    for (const auto& s : ships) {
        const float rad = s[2] / 57.3f;
        d.line(s[0], s[1], s[0] + 2 * std::sin(rad), s[1] + 2 * std::cos(rad), n < 2 ? 14 : 12);
        ++n;
    }
    d.resetViewport();
    text(d, 14, 8, "A", 14);
    text(d, 3, 38, "b", 12);
    // status panel
    const char* panel[] = {"Ship: Valiant", "Course  45  Speed 24", "Ordered 45        24",
                           "Time 0612   Vis 12.0", "Flot 100%   Dmg   3%", "Fwd  8-15in  Rdy",
                           "Aft  8-15in  Rdy", "Stbd 6-6in   Rdy", "Port 6-6in   Rdy",
                           "Torp 0/0", "Radar  ok", "Contacts:", " b  Brenna   12.4 nm",
                           " c  Corvin   15.0 nm", " d  Dorrit   17.2 nm"};
    int row = 1;
    for (const char* line : panel) {
        text(d, row, 54, line, row == 3 ? 14 : 7);  // an order that differs: yellow
        ++row;
    }
    text(d, 23, 1, "Enter Command", 7);
}

void figures() {
    unsetenv("LINES");
    unsetenv("COLUMNS");
    setenv("LC_ALL", "C.UTF-8", 1);
    Pty pty(80, 25);
    kv::Display d;
    size_t title = 0, first = 0, oneCell = 0, onePixel = 0, same = 0, panel = 0;
    {
        kv::TtyBackend tty(pty.out, pty.in, "xterm-256color");
        pty.take();  // the terminal set-up

        d.setMode(kv::ScreenMode::Text);
        text(d, 7, 38, "KORVALIS", 7);
        text(d, 8, 37, "Version 2.54", 7);
        text(d, 16, 21, "Graphics mode EGA   Press ENTER to change.", 7);
        text(d, 18, 5, "Enter Scenario: ", 7);
        tty.present(d);
        title = pty.take();

        drawBattleScreen(d);
        tty.present(d);
        first = pty.take();

        drawBattleScreen(d);  // the whole screen drawn again, identical (a new mode switch too)
        d.markAllDirty();
        tty.present(d);
        same = pty.take();

        text(d, 5, 60, "9", 7);  // one digit of the status panel
        tty.present(d);
        oneCell = pty.take();

        d.setPixel(200, 150, 14);  // one pixel of the map
        tty.present(d);
        onePixel = pty.take();

        text(d, 2, 61, "50", 7);  // a new course and speed in the panel
        text(d, 2, 73, "26", 7);
        text(d, 4, 59, "0613", 7);
        tty.present(d);
        panel = pty.take();
    }
    const size_t exitBytes = pty.take();
    std::printf("tty bytes sent (80 x 25, xterm-256color, UTF-8)\n");
    std::printf("  title screen, first paint            %6zu\n", title);
    std::printf("  battle screen (EGA map), first paint %6zu\n", first);
    std::printf("  repaint, one text cell changed       %6zu\n", oneCell);
    std::printf("  repaint, one map pixel changed       %6zu\n", onePixel);
    std::printf("  repaint, identical screen redrawn    %6zu\n", same);
    std::printf("  repaint, course/speed/time updated   %6zu\n", panel);
    std::printf("  leaving (terminal restored)          %6zu\n", exitBytes);
    std::fflush(stdout);
}

// ---- timing of present() ----

void BM_PresentWholeScreen(benchmark::State& st) {
    Pty pty(80, 25);
    kv::Display d;
    drawBattleScreen(d);
    kv::TtyBackend tty(pty.out, pty.in, "xterm-256color");
    for (auto _ : st) {
        d.markAllDirty();
        tty.present(d);
    }
}
BENCHMARK(BM_PresentWholeScreen)->Unit(benchmark::kMicrosecond);

void BM_PresentOneCell(benchmark::State& st) {
    Pty pty(80, 25);
    kv::Display d;
    drawBattleScreen(d);
    kv::TtyBackend tty(pty.out, pty.in, "xterm-256color");
    tty.present(d);
    int i = 0;
    for (auto _ : st) {
        text(d, 5, 60, std::string(1, static_cast<char>('0' + (i++ % 10))), 7);
        tty.present(d);
    }
}
BENCHMARK(BM_PresentOneCell)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    figures();
    if (argc > 1 && std::strcmp(argv[1], "--figures-only") == 0) return 0;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
