// Fonts in the page: one font file, a subset of AR PL UMing shipped beside the page, stands in
// for every face. The page fetches it and writes it to QUILLMERE_WEB_FONT_PATH in the program's
// file system before the program starts (platform/web/index.html), so the texts are drawn from
// the same glyphs as on Linux, where AR PL UMing stands in for "宋体".
#include "platform/freetype/fonts.h"

#ifndef QUILLMERE_WEB_FONT_PATH
#error "the web build names the bundled font's path (cmake/web.cmake)"
#endif

const FontFile& fontFileFor(const std::string& /*face*/) {
    static const FontFile bundled{QUILLMERE_WEB_FONT_PATH, 0};
    return bundled;
}
