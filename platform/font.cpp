/*
 * Reads PSF console fonts (version 1 or 2, plain or gzip-compressed) into one bit mask per glyph
 * row plus a code-point index, and derives each text cell's font from them. loadPsf gets the bytes
 * through readAll, parses the header, unpacks the glyphs and then fills the index from the Unicode
 * table. forCell picks a file by cell size and reshapes the 8x14 or 6x12 font to 9x14 or 8x8.
 */
#include "platform/font.h"

#ifndef KV_NO_ZLIB
#include <zlib.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace kv {

namespace {

#ifdef KV_NO_ZLIB
// Without zlib (the web page) the fonts are kept uncompressed: "NAME.psf.gz" is read from
// "NAME.psf" when only that is there.
bool readAll(const std::string& path, std::vector<uint8_t>& out) {
    std::ifstream f(path, std::ios::binary);
    // When the name cannot be opened, the same name without ".gz" is tried.
    if (!f && path.size() > 3 && path.compare(path.size() - 3, 3, ".gz") == 0)
        f.open(path.substr(0, path.size() - 3), std::ios::binary);
    if (!f) return false;
    out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    // Data that still begins with the gzip signature is refused, since this build cannot inflate
    // it.
    return !f.bad() && !(out.size() >= 2 && out[0] == 0x1F && out[1] == 0x8B);
}
#else
// The bytes of a file, gzip-compressed or not (zlib reads both).
bool readAll(const std::string& path, std::vector<uint8_t>& out) {
    gzFile f = gzopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    uint8_t buf[16384];
    int n = 0;
    while ((n = gzread(f, buf, sizeof buf)) > 0) out.insert(out.end(), buf, buf + n);
    // gzread returns 0 at the end and a negative count on error, so only a clean end counts as
    // success.
    const bool ok = n == 0;
    gzclose(f);
    return ok;
}
#endif

uint32_t le32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// One code point from UTF-8 at p (advancing it), or 0xFFFFFFFF when malformed.
uint32_t nextUtf8(const uint8_t*& p, const uint8_t* end) {
    // The first byte is always consumed, so a caller looping while p < end moves forward even on
    // bad input.
    const uint8_t b = *p++;
    int more = 0;
    uint32_t cp = 0;
    if (b < 0x80) return b;
    if ((b & 0xE0) == 0xC0) { cp = b & 0x1Fu; more = 1; }
    else if ((b & 0xF0) == 0xE0) { cp = b & 0x0Fu; more = 2; }
    else if ((b & 0xF8) == 0xF0) { cp = b & 0x07u; more = 3; }
    else return 0xFFFFFFFFu;
    for (; more > 0; --more) {
        if (p >= end || (*p & 0xC0) != 0x80) return 0xFFFFFFFFu;
        // Each continuation byte adds six bits: C3 A9 gives 0x03, then 0x03 << 6 | 0x29 = 0xE9.
        cp = cp << 6 | (*p++ & 0x3Fu);
    }
    return cp;
}

bool isLineDrawing(char32_t ch) { return ch >= 0x2500 && ch <= 0x259F; }

}  // namespace

const std::vector<uint32_t>& BitmapFont::glyph(char32_t ch) const {
    auto it = index_.find(ch);
    // A missing character falls back to the "?" glyph, and if that is absent too, to the all-zero
    // blank_ of the font's height.
    if (it == index_.end()) it = index_.find(U'?');
    return it == index_.end() ? blank_ : glyphs_[it->second];
}

std::optional<BitmapFont> BitmapFont::loadPsf(const std::string& path, std::string& error) {
    std::vector<uint8_t> d;
    if (!readAll(path, d)) {
        error = "cannot read the font " + path;
        return std::nullopt;
    }
    BitmapFont f;
    size_t count = 0, glyphBytes = 0, offset = 0;
    bool table = false, psf2 = false;
    // Version 1: bit 0 of the third byte selects 512 glyphs instead of 256, bits 1 and 2 announce
    // a Unicode table, and the fourth byte is both bytes per glyph and height.
    if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
        count = (d[2] & 0x01) ? 512 : 256;
        table = (d[2] & 0x06) != 0;
        glyphBytes = d[3];
        f.width_ = 8;
        f.height_ = d[3];
        offset = 4;
    } else if (d.size() >= 32 && le32(&d[0]) == 0x864AB572u) {
        psf2 = true;
        offset = le32(&d[8]);
        table = (le32(&d[12]) & 1u) != 0;
        count = le32(&d[16]);
        glyphBytes = le32(&d[20]);
        f.height_ = static_cast<int>(le32(&d[24]));
        f.width_ = static_cast<int>(le32(&d[28]));
    } else {
        error = path + " is not a PSF font";
        return std::nullopt;
    }
    const size_t rowBytes = (static_cast<size_t>(f.width_) + 7) / 8;
    // Rejects widths too wide for a uint32_t row, glyph sizes that disagree with width and height,
    // and glyph data that runs past the end of the file.
    if (f.width_ < 1 || f.width_ > 32 || f.height_ < 1 || f.height_ > 64 || count == 0 ||
        count > 65536 || glyphBytes != rowBytes * static_cast<size_t>(f.height_) ||
        offset + count * glyphBytes > d.size()) {
        error = path + ": a PSF header this program does not read";
        return std::nullopt;
    }
    f.glyphs_.resize(count);
    for (size_t g = 0; g < count; ++g) {
        auto& rows = f.glyphs_[g];
        rows.resize(static_cast<size_t>(f.height_));
        const uint8_t* p = &d[offset + g * glyphBytes];
        for (int y = 0; y < f.height_; ++y) {
            uint32_t bits = 0;
            for (size_t b = 0; b < rowBytes; ++b) bits = bits << 8 | p[static_cast<size_t>(y) * rowBytes + b];
            // Each row is padded to whole bytes with the pixels at the top, so dropping the
            // padding puts the leftmost pixel in bit (width - 1); width 6 uses one byte and drops
            // 2 bits.
            rows[static_cast<size_t>(y)] = bits >> (rowBytes * 8 - static_cast<size_t>(f.width_));
        }
    }
    f.blank_.assign(static_cast<size_t>(f.height_), 0);
    const uint8_t* p = d.data() + offset + count * glyphBytes;
    const uint8_t* end = d.data() + d.size();
    if (!table) {
        for (size_t g = 0; g < count; ++g) f.index_.emplace(static_cast<char32_t>(g), g);
        return f;
    }
    // The Unicode table: for each glyph, its code points, then (ignored) sequences, then the end.
    for (size_t g = 0; g < count && p < end; ++g) {
        bool inSequence = false;
        if (psf2) {
            // Version 2 entries are UTF-8 up to 0xFF; after 0xFE come sequences, whose code points
            // are skipped, as are malformed ones.
            while (p < end && *p != 0xFF) {
                if (*p == 0xFE) { inSequence = true; ++p; continue; }
                const uint32_t cp = nextUtf8(p, end);
                if (!inSequence && cp != 0xFFFFFFFFu) f.index_.emplace(static_cast<char32_t>(cp), g);
            }
            ++p;
        } else {
            // Version 1 entries are 16-bit little-endian values, with 0xFFFF ending the glyph and
            // 0xFFFE starting sequences.
            while (p + 1 < end) {
                const uint32_t u = uint32_t{p[0]} | uint32_t{p[1]} << 8;
                p += 2;
                if (u == 0xFFFF) break;
                if (u == 0xFFFE) { inSequence = true; continue; }
                if (!inSequence) f.index_.emplace(static_cast<char32_t>(u), g);
            }
        }
    }
    return f;
}

