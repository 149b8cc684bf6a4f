// The configuration file "KV.CFG": one number, the display mode.
#include "core/config.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <span>
#include <system_error>
#include <vector>

#include "core/files.h"
#include "platform/console.h"

namespace kv {

namespace {

constexpr const char* kConfigName = "KV.CFG";
constexpr size_t MAX_CONFIG_BYTES = 1 << 16;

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
    // Read without waiting: a pipe or a device by that name is not a configuration.
    std::vector<unsigned char> bytes;
    std::string error;
    if (!readWholeFile(*name, MAX_CONFIG_BYTES, bytes, error)) return 0;
    return configModeFromText(std::string_view(reinterpret_cast<const char*>(bytes.data()),
                                               bytes.size()));
}

int configModeFromText(std::string_view whole) {
    std::string text(whole.substr(0, 64));
    // Text written on old systems ends with the end-of-file mark: nothing after it counts.
    text.resize(std::min(text.size(), text.find('\x1a')));
    // Only the first item counts: blanks and line ends before it are skipped, and it ends at a
    // blank, a comma or a line end.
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
    // The file keeps the name it has on the disk, in whatever case.
    const std::string target = existingConfig().value_or(kConfigName);
    const std::string text = std::to_string(mode) + "\n";
    std::string error;
    return writeFileAtomically(
        target, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), error);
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
