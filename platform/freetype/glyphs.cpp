// Text through FreeType, the same code on Linux and in the browser: one FreeType face per font
// file and cell height, its em equal to the cell; each string laid out on its line, drawn in grey
// levels, coloured over the opaque black box and cut to its cell. The system part names the
// font file (freetype/fonts.h).
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/core/glyphs.h"
#include "platform/fatal.h"
#include "platform/freetype/fonts.h"

namespace {

// Light hinting keeps the face's own advances and stroke heights. At an em of 14, 18 and 22
// pixels the advances are whole pixels, a Latin glyph exactly half a Chinese one, so texts laid
// out in columns line up; at 9 a Latin glyph advances 4.5 pixels. (Hinting for one-bit or normal
// rendering would round that up, but stretches some Chinese glyphs taller than the em at 9
// pixels.) The face's own bitmaps serve the ems it has them for (AR PL UMing: 11 to 16 pixels).
constexpr FT_Int32 LOAD_FLAGS = FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT;

// A face at one em, with its line in whole pixels (FreeType's 26.6 values rounded up): the
// ascent above the baseline, the descent below it (negative) and the line's height.
struct SizedFace {
    FT_Face face = nullptr;
    int ascent = 0;
    int descent = 0;
    int lineHeight = 0;
};

struct FreeTypeText {
    FT_Library library = nullptr;
    // Each font file's bytes, read once at start-up: every face is opened from memory, so a long
    // session never opens a file again (and never fails to).
    std::map<std::string, std::vector<FT_Byte>> files;
    std::map<std::tuple<std::string, int, int>, SizedFace> faces;  // (file, index, em) -> face

