#pragma once
// Bitmap fonts for the pixel screens: console fonts in PSF form (versions 1 and 2, plain or
// gzip-compressed) read at run time, and the font of each text cell size made from them.
// No dependence on any window system: every pixel backend shares this.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kv {

// Glyphs of one size, looked up by Unicode code point. A glyph is height rows of width bits,
// one row per entry, the leftmost pixel in bit (width - 1).
class BitmapFont {
public:
    int width() const { return width_; }
    int height() const { return height_; }
    bool has(char32_t ch) const { return index_.count(ch) != 0; }
    // The glyph's rows; a missing character shows as the font's replacement (a "?" or blank).
    const std::vector<uint32_t>& glyph(char32_t ch) const;
    bool pixel(char32_t ch, int x, int y) const {
        return ((glyph(ch)[static_cast<size_t>(y)] >> (width_ - 1 - x)) & 1u) != 0;
    }
    size_t size() const { return glyphs_.size(); }

    // Reads a PSF file. Empty with a reason in error when it cannot.
    static std::optional<BitmapFont> loadPsf(const std::string& path, std::string& error);

    // The font for a text cell of w x h pixels (8x8, 8x14, 8x16, 9x14), made from the console
    // fonts in dir:
    //  - 8x14 and 8x16 are the fonts of those sizes as they are;
    //  - 9x14 is the 8x14 font with a ninth column: blank, except that line and block drawing
    //    characters repeat their eighth column so that lines join;
    //  - 8x8 is the 6x12 font cut to the eight rows that hold the letters, centred in 8 columns.
    static std::optional<BitmapFont> forCell(int w, int h, const std::string& dir,
                                             std::string& error);

    // The folder of the console fonts: $KV_FONT_DIR, else /usr/share/consolefonts.
    static std::string defaultDir();

private:
    int width_ = 0, height_ = 0;
    std::vector<std::vector<uint32_t>> glyphs_;
    std::map<char32_t, size_t> index_;
    std::vector<uint32_t> blank_;
};

}  // namespace kv
