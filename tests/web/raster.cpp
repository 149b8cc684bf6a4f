// kv_web_raster: the screen the web page should show after a sequence of keys, drawn by the
// headless backend. Each key is given when the program waits for one without end, as the page's
// test types them; looks for a key and pauses find none. When the keys are used up, the screen
// (with its cursor, as the page draws it) is written as a binary PPM picture.
//
// usage: kv_web_raster DIR KEYS OUT.ppm [--seed=N] [--fast]
//   DIR   the game's folder (the bundled scenarios copied in, as the page has them)
//   KEYS  one key a line: "c N" the character N, "e N" the extended key of scan code N

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <deque>
#include <exception>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "flow/program.h"
#include "flow/recording.h"
#include "flow/recording_folder.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/font.h"
#include "platform/headless/headless_backend.h"
#include "platform/pixels.h"
#include "platform/replay_backend.h"

namespace {

struct KeysUsedUp {};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: kv_web_raster DIR KEYS OUT.ppm [--seed=N] [--fast]\n");
        return 2;
    }
    kv::ProgramOptions opts;
    for (int i = 4; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--fast") opts.fast = true;
        else if (a.substr(0, 7) == "--seed=") opts.seed = std::stoull(std::string(a.substr(7)));
    }
    std::deque<kv::Key> keys;
    std::ifstream in(argv[2]);
    char kind = 0;
    int code = 0;
    while (in >> kind >> code) keys.push_back(kind == 'e' ? kv::Key::ext(code) : kv::Key::ch(code));
    const std::string out = argv[3];
    if (chdir(argv[1]) != 0) {
        std::fprintf(stderr, "kv_web_raster: no folder %s\n", argv[1]);
        return 2;
    }

    // As the page: every battle recorded into recordings/.
    kv::Recorder recorder;
    kv::RecordingFolder folder(recorder);
    std::string error;
    if (folder.start("recordings", std::time(nullptr), error)) opts.observer = &folder;
    kv::Display display;
    kv::HeadlessBackend screen;
    kv::KeyReplayBackend typed(screen, [&keys]() {
        if (keys.empty()) throw KeysUsedUp{};
        const kv::Key k = keys.front();
        keys.pop_front();
        return k;
    }, 0);
    kv::KeyRecordingBackend rec(typed, [&recorder](const kv::Key& k) { recorder.key(k); });
    kv::Console con(display, rec);
    con.setFast(opts.fast);
    try {
        kv::runProgram(con, opts);
    } catch (const KeysUsedUp&) {
    }

    auto font = kv::BitmapFont::forCell(kv::cellWidth(display), kv::cellHeight(display),
                                        kv::BitmapFont::defaultDir(), error);
    if (!font) {
        std::fprintf(stderr, "kv_web_raster: %s\n", error.c_str());
        return 1;
    }
    kv::PixelOptions po;
    po.cursor = true;
    std::vector<uint32_t> px;
    kv::renderScreen(display, *font, po, px);
    const int w = kv::screenWidth(display), h = kv::screenHeight(display);
    std::ofstream f(out, std::ios::binary);
    f << "P6\n" << w << " " << h << "\n255\n";
    for (const uint32_t p : px) {
        const char rgb[3] = {static_cast<char>(p >> 16), static_cast<char>(p >> 8),
                             static_cast<char>(p)};
        f.write(rgb, 3);
    }
    return f ? 0 : 1;
}
