// Renders every character of a text file at every em from 8 to 40 pixels the way the Linux
// program's text does (FreeType through SDL2_ttf: default loading, light hinting, 8-bit grey),
// and either prints a digest of all the glyphs of one font, or compares two fonts glyph by glyph:
// the full AR PL UMing against the browser's subset of it. Built natively and with Emscripten, the
// digests also show that the browser's FreeType draws the same glyphs as the machine's.
// Usage: check-font-subset CHARS-FILE FONT[#INDEX]               prints the digests
//        check-font-subset CHARS-FILE FONT[#INDEX] FONT[#INDEX]  exit 1 when a glyph differs
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int MIN_EM = 8;
constexpr int MAX_EM = 40;
// SDL2_ttf loads with FT_LOAD_DEFAULT and the hinting's target; the program asks for light.
constexpr FT_Int32 LOAD_FLAGS = FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT;
// At most this many differing glyphs are listed.
constexpr int MAX_LISTED = 20;

[[noreturn]] void fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "check-font-subset: %s %s\n", what, detail.c_str());
    std::exit(2);
}

// The code points of a UTF-8 text; line ends are left out.
std::vector<char32_t> codePoints(const std::string& text) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length && i + k < text.size(); ++k) {
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        i += length;
        if (c != U'\n' && c != U'\r')
            out.push_back(c);
    }
    return out;
}

struct Font {
    std::string name;
    FT_Face face = nullptr;
};

Font openFont(FT_Library library, const std::string& spec) {
    const std::size_t hash = spec.rfind('#');
    const std::string path = hash == std::string::npos ? spec : spec.substr(0, hash);
    const long index = hash == std::string::npos ? 0 : std::strtol(spec.c_str() + hash + 1, 0, 10);
    Font font{spec};
    if (FT_New_Face(library, path.c_str(), index, &font.face) != 0)
        fail("cannot open", spec);
    return font;
}

// Everything of the face at one em that places and draws text: the size's metrics, from which
// the program takes its ascent and descent, and the face's own.
std::vector<std::int64_t> sizeRecord(FT_Face face) {
    const FT_Size_Metrics& m = face->size->metrics;
    return {face->units_per_EM,
            face->ascender,
            face->descender,
            face->height,
            face->underline_position,
            face->underline_thickness,
            m.x_ppem,
            m.y_ppem,
            m.x_scale,
            m.y_scale,
            m.ascender,
            m.descender,
            m.height,
            m.max_advance,
            face->num_fixed_sizes};
}

// One glyph as the program would draw it: whether the font has it, its placement, advances,
// bitmap format and every pixel (without the rows' padding).
std::vector<std::int64_t> glyphRecord(FT_Face face, char32_t c) {
    const FT_UInt index = FT_Get_Char_Index(face, c);
    std::vector<std::int64_t> r{index != 0};
    if (FT_Load_Glyph(face, index, LOAD_FLAGS) != 0) {
        r.push_back(-1);
        return r;
    }
    FT_GlyphSlot slot = face->glyph;
    r.push_back(slot->format == FT_GLYPH_FORMAT_BITMAP);
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL)) {
        r.push_back(-2);
        return r;
    }
    const FT_Bitmap& b = slot->bitmap;
    const FT_Glyph_Metrics& m = slot->metrics;
    r.insert(r.end(), {slot->advance.x, slot->advance.y, slot->linearHoriAdvance, m.width, m.height,
                       m.horiBearingX, m.horiBearingY, m.horiAdvance, slot->bitmap_left,
                       slot->bitmap_top, b.width, b.rows, b.pixel_mode, b.num_grays});
    const unsigned rowBytes = b.pixel_mode == FT_PIXEL_MODE_MONO ? (b.width + 7) / 8 : b.width;
    for (unsigned y = 0; y < b.rows; ++y) {
        const unsigned char* row = b.buffer + static_cast<std::ptrdiff_t>(y) * b.pitch;
        r.insert(r.end(), row, row + rowBytes);
    }
    return r;
}

void setEm(const Font& font, int em) {
    // SDL2_ttf sizes in points at 72 dpi: one point is one pixel of em.
    if (FT_Set_Char_Size(font.face, 0, em * 64, 0, 0) != 0)
        fail("cannot size", font.name);
}

// 64-bit FNV-1a over the values' bytes, least significant first whatever the machine.
struct Digest {
    std::uint64_t h = 0xCBF29CE484222325u;
    void add(const std::vector<std::int64_t>& values) {
        for (std::int64_t v : values) {
            for (int k = 0; k < 8; ++k) {
                h = (h ^ ((static_cast<std::uint64_t>(v) >> (8 * k)) & 0xFF)) * 0x100000001B3u;
            }
        }
    }
};

int printDigests(const Font& font, const std::vector<char32_t>& chars) {
    Digest all;
    for (int em = MIN_EM; em <= MAX_EM; ++em) {
        setEm(font, em);
        Digest d;
        d.add(sizeRecord(font.face));
        for (char32_t c : chars) d.add(glyphRecord(font.face, c));
        all.add({static_cast<std::int64_t>(d.h)});
        std::printf("%2d px: %016llx\n", em, static_cast<unsigned long long>(d.h));
    }
    std::printf("all %zu characters, %d to %d px: %016llx\n", chars.size(), MIN_EM, MAX_EM,
                static_cast<unsigned long long>(all.h));
    return 0;
}

int compare(const Font& a, const Font& b, const std::vector<char32_t>& chars) {
    int differing = 0;
    int missing = 0;
    for (int em = MIN_EM; em <= MAX_EM; ++em) {
        setEm(a, em);
        setEm(b, em);
        if (sizeRecord(a.face) != sizeRecord(b.face)) {
            std::printf("the face's metrics differ at %d px\n", em);
            ++differing;
        }
        for (char32_t c : chars) {
            const std::vector<std::int64_t> ra = glyphRecord(a.face, c);
            if (em == MIN_EM && ra[0] == 0)
                ++missing;
            if (ra == glyphRecord(b.face, c))
                continue;
            if (++differing <= MAX_LISTED)
                std::printf("U+%04X differs at %d px\n", static_cast<unsigned>(c), em);
        }
    }
    std::printf("%zu characters (%d not in %s), %d to %d px: %d glyphs differ\n", chars.size(),
                missing, a.name.c_str(), MIN_EM, MAX_EM, differing);
    return differing == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s CHARS-FILE FONT[#INDEX] [FONT[#INDEX]]\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in)
        fail("cannot read", argv[1]);
    const std::vector<char32_t> chars =
        codePoints(std::string(std::istreambuf_iterator<char>(in), {}));
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        fail("cannot start", "FreeType");
    FT_Int major = 0, minor = 0, patch = 0;
    FT_Library_Version(library, &major, &minor, &patch);
    std::printf("FreeType %d.%d.%d\n", major, minor, patch);
    const Font a = openFont(library, argv[2]);
    if (argc == 3)
        return printDigests(a, chars);
    return compare(a, openFont(library, argv[3]), chars);
}
