// The bundled scenarios' names, given by the build from the scenarios folder.
#include "ui/bundled_scenarios.h"

#include "core/text.h"

#ifndef KV_BUNDLED_SCENARIOS
#define KV_BUNDLED_SCENARIOS ""
#endif

namespace kv {

bool isBundledScenario(std::string_view name) {
    std::string_view names = KV_BUNDLED_SCENARIOS;  // upper case, separated by blanks
    while (!names.empty()) {
        const size_t end = names.find(' ');
        const std::string_view one = names.substr(0, end);
        if (!one.empty() && equalNoCase(one, name)) return true;
        if (end == std::string_view::npos) break;
        names.remove_prefix(end + 1);
    }
    return false;
}

}  // namespace kv
