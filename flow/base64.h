#pragma once
// Bytes as text and back (the standard alphabet, "=" padding): how a recording carries the
// files a battle read.

#include <string>
#include <string_view>
#include <vector>

namespace kv {

std::string base64Encode(const std::vector<unsigned char>& bytes);
// False on a character outside the alphabet or a wrong length.
bool base64Decode(std::string_view text, std::vector<unsigned char>& out);

}  // namespace kv
