// Not yet built: placeholder bodies so the program links; the rules arrive with their own change.
#include "core/files.h"

namespace kv {

std::optional<std::string> findFileNoCase(const std::string& /*dir*/, const std::string& /*name*/) { return {}; }
std::vector<std::string> listByExtension(const std::string& /*dir*/, const std::string& /*ext*/) { return {}; }
bool readWholeFile(const std::string& /*path*/, size_t /*maxBytes*/, std::vector<unsigned char>& /*out*/, std::string& /*error*/) { return false; }

}  // namespace kv
