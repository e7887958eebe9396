// Fonts on Linux: the font file that stands in for a face name, found through fontconfig (the
// face itself, else AR PL UMing, else any font with Chinese glyphs).
#include "platform/freetype/fonts.h"

#include <fontconfig/fontconfig.h>

#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "platform/fatal.h"

namespace {

struct FontChoice {
    std::map<std::string, FontFile> faces;  // face name -> file

    // Only an orderly exit (tests, tools) gets here; the program itself ends with _Exit.
    ~FontChoice() { FcFini(); }
};

FontChoice fonts;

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

}  // namespace

const FontFile& fontFileFor(const std::string& face) {
    auto it = fonts.faces.find(face);
    if (it != fonts.faces.end())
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
    return fonts.faces.emplace(face, std::move(*f)).first->second;
}