std::string BitmapFont::defaultDir() {
    const char* env = std::getenv("KV_FONT_DIR");
    // An unset variable and an empty one both fall back to the system folder.
    return (env != nullptr && *env != 0) ? env : "/usr/share/consolefonts";
}

std::optional<BitmapFont> BitmapFont::forCell(int w, int h, const std::string& dir,
                                              std::string& error) {
    const char* name = nullptr;
    if (w == 8 && h == 16) name = "Uni2-Terminus16.psf.gz";
    else if ((w == 8 || w == 9) && h == 14) name = "Uni2-Terminus14.psf.gz";
    else if (w == 8 && h == 8) name = "Uni2-Terminus12x6.psf.gz";
    if (name == nullptr) {
        error = "no font for a " + std::to_string(w) + "x" + std::to_string(h) + " cell";
        return std::nullopt;
    }
    auto f = loadPsf(dir + "/" + name, error);
    if (!f) return f;
    if (f->width_ == w && f->height_ == h) return f;
    if (w == 9 && f->width_ == 8 && f->height_ == h) {
        std::vector<bool> joins(f->glyphs_.size(), false);
        for (const auto& [ch, g] : f->index_) joins[g] = joins[g] || isLineDrawing(ch);
        for (size_t g = 0; g < f->glyphs_.size(); ++g)
            for (uint32_t& row : f->glyphs_[g]) row = row << 1 | (joins[g] ? (row & 1u) : 0u);
        f->width_ = 9;
        f->blank_.assign(static_cast<size_t>(h), 0);
        return f;
    }
    if (w == 8 && h == 8 && f->width_ == 6 && f->height_ == 12) {
        // Rows 2..9 hold the capitals and the small letters; a glyph that reaches below them
        // (g, p, y, "_", ",") and starts low enough moves up so that its tail shows, and one
        // that sits above them moves down. The glyph
        // moves one column right so that neighbours keep a blank column between them.
        for (auto& rows : f->glyphs_) {
            int first = 12, last = -1;
            for (int y = 0; y < 12; ++y) {
                if (rows[static_cast<size_t>(y)] == 0) continue;
                first = std::min(first, y);
                last = y;
            }
            int top = 2;
            // For example, a glyph inked on rows 3..10 gives top = clamp(min(3, 3), 2, 4) = 3, so
            // all its rows are kept; a blank glyph keeps first 12, last -1 and top 2.
            if (last >= 10) top = std::clamp(std::min(first, last - 7), 2, 4);
            else if (first < 2) top = std::clamp(std::max(first, last - 7), 0, 2);  // "`"
            std::vector<uint32_t> cut(8);
            for (int y = 0; y < 8; ++y)
                cut[static_cast<size_t>(y)] = rows[static_cast<size_t>(y + top)] << 1;
            rows = std::move(cut);
        }
        // Line and block drawing reaches both edges of the cell, so that lines join.
        std::vector<bool> joins(f->glyphs_.size(), false);
        for (const auto& [ch, g] : f->index_) joins[g] = joins[g] || isLineDrawing(ch);
        for (size_t g = 0; g < f->glyphs_.size(); ++g)
            if (joins[g])
                for (uint32_t& row : f->glyphs_[g]) row |= (row & 0x40u) << 1 | (row & 0x02u) >> 1;
        f->width_ = 8;
        f->height_ = 8;
        f->blank_.assign(8, 0);
        return f;
    }
    error = std::string(name) + " is not of the size expected";
    return std::nullopt;
}

}  // namespace kv
