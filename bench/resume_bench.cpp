// Resuming a long battle: 120 minutes of 20 ships (the first ten of each side of the fleet
// scenario, among its islands and shoals), one player (each of its ships fires every group at
// the first enemy it bears on) against the computer, recorded and cut off at the start of
// minute 121. Measured: from reading the recording to the screen handed to the player, as
// `korvalis --resume` does it; and, for comparison, the same recording replayed headless to its
// end. Also the cost of a key to the recorder: written and flushed to the system (what a kill
// cannot take), and also forced to the disk (what a power loss cannot take).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_scenario.h"
#include "core/scenario_file.h"
#include "flow/recording.h"
#include "flow/resume.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/headless/headless_backend.h"
#include "platform/replay_backend.h"
#include "tests/support/typing_player.h"

namespace {

using namespace kv;
namespace fs = std::filesystem;

constexpr int kMinutes = 120;

struct Stop {};

// The fleet scenario cut down to the first ten ships of each side.
std::unique_ptr<BattleState> twentyShips() {
    auto s = kvbench::scenario(KV_SOURCE_DIR "/bench/data", "fleet50", "");
    if (s) kvbench::keepFirstShipsOfEachSide(*s, 10);
    return s;
}

// Answers the prompt at the cursor: the setup, then the orders of side 1; stops the
// program (throws Stop) when the battle ends or once it has passed kMinutes.
class Player final : public kvtest::TypingPlayer {
public:
    Player(const Display& d, const int& minute) : d_(d), minute_(minute) {}

private:
    const Display& d_;
    const int& minute_;
    int others_ = 0;
    int step_ = 0;
    void answer() override {
        const std::string p = kvtest::promptAtCursor(d_);
        const auto has = [&p](const char* s) { return p.find(s) != std::string::npos; };
        if (has("Enter Scenario:")) type("FLEET20\r");
        else if (has("Enter Visibility:")) type("8\r");
        else if (has("another player (2)?")) type("1\r");
        else if (has("Which side do you want to play?")) type("1\r");
        else if (has("Enter Target:")) type("R\r");
        else if (has("Continue game")) type("Y\r");  // the ships have drawn apart: go on
        else if (has("Enter Command") && minute_ <= kMinutes) {
            // Each group fires at the first enemy ("RED ...") it bears on, then the turn ends.
            const char c = "82640"[step_];
            step_ = c == '0' ? 0 : step_ + 1;
            type(std::string(1, c));
        }
        else if (has("Enter Command") || has("return to DOS") || ++others_ > 1000)
            throw Stop{};
        else type(" ");  // "press any key" and the like
    }
};

// Minute reached, heard beside the recorder.
struct Minutes final : ProgramObserver {
    Recorder& rec;
    int minute = 0;
    explicit Minutes(Recorder& r) : rec(r) {}
    uint64_t battleSeed(uint64_t seed) override { return rec.battleSeed(seed); }
    void cyclePoint(Game& g, CyclePoint p) override {
        rec.cyclePoint(g, p);
        minute = static_cast<int>(g.s.battleTime);
    }
};

// The folder of the battle and its recording, made once.
struct Battle {
    std::string dir, path;
    int minutes = 0;
    size_t keys = 0;
};

const Battle& battle() {
    static const Battle b = [] {
        Battle out;
        std::string pattern = (fs::temp_directory_path() / "kv-resume-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
        out.dir = pattern;
        const fs::path here = fs::current_path();
        fs::current_path(out.dir);
        auto s = twentyShips();
        s->landFileName = "FLEET50 ";
        const std::vector<uint8_t> bytes = encodeScenario(*s, nullptr);
        std::ofstream("FLEET20.KV", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        fs::copy_file(KV_SOURCE_DIR "/bench/data/fleet50.lnd", "FLEET50.LND");
        std::ofstream("KV.CFG") << "2\n";
        out.path = (fs::path(out.dir) / "fleet20.kvr").string();
        // The first seed whose battle lasts the whole time (one side may lose before).
        for (uint64_t seed = 1; seed <= 20 && out.minutes <= kMinutes; ++seed) {
            Recorder rec;
            std::string error;
            if (!rec.start(out.path, error)) throw std::runtime_error(error);
            Minutes minutes(rec);
            Display d;
            Player player(d, minutes.minute);
            KeyRecordingBackend keys(player, [&rec](const Key& k) { rec.key(k); });
            Console con(d, keys);
            ProgramOptions po;
            po.seed = seed;
            po.fast = true;
            po.observer = &minutes;
            try {
                runProgram(con, po);
            } catch (const Stop&) {
            }
            out.minutes = minutes.minute;
            out.keys = rec.keys();
        }
        fs::current_path(here);
        return out;
    }();
    return b;
}

// The player's screen: shows the display once and stops at its first wait for a key.
struct Screen final : Backend {
    int shown = 0;
    void present(Display&) override { ++shown; }
    Key readKey(int) override { throw Stop{}; }
    uint64_t nowMs() override { return 0; }
    void sleepMs(int) override {}
    void beep() override {}
    void tone(int, int) override {}
};

void BM_Resume(benchmark::State& state) {
    const Battle& b = battle();
    const fs::path here = fs::current_path();
    fs::current_path(b.dir);
    for (auto _ : state) {
        CutOffBattle cut;
        std::string error;
        if (!readCutOff(b.path, cut, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        Recorder rec;
        Resumption res(cut, rec);
        if (!res.start(error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        Screen screen;
        KeyRecordingBackend keys(screen, [&rec](const Key& k) { rec.key(k); });
        Display d;
        Console con(d, res.backend(keys));
        ProgramOptions po;
        po.observer = &res;
        try {
            runProgram(con, po);
        } catch (const Stop&) {
        }
        if (!res.caughtUp() || screen.shown == 0) state.SkipWithError("not resumed");
    }
    fs::current_path(here);
    state.counters["minutes"] = b.minutes;
    state.counters["keys"] = static_cast<double>(b.keys);
    state.counters["bytes"] = static_cast<double>(fs::file_size(b.path));
}
BENCHMARK(BM_Resume)->Unit(benchmark::kMillisecond);

void BM_ReplayHeadless(benchmark::State& state) {
    const Battle& b = battle();
    Recording r;
    std::string error;
    if (!loadRecording(b.path, r, error)) state.SkipWithError(error.c_str());
    for (auto _ : state) {
        Display d;
        HeadlessBackend screen;
        const ReplayOutcome o = replayRecording(r, d, screen, ReplayOptions{});
        if (o.end != ReplayOutcome::End::RecordingEnds) state.SkipWithError(o.message.c_str());
    }
    state.counters["minutes"] = b.minutes;
}
BENCHMARK(BM_ReplayHeadless)->Unit(benchmark::kMillisecond);

void BM_RecordKey(benchmark::State& state) {
    const std::string path = (fs::temp_directory_path() / "kv-resume-bench-keys.kvr").string();
    Recorder rec;
    std::string error;
    if (!rec.start(path, error)) state.SkipWithError(error.c_str());
    rec.setDurable(state.range(0) != 0);
    for (auto _ : state) rec.key(Key::ch('0'));
    rec.finish();
    std::error_code ec;
    fs::remove(path, ec);
}
BENCHMARK(BM_RecordKey)->Arg(0)->Arg(1)->ArgName("durable")->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(battle().dir, ec);
    return 0;
}
