// Base64 encoding and strict decoding.
#include "flow/base64.h"

#include <cstdint>

namespace kv {

std::string base64Encode(const std::vector<unsigned char>& bytes) {
    static constexpr char a[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Four characters for every three bytes, rounded up: four bytes need (6 / 3) * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // n is the number of bytes in this group, fewer than three only in the last one.
        const size_t n = bytes.size() - i < 3 ? bytes.size() - i : 3;
        uint32_t v = static_cast<uint32_t>(bytes[i]) << 16;
        if (n > 1) v |= static_cast<uint32_t>(bytes[i + 1]) << 8;
        if (n > 2) v |= bytes[i + 2];
        out.push_back(a[(v >> 18) & 63]);
        out.push_back(a[(v >> 12) & 63]);
        // One byte left gives two characters and "=="; two bytes give three characters and "=".
        out.push_back(n > 1 ? a[(v >> 6) & 63] : '=');
        out.push_back(n > 2 ? a[v & 63] : '=');
    }
    return out;
}

bool base64Decode(std::string_view text, std::vector<unsigned char>& out) {
    // Cleared first so that bytes from an earlier call never mix in.
    out.clear();
    if (text.size() % 4 != 0) return false;
    auto val = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    for (size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int pad = 0;
        uint32_t v = 0;
        for (size_t k = 0; k < 4; ++k) {
            const char c = text[i + k];
            // '=' is accepted only in the last two places of the last group; it shifts in zero
            // bits to keep the 24-bit layout.
            if (c == '=' && last && k >= 2) {
                ++pad;
                v <<= 6;
                continue;
            }
            const int d = val(c);
            // A letter after '=' (as in "AB=C") is refused.
            if (d < 0 || pad > 0) return false;
            v = (v << 6) | static_cast<uint32_t>(d);
        }
        // Padding drops trailing bytes: "QQ==" packs 0x410000 and gives only 0x41.
        out.push_back(static_cast<unsigned char>(v >> 16));
        if (pad < 2) out.push_back(static_cast<unsigned char>(v >> 8));
        if (pad < 1) out.push_back(static_cast<unsigned char>(v));
    }
    return true;
}

}  // namespace kv