    // Only an orderly exit (tests, tools) gets here; the program itself ends with _Exit.
    ~FreeTypeText() {
        for (auto& [key, sized] : faces) FT_Done_Face(sized.face);
        if (library != nullptr)
            FT_Done_FreeType(library);
    }
};

FreeTypeText ft;

// 26.6 fixed point to whole pixels (the shift rounds towards minus infinity).
int floorPixels(FT_Pos v) {
    return static_cast<int>(v >> 6);
}
int ceilPixels(FT_Pos v) {
    return floorPixels(v + 63);
}

// The face's map from Unicode: the full one (UCS-4) where it has one, else one of the Basic
// Multilingual Plane.
void chooseUnicodeMap(FT_Face face) {
    auto pick = [face](auto accept) {
        for (int i = 0; i < face->num_charmaps; ++i) {
            const FT_CharMap map = face->charmaps[i];
            if (accept(map->platform_id, map->encoding_id)) {
                FT_Set_Charmap(face, map);
                return true;
            }
        }
        return false;
    };
    if (!pick([](int platform, int encoding) { return platform == 3 && encoding == 10; })) {
        pick([](int platform, int encoding) {
            return (platform == 3 && encoding <= 1) || (platform == 2 && encoding == 1) ||
                   platform == 0;
        });
    }
}

// Opens the face of `file` from its bytes, read the first time; ends the process with a
// message if the file cannot be read or holds no such face.
FT_Face openFace(const FontFile& file) {
    if (ft.library == nullptr && FT_Init_FreeType(&ft.library) != 0) {
        ft.library = nullptr;
        fatalError("cannot start FreeType");
    }
    auto bytes = ft.files.find(file.path);
    if (bytes == ft.files.end()) {
        std::vector<FT_Byte> read;
        if (std::FILE* f = std::fopen(file.path.c_str(), "rb")) {
            FT_Byte chunk[65536];
            for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
                read.insert(read.end(), chunk, chunk + n);
            const bool failed = std::ferror(f) != 0;
            std::fclose(f);
            if (failed)
                read.clear();
        }
        if (read.empty())
            fatalError("cannot read font %s", file.path.c_str());
        bytes = ft.files.emplace(file.path, std::move(read)).first;
    }
    FT_Face face = nullptr;
    if (const FT_Error error =
            FT_New_Memory_Face(ft.library, bytes->second.data(),
                               static_cast<FT_Long>(bytes->second.size()), file.index, &face)) {
        fatalError("cannot open font %s (FreeType error %d)", file.path.c_str(), error);
    }
    return face;
}

// The face standing in for `faceName` with an em of `height` pixels, opened once.
const SizedFace& sizedFace(const std::string& faceName, int height) {
    const FontFile& file = fontFileFor(faceName);
    const int em = std::max(height, 1);
    const auto key = std::make_tuple(file.path, file.index, em);
    auto it = ft.faces.find(key);
    if (it != ft.faces.end())
        return it->second;
    FT_Face face = openFace(file);
    chooseUnicodeMap(face);
    SizedFace sized{face};
    if (FT_IS_SCALABLE(face)) {
        // One point is one pixel at 72 dpi.
        if (const FT_Error error = FT_Set_Char_Size(face, 0, FT_F26Dot6{em} * 64, 72, 72)) {
            fatalError("cannot size font %s (FreeType error %d)", file.path.c_str(), error);
        }
        const FT_Fixed scale = face->size->metrics.y_scale;
        sized.ascent = ceilPixels(FT_MulFix(face->ascender, scale));
        sized.descent = ceilPixels(FT_MulFix(face->descender, scale));
        sized.lineHeight = ceilPixels(FT_MulFix(face->ascender - face->descender, scale));
    } else {
        // A face of bitmaps only: the size nearest the em.
        int best = 0;
        for (int i = 1; i < face->num_fixed_sizes; ++i) {
            if (std::labs(face->available_sizes[i].y_ppem - em * 64) <
                std::labs(face->available_sizes[best].y_ppem - em * 64))
                best = i;
        }
        if (face->num_fixed_sizes <= 0 || FT_Select_Size(face, best) != 0)
            fatalError("cannot size font %s", file.path.c_str());
        sized.ascent = ceilPixels(face->size->metrics.ascender);
        sized.descent = ceilPixels(face->size->metrics.descender);
        sized.lineHeight = ceilPixels(face->size->metrics.height);
    }
    return ft.faces.emplace(key, sized).first->second;
}

// The code points of UTF-8 `text`; a byte that starts no valid sequence stands for U+FFFD.
std::vector<char32_t> codePoints(const char* text) {
    std::vector<char32_t> out;
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    while (*s != 0) {
        const unsigned char lead = *s;
        const int length = lead < 0x80       ? 1
                           : lead >> 5 == 6  ? 2
                           : lead >> 4 == 14 ? 3
                           : lead >> 3 == 30 ? 4
                                             : 0;
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        int n = 1;
        while (n < length && (s[n] & 0xC0) == 0x80) c = (c << 6) | (s[n++] & 0x3F);
        const bool overlong =
            (length == 2 && c < 0x80) || (length == 3 && c < 0x800) || (length == 4 && c < 0x10000);
        const bool valid =
            length != 0 && n == length && !overlong && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
        out.push_back(valid ? c : U'\uFFFD');
        s += valid ? length : 1;
    }
    return out;
}

// How far the pen moves past `glyph`, in 26.6: FreeType's advance for the load flags (16.16,
// without hinting under light hinting) rounded to the nearest 1/64, so that the pen keeps the
// fraction (at an em of 9 two Latin glyphs advance 9 pixels, not 10).
FT_Pos advanceOf(FT_Face face, FT_UInt glyph) {
    FT_Fixed advance = 0;
    FT_Get_Advance(face, glyph, LOAD_FLAGS, &advance);
    return (advance + (1 << 9)) >> 10;
}

// Where the ink of the glyph just loaded lies, in pixels from the pen on the baseline (y up).
struct InkBox {
    int left, top, width, rows;
};

InkBox inkBoxOf(FT_GlyphSlot slot) {
    InkBox box{slot->bitmap_left, slot->bitmap_top, static_cast<int>(slot->bitmap.width),
               static_cast<int>(slot->bitmap.rows)};
    if (box.left == 0 && box.top == 0 && box.width == 0 && box.rows == 0) {
        // No bitmap placed by the load: the glyph's metrics tell.
        const FT_Glyph_Metrics& m = slot->metrics;
        const int minX = floorPixels(m.horiBearingX);
        const int maxX = ceilPixels(m.horiBearingX + m.width);
        const int maxY = floorPixels(m.horiBearingY);
        const int minY = maxY - ceilPixels(m.height);
        box = {minX, maxY, maxX - minX, maxY - minY};
    }
    return box;
}

// The grey level (0 to 255) of pixel (x, y) of a rendered glyph; a bitmap of the face's own
// with fewer levels spreads them over the whole range.
unsigned greyAt(const FT_Bitmap& bitmap, unsigned x, unsigned y) {
    const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
    unsigned level = 0;
    unsigned levels = 255;
    switch (bitmap.pixel_mode) {
        case FT_PIXEL_MODE_MONO:
            level = (row[x / 8] >> (7 - x % 8)) & 1u;
            levels = 1;
            break;
        case FT_PIXEL_MODE_GRAY2:
            level = (row[x / 4] >> (6 - 2 * (x % 4))) & 3u;
            levels = 3;
            break;
        case FT_PIXEL_MODE_GRAY4:
            level = (row[x / 2] >> (4 - 4 * (x % 2))) & 15u;
            levels = 15;
            break;
        default:
            return row[x];
    }
    return level == 0 ? 0 : 256 * level / levels - 1;
}

// `text` on its line: as wide as the pen moves and as the ink reaches, from the top of the
// ascent (or of higher ink) to the bottom of the descent (or of lower ink), in grey levels that
// overlapping glyphs combine bit by bit. Empty for an empty text or one with a glyph that
// cannot be loaded.
struct Line {
    std::vector<std::uint8_t> grey;  // width * rows
    int width = 0;
    int rows = 0;
    int baseline = 0;  // rows above the baseline
};

Line layOut(const SizedFace& sized, const char* text) {
    const FT_Face face = sized.face;
    struct Placed {
        FT_UInt glyph;
        FT_Pos pen;  // 26.6
    };
    std::vector<Placed> placed;
    FT_Pos pen = 0;
    int minX = 0, maxX = 0, minY = 0, maxY = sized.lineHeight;
    for (const char32_t c : codePoints(text)) {
        const FT_UInt glyph = FT_Get_Char_Index(face, c);
        if (FT_Load_Glyph(face, glyph, LOAD_FLAGS) != 0)
            return {};
        const InkBox ink = inkBoxOf(face->glyph);
        const int x = floorPixels(pen) + ink.left;
        const int y = sized.ascent - ink.top;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x + ink.width);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y + ink.rows);
        placed.push_back({glyph, pen});
        pen += advanceOf(face, glyph);
    }
    maxX = std::max(maxX, floorPixels(pen));
    if (maxX == minX)
        return {};

    Line line;
    line.width = maxX - minX;
    line.rows = maxY - minY;
    line.baseline = sized.ascent - minY;
    line.grey.assign(static_cast<std::size_t>(line.width) * line.rows, 0);
    for (const Placed& p : placed) {
        if (FT_Load_Glyph(face, p.glyph, LOAD_FLAGS) != 0)
            return {};
        const FT_GlyphSlot slot = face->glyph;
        if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
            FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
            return {};
        const FT_Bitmap& bitmap = slot->bitmap;
        const int left = floorPixels(p.pen) + slot->bitmap_left - minX;
        const int top = line.baseline - slot->bitmap_top;
        const int width = static_cast<int>(bitmap.width);
        const int rows = width == 0 ? 0 : static_cast<int>(bitmap.rows);
        for (int y = std::max(0, -top); y < rows && top + y < line.rows; ++y) {
            std::uint8_t* dst =
                line.grey.data() + static_cast<std::ptrdiff_t>(top + y) * line.width;
            for (int x = std::max(0, -left); x < width && left + x < line.width; ++x)
                dst[left + x] |= static_cast<std::uint8_t>(greyAt(bitmap, x, y));
        }
    }
    return line;
}

}  // namespace

