// After-action reports: the chart and the log of golden battles against the files kept beside
// them, the events each kind of battle must show, and the recordings that are refused.
//
// When a change alters a report on purpose, make the expected files again and review the
// difference:
//     KV_REGOLD=1 build/test_report --gtest_filter='GoldenReports*'
#include <gtest/gtest.h>

#include <cairo.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "flow/recording.h"

#include "combat/shell_hit.h"
#include "report/action_log.h"
#include "report/after_action.h"
#include "report/track_chart.h"
#include "ui/command_loop.h"
#include "tests/support/headless_game.h"
#include "tests/support/temp_dir.h"

// Fontconfig, under cairo's text, keeps its caches until the process ends: not a leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace kvtest {
namespace {

namespace fs = std::filesystem;
using namespace kv;

const fs::path kGolden = fs::path(KV_SOURCE_DIR) / "tests" / "golden";

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void spit(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

// The SVG without its glyphs and its surface number: their outlines and the places of their letters
// come from the installed font; everything drawn stays.
std::string withoutGlyphs(const std::string& svg) {
    static const std::regex symbol("<symbol[^>]*>[^]*?</symbol>\n?");
    static const std::regex use("<use xlink:href=\"#glyph[^>]*/>\n?");
    static const std::regex glyphGroup("<g style=\"fill:[^\"]*;fill-opacity:1;\">\n?</g>\n?");
    // The surface's number counts the surfaces the process made before.
    static const std::regex surface("id=\"surface[0-9]+\"");
    std::string out = std::regex_replace(svg, symbol, "");
    out = std::regex_replace(out, use, "");
    out = std::regex_replace(out, glyphGroup, "");
    return std::regex_replace(out, surface, "id=\"surface\"");
}

struct Pixel {
    unsigned r, g, b;
};

Pixel pixelAt(cairo_surface_t* img, double x, double y) {
    const unsigned char* data = cairo_image_surface_get_data(img);
    const int stride = cairo_image_surface_get_stride(img);
    const auto* p = reinterpret_cast<const uint32_t*>(data + static_cast<int>(y) * stride) +
                    static_cast<int>(x);
    return {(*p >> 16) & 0xFF, (*p >> 8) & 0xFF, *p & 0xFF};
}

ReportResult report(const std::string& name, const fs::path& out) {
    return makeReport((kGolden / (name + ".kvr")).string(), out.string());
}

TEST(GoldenReports, ChartAndLogMatchTheKeptFiles) {
    const bool regold = std::getenv("KV_REGOLD") != nullptr;
    for (const char* name : {"grounding", "torpedo"}) {
        SCOPED_TRACE(name);
        TempDir tmp;
        const ReportResult r = report(name, fs::current_path());
        ASSERT_TRUE(r.ok) << r.message;
        ASSERT_EQ(r.written.size(), 3u);
        const std::string md = slurp(std::string(name) + ".md");
        const std::string svg = withoutGlyphs(slurp(std::string(name) + ".svg"));
        const fs::path keep = kGolden / "report";
        if (regold) {
            spit(keep / (std::string(name) + ".md"), md);
            spit(keep / (std::string(name) + ".svg"), svg);
        }
        EXPECT_EQ(md, slurp(keep / (std::string(name) + ".md")));
        EXPECT_EQ(svg, slurp(keep / (std::string(name) + ".svg")));

        cairo_surface_t* png =
            cairo_image_surface_create_from_png((std::string(name) + ".png").c_str());
        ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
        EXPECT_EQ(cairo_image_surface_get_width(png), CHART_WIDTH);
        EXPECT_EQ(cairo_image_surface_get_height(png), CHART_HEIGHT);
        const BattleRecord& b = r.battles.at(0);
        const Pixel paper = pixelAt(png, 5, 5);
        EXPECT_EQ(paper.r + paper.g + paper.b, 3u * 255);
        // The first ship's track begins at a mark of its side: a white centre in a dark ring.
        const auto [sx, sy] = chartPosition(b, b.ships[0].track[0].x, b.ships[0].track[0].y);
        const Pixel centre = pixelAt(png, sx, sy);
        EXPECT_EQ(centre.r + centre.g + centre.b, 3u * 255);
        const Pixel ring = pixelAt(png, sx + 3.5, sy);
        EXPECT_LT(ring.r + ring.g + ring.b, 3u * 160);
        if (!b.shoals.empty()) {
            // A shoal is light grey, away from the marks drawn on it.
            const auto [hx, hy] =
                chartPosition(b, b.shoals[0].x - b.shoals[0].radius * 0.6f, b.shoals[0].y);
            const Pixel shoal = pixelAt(png, hx, hy);
            EXPECT_EQ(shoal.r, shoal.g);
            EXPECT_GT(shoal.r, 150u);
            EXPECT_LT(shoal.r, 255u);
        }
        cairo_surface_destroy(png);
    }
}

TEST(GoldenReports, LogsShowWhatHappened) {
    struct Case {
        const char* battle;
        std::vector<const char*> lines;
    };
    const Case cases[] = {
        {"grounding",
         {"- **KARST** runs aground", "opens fire on",
          "hit by a 5'' shell from **KELPIE**: penetrates armor belt"}},
        {"torpedo",
         {"fires 4 21'' torpedoes at **KRAKEN**", "Torpedo wakes sighted by **KRAKEN**",
          "**KRAKEN** hit by a 21'' torpedo from **KESTREL**: Boiler room flooded",
          "**KRAKEN** hit by a dud torpedo from **KNOT**", "Ships have disengaged",
          "| KESTREL | 1 | 1 | 0% | 3 | 0 | 2 | 0 | 12 | 8 |"}},
        {"group", {"One ship of **KNIGHTS** sinks, 3 left"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.battle);
        TempDir tmp;
        const ReportResult r = report(c.battle, fs::current_path());
        ASSERT_TRUE(r.ok) << r.message;
        const std::string md = slurp(std::string(c.battle) + ".md");
        for (const char* line : c.lines) EXPECT_NE(md.find(line), std::string::npos) << line;
    }
}

// A ship sinking under a shell's flooding is told by the rules, logged, and marked on its track.
TEST(BattleRecorder, HearsASinking) {
    HeadlessGame game;
    game.newBattle(2);
    game.addShip("ARGUS", 0, 0, 0);
    game.addShip("BOREAS", 1, 3, 4).flotation = 1;
    game.s.battleTime = 6;
    BattleRecorder rec;
    rec.attach(game.g);
    rec.reached(game.g, CyclePoint::OrderPhase);
    game.s.targetShip = 2;
    game.s.currentShip = 1;
    game.s.floodingAmount = 5;
    game.s.floodingFromTorpedo = 1;  // no hull damage follows: no draws
    floodShip(game.g);
    const BattleRecord& b = rec.battles().at(0);
    EXPECT_EQ(b.ships[1].end, ShipEnd::Sunk);
    EXPECT_EQ(b.ships[1].endMinute, 6);
    EXPECT_NE(actionLog(b).find("### Minute 6\n\n- **BOREAS sinks**"), std::string::npos)
        << actionLog(b);
}

// The sides are told as the scenario has them, with who commanded each, whichever side the one
// player took; the title gives the outcome.
TEST(BattleRecorder, NamesTheSidesAndWhoCommandedThem) {
    struct Case {
        const char* name;
        int players;        // 1: against the computer
        int playerSide;     // the side the one player took (1 or 2)
        bool saved;         // stopped after a save instead of ARGUS sinking
        std::vector<const char*> lines;
    };
    const Case cases[] = {
        {"the player on side 1", 1, 1, false,
         {"# After-action report: TEST, Side 1 (the player) against Side 2 (the computer), won by "
          "Side 2 (the computer)\n",
          "- Side 1 (commanded by the player): ARGUS\n",
          "- Side 2 (commanded by the computer): BOREAS\n"}},
        {"the player on side 2", 1, 2, false,
         {"# After-action report: TEST, Side 1 (the computer) against Side 2 (the player), won by "
          "Side 2 (the player)\n",
          "- Side 1 (commanded by the computer): ARGUS\n",
          "- Side 2 (commanded by the player): BOREAS\n"}},
        {"two players", 2, 1, false,
         {"# After-action report: TEST, Ann against Bob, won by Bob\n", "- Side 1: Ann: ARGUS\n",
          "- Side 2: Bob: BOREAS\n"}},
        {"one player saves", 1, 2, true,
         {"Side 2 (the player)\n", "- The player saved the battle and stopped.\n",
          "- Outcome: not decided\n"}},
        {"two players save", 2, 1, true, {"- The players saved the battle and stopped.\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessGame game;
        game.newBattle(2);
        game.s.scenarioName = "TEST";
        game.s.computerOpponent = c.players == 1 ? 1.0f : 0.0f;
        if (c.players == 2) game.s.sideName[1] = "Ann", game.s.sideName[2] = "Bob";
        game.addShip("ARGUS", 0, 0, 0);
        game.addShip("BOREAS", 1, 3, 4);
        BattleRecorder rec;
        rec.attach(game.g);
        if (c.playerSide == 2) {  // as the setup does it: the player's ships become side 1
            switchSides(game.s);
            game.g.events->sidesSwitched(game.s);
        }
        game.s.battleTime = 1;
        rec.reached(game.g, CyclePoint::OrderPhase);
        if (c.saved)
            game.s.endAfterSave = true;
        else
            game.s.ship(1).flotation = 0;
        rec.reached(game.g, CyclePoint::BattleOver);
        const std::string md = actionLog(rec.battles().at(0));
        for (const char* line : c.lines) EXPECT_NE(md.find(line), std::string::npos) << line << md;
    }
}

// A recording refused leaves nothing behind, whatever is wrong with it; one that just stops
// (the game was closed) gives the battle as far as it went.
TEST(Reports, RefusedRecordingsLeaveNothing) {
    const std::string duel = slurp(kGolden / "duel.kvr");
    const size_t firstLine = duel.find('\n') + 1;
    std::string damaged = duel;
    damaged[duel.find("key C", firstLine) + 6] ^= 1;
    std::string otherFormat = duel;
    otherFormat.replace(0, firstLine, "korvalis-recording 2 9.99 #00000000\n");
    const size_t cut = duel.find("sum 1 3");
    // Another version that plays the battle otherwise: a minute's state differs (checks redone).
    std::string otherVersion;
    {
        uint32_t chain = 0;
        std::istringstream in(duel);
        std::string line;
        while (std::getline(in, line)) {
            std::string body = line.substr(0, line.rfind(" #"));
            if (body.starts_with("korvalis-recording")) body = "korvalis-recording 1 2.00";
            if (body.starts_with("sum 1 3 ")) body.back() = body.back() == '0' ? '1' : '0';
            chain = recordingLineCheck(chain, body);
            char check[16];
            std::snprintf(check, sizeof check, " #%08x\n", chain);
            otherVersion += body + check;
        }
    }
    struct Case {
        const char* name;
        std::string text;
        const char* fault;
    };
    const Case cases[] = {
        {"garbage", "\x01\x02 not a recording at all\n", "not a korvalis recording"},
        {"empty", "", "not a korvalis recording"},
        {"other-format", otherFormat, "recording format 2"},
        {"damaged", damaged, "damaged or edited"},
        {"other-version", otherVersion,
         "recorded by korvalis 2.00, this is " KV_VERSION ": replay no longer matches"},
        {"truncated", duel.substr(0, cut + 5), "truncated"},
        {"no-battle", duel.substr(0, duel.find("sum 1 1")), "holds no minute of battle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        const std::string file = std::string(c.name) + ".kvr";
        TempDir::write(file, c.text);
        const ReportResult r = makeReport(file, "");
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.message.starts_with(file + ": ")) << r.message;
        EXPECT_NE(r.message.find(c.fault), std::string::npos) << r.message;
        EXPECT_EQ(r.message.find('\n'), std::string::npos);
        size_t files = 0;
        for (const auto& e : fs::directory_iterator(".")) files += e.path().filename() != file;
        EXPECT_EQ(files, 0u);
    }

    TempDir tmp;
    TempDir::write("closed.kvr", duel.substr(0, cut));
    const ReportResult r = makeReport("closed.kvr", "");
    ASSERT_TRUE(r.ok) << r.message;
    const std::string md = slurp("closed.md");
    EXPECT_NE(md.find("- Minutes played: 2\n"), std::string::npos) << md;
    EXPECT_NE(md.find("the game was closed before the battle ended"), std::string::npos);
    EXPECT_TRUE(fs::exists("closed.svg") && fs::exists("closed.png"));
}

// The temporary files are made anew, never written through what stands under their names: a
// planted link's target is left as it was, and a name that cannot be made says why.
TEST(Reports, TemporaryFilesNeverFollowALink) {
    const std::string duel = slurp(kGolden / "duel.kvr");
    TempDir tmp;
    TempDir::write("duel.kvr", duel);
    TempDir::write("victim", "keep");
    for (const char* part : {"duel.svg.part", "duel.png.part", "duel.md.part"})
        fs::create_symlink("victim", part);
    const ReportResult r = makeReport("duel.kvr", "");
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(slurp("victim"), "keep");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("duel.md")));
    EXPECT_FALSE(fs::exists(fs::symlink_status("duel.md.part")));

    fs::create_directory("out");
    fs::create_directory("out/duel.svg.part");  // cannot be made as a file, even by root
    const ReportResult blocked = makeReport("duel.kvr", "out");
    EXPECT_FALSE(blocked.ok);
    EXPECT_NE(blocked.message.find("duel.svg.part: cannot be written (File exists)"),
              std::string::npos)
        << blocked.message;
}

}  // namespace
}  // namespace kvtest
