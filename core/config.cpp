// The configuration file "KV.CFG": one number, the display mode.
#include "core/config.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "core/files.h"
#include "platform/console.h"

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

ScreenMode screenModeFor(float displayMode) {
    switch (static_cast<int>(displayMode)) {
        case 2: return ScreenMode::EGA;
        case 3: return ScreenMode::VGA;
        case 4: return ScreenMode::Hercules;
        default: return ScreenMode::CGA;
    }
}


}  // namespace kv