void requireTextFace(const std::string& face) {
    // Read and opened now, at start-up: a font that cannot be is a message before the first
    // frame, never a failure hours into a session.
    FT_Done_Face(openFace(fontFileFor(face)));
}

GlyphBox rasterizeText(const std::string& face, int height, std::uint32_t color, const char* text) {
    const SizedFace& sized = sizedFace(face, height);
    const Line line = layOut(sized, text);
    if (line.width == 0)
        return {};
    // Grey level g of 255 gives each channel of the colour times g / 255, rounded down, over
    // black.
    std::uint32_t shade[256];
    const std::uint32_t r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
    for (std::uint32_t level = 0; level < 256; ++level)
        shade[level] = (r * level / 255) << 16 | (g * level / 255) << 8 | (b * level / 255);
    std::vector<std::uint32_t> pixels(line.grey.size());
    std::transform(line.grey.begin(), line.grey.end(), pixels.begin(),
                   [&](std::uint8_t level) { return shade[level]; });
    // The cell is the em: the baseline stands the face's descent above the cell's bottom, so
    // descenders, brackets and parentheses stay inside. The line's ascent is rounded up, and its
    // top row lies above the em and is left out (the Ming face draws nothing there in any of the
    // program's texts); ink that still falls outside the cell is counted, so tests can show
    // that no text loses a visible part.
    const int cellTop = line.baseline - (height - std::abs(sized.descent));
    return cropToCell(pixels.data(), line.width, line.rows, line.width, cellTop, height);
}
