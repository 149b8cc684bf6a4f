// The configuration file "KV.CFG" (one number: the display mode) and its selection screen.
#include "core/config.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "core/files.h"

namespace kv {

namespace {

constexpr const char* kConfigName = "KV.CFG";

// The name of the configuration file in the current directory, matched without regard to case.
std::optional<std::string> existingConfig() {
    std::error_code ec;
    if (std::filesystem::is_regular_file(kConfigName, ec)) return std::string(kConfigName);
    return findFileNoCase(".", kConfigName);
}

}  // namespace

int readConfig() {
    const auto name = existingConfig();
    if (!name) return 0;
    std::ifstream in(*name, std::ios::binary);
    if (!in) return 0;
    // Only the first item counts: blanks and line ends before it are skipped, and it ends at a
    // blank, a comma or a line end.
    std::string text(64, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    const size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string::npos) return 0;
    const size_t end = text.find_first_of(" \t\r\n,", start);
    double value = 0;
    if (!parseNumber(std::string_view(text).substr(start, end - start), value)) return 0;
    if (value != std::floor(value) || value < 1 || value > 4) return 0;
    return static_cast<int>(value);
}

bool writeConfig(int mode) {
    if (mode < 1 || mode > 4) return false;
    const std::string target = existingConfig().value_or(kConfigName);
    const std::string temp = target + ".new";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << mode << "\n";
        out.flush();
        if (!out) {
            out.close();
            std::error_code ec;
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, target, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

int selectGraphicsMode(Game& g) {
    Console& con = g.con;
    if (g.s.displayMode < 1 || g.s.displayMode > 4) g.s.displayMode = 1;
    con.resetTextWindow();
    con.setColour(7, 0);
    con.cls();
    con.printLine("Korvalis graphics selection");
    con.printLine();
    con.printLine("1   CGA");
    con.printLine("2   EGA");
    con.printLine("3   VGA");
    con.printLine("4   Hercules");
    con.printLine();
    const std::string answer = con.inputLine("Enter monitor type: ", false);
    const double choice = std::floor(numericValue(answer));
    if (choice < 1 || choice > 4) return 0;
    const int mode = static_cast<int>(choice);
    g.s.displayMode = static_cast<float>(mode);
    if (!writeConfig(mode)) {
        con.printLine("KV.CFG could not be written: the mode holds for this run only.");
        con.pause(2);
    }
    return mode;
}

void graphicsSelection(Game& g) { selectGraphicsMode(g); }

ScreenMode screenModeFor(float displayMode) {
    switch (static_cast<int>(displayMode)) {
        case 2: return ScreenMode::EGA;
        case 3: return ScreenMode::VGA;
        case 4: return ScreenMode::Hercules;
        default: return ScreenMode::CGA;
    }
}

void enterGraphicsScreen(Game& g) { g.con.screen(screenModeFor(g.s.displayMode)); }

}  // namespace kv
