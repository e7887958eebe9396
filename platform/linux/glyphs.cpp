// Text on Linux: the face found through fontconfig, one FreeType font (through SDL2_ttf) per
// cell height with its em equal to the cell, each string rendered on its opaque box.
#include "platform/core/glyphs.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/fatal.h"
#include "platform/text.h"

namespace {

struct FontFile {
    std::string path;
    int index = 0;
};

struct TextState {
    std::map<std::string, FontFile> faces;                   // face name -> file
    std::map<std::pair<std::string, int>, TTF_Font*> fonts;  // (file#index, height) -> font

    // Only an orderly exit (tests, tools) gets here; the program itself ends with _Exit.
    ~TextState() {
        for (auto& [id, font] : fonts) TTF_CloseFont(font);
        if (TTF_WasInit() != 0)
            TTF_Quit();
        FcFini();
    }
};

TextState t;

std::string fontId(const FontFile& f) {
    return f.path + "#" + std::to_string(f.index);
}

const char* familyOf(FcPattern* p, int i) {
    FcChar8* s = nullptr;
    if (FcPatternGetString(p, FC_FAMILY, i, &s) != FcResultMatch)
        return nullptr;
    return reinterpret_cast<const char*>(s);
}

std::optional<FontFile> fileOf(FcPattern* p) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch)
        return std::nullopt;
    int index = 0;
    FcPatternGetInteger(p, FC_INDEX, 0, &index);
    return FontFile{reinterpret_cast<const char*>(file), index};
}

// The font fontconfig matches for `family`, accepted only if one of its family names passes
// `accept`: fontconfig always returns some font, usually not the one asked for.
template <class Accept>
std::optional<FontFile> matchFamily(const char* family, Accept accept) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr)
        return std::nullopt;
    std::optional<FontFile> found;
    for (int i = 0; const char* name = familyOf(match, i); ++i) {
        if (accept(name)) {
            found = fileOf(match);
            break;
        }
    }
    FcPatternDestroy(match);
    return found;
}

// Any installed font that covers Chinese; the first by file name, so the choice is stable.
std::optional<FontFile> anyChineseFont() {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(":lang=zh"));
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    if (set == nullptr)
        return std::nullopt;
    std::optional<FontFile> best;
    for (int i = 0; i < set->nfont; ++i) {
        std::optional<FontFile> f = fileOf(set->fonts[i]);
        if (f && (!best || std::tie(f->path, f->index) < std::tie(best->path, best->index))) {
            best = f;
        }
    }
    FcFontSetDestroy(set);
    return best;
}

const FontFile& resolveFace(const std::string& face) {
    auto it = t.faces.find(face);
    if (it != t.faces.end())
        return it->second;
    std::optional<FontFile> f;
    if (!face.empty()) {
        f = matchFamily(face.c_str(), [&](const char* name) {
            return FcStrCmpIgnoreCase(reinterpret_cast<const FcChar8*>(name),
                                      reinterpret_cast<const FcChar8*>(face.c_str())) == 0;
        });
    }
    // AR PL UMing is a Ming face like the one the texts were laid out in: its Latin glyphs are
    // half as wide as its Chinese ones, so the manual's columns line up.
    if (!f) {
        f = matchFamily("AR PL UMing CN", [](const char* name) {
            return std::strncmp(name, "AR PL UMing", 11) == 0;
        });
    }
    if (!f)
        f = anyChineseFont();
    if (!f) {
        fatalError(
            "no font with Chinese glyphs is installed (looked for \"%s\", AR PL UMing and any "
            "font for Chinese); install fonts-arphic-uming",
            face.c_str());
    }
    return t.faces.emplace(face, std::move(*f)).first->second;
}

// The font whose em is `height` pixels. The texts are laid out for a face without leading,
// whose em is its cell: Chinese glyphs as wide as the cell height, Latin ones half as wide.
TTF_Font* fontFor(const std::string& face, int height) {
    const FontFile& file = resolveFace(face);
    const auto key = std::make_pair(fontId(file), height);
    auto it = t.fonts.find(key);
    if (it != t.fonts.end())
        return it->second;
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        fatalError("cannot start SDL_ttf: %s", TTF_GetError());
    }
    // SDL_ttf sizes in points at 72 dpi: one point is one pixel of em.
    TTF_Font* font = TTF_OpenFontIndex(file.path.c_str(), std::max(height, 1), file.index);
    if (font == nullptr) {
        fatalError("cannot open font %s: %s", file.path.c_str(), TTF_GetError());
    }
    // Light hinting keeps the face's own advances and stroke heights. At an em of 14, 18 and 22
    // pixels the advances are whole pixels, a Latin glyph exactly half a Chinese one, so texts
    // laid out in columns line up; at 9 a Latin glyph advances 4.5 pixels. (Hinting for one-bit
    // or normal rendering would round that up, but stretches some Chinese glyphs taller than the
    // em at 9 pixels.)
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    t.fonts.emplace(key, font);
    return font;
}

GlyphBox renderWith(TTF_Font* font, int height, std::uint32_t color, const char* text) {
    GlyphBox out;
    const SDL_Color fg{static_cast<Uint8>(color & 0xFF), static_cast<Uint8>((color >> 8) & 0xFF),
                       static_cast<Uint8>((color >> 16) & 0xFF), 255};
    const SDL_Color bg{0, 0, 0, 255};
    SDL_Surface* shaded = TTF_RenderUTF8_Shaded(font, text, fg, bg);
    if (shaded == nullptr)
        return out;
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(shaded, SDL_PIXELFORMAT_RGB888, 0);
    SDL_FreeSurface(shaded);
    if (rgb == nullptr)
        return out;
    // The box is exactly one cell high and the cell is the em: the baseline stands the face's
    // descent above the cell's bottom, so descenders, brackets and parentheses stay inside.
    // SDL_ttf starts the string `ascent` rows above the baseline; that ascent is rounded up, and
    // its top row lies above the em and is left out (the Ming face draws nothing there in any of
    // the program's texts). Rows the glyphs leave free stay black; ink that would still fall
    // outside the cell is counted, so tests can show that no text loses a visible part.
    const int descent = std::abs(TTF_FontDescent(font));
    const int cellTop = TTF_FontAscent(font) - (height - descent);
    out.width = rgb->w;
    out.height = std::max(height, 0);
    out.pixels.assign(static_cast<std::size_t>(out.width) * out.height, 0);
    SDL_LockSurface(rgb);
    for (int y = 0; y < rgb->h; ++y) {
        const auto* src = reinterpret_cast<const std::uint32_t*>(
            static_cast<const Uint8*>(rgb->pixels) + static_cast<std::size_t>(y) * rgb->pitch);
        const int row = y - cellTop;
        if (row >= 0 && row < out.height) {
            std::transform(src, src + out.width, out.pixels.begin() + std::size_t(row) * out.width,
                           [](std::uint32_t p) { return p & 0xFFFFFFu; });
        } else {
            out.inkOutsideCell += static_cast<int>(std::count_if(
                src, src + out.width, [](std::uint32_t p) { return (p & 0xFFFFFFu) != 0; }));
        }
    }
    SDL_UnlockSurface(rgb);
    SDL_FreeSurface(rgb);
    return out;
}

}  // namespace

void requireTextFace(const std::string& face) {
    resolveFace(face);
}

GlyphBox rasterizeText(const std::string& face, int height, std::uint32_t color, const char* text) {
    return renderWith(fontFor(face, height), height, color, text);
}
