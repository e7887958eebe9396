// What the system part gives the FreeType text engine (freetype/glyphs.cpp): the font file that
// stands in for a face name. On Linux fontconfig finds it (linux/fonts.cpp).
#pragma once

#include <string>

// A face inside a font file: `index` counts the faces of a collection (.ttc) from 0.
struct FontFile {
    std::string path;
    int index = 0;
};

// The font file that stands in for `face`, the same for every call with that name; without one
// the process ends with a message and status 1. The reference stays valid until exit.
const FontFile& fontFileFor(const std::string& face);
