// The FreeType text engine against SDL2_ttf, the renderer the Linux program used before it (over
// the same FreeType, with HarfBuzz laying out the line): every text the frames draw, at its
// height and in its colour, and every character of those texts at every height, equal in its
// cell pixel for pixel.

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/freetype/fonts.h"
#include "platform/text.h"
#include "render/scene.h"
#include "render_fixture.h"

namespace {

// A string in its cell: 0x00RRGGBB pixels, as platform/text.h hands them out.
struct Cell {
    std::vector<std::uint32_t> pixels;
    int width = 0;
    int height = 0;
    int inkOutsideCell = 0;
};

// SDL2_ttf's rendering of a string, cut to its cell as the program did it: the font opened at
// `height` points (pixels at 72 dpi) with light hinting, the string shaded over opaque black,
// the cell's bottom the face's descent below the baseline.
class SdlTtfOracle {
   public:
    SdlTtfOracle() { TTF_Init(); }
    ~SdlTtfOracle() {
        for (auto& [key, font] : fonts_) TTF_CloseFont(font);
        TTF_Quit();
    }

    Cell render(const std::string& face, int height, COLORREF color, const std::string& text) {
        TTF_Font* font = fontFor(face, height);
        const SDL_Color fg{static_cast<Uint8>(color & 0xFF), static_cast<Uint8>(color >> 8 & 0xFF),
                           static_cast<Uint8>(color >> 16 & 0xFF), 255};
        SDL_Surface* shaded = TTF_RenderUTF8_Shaded(font, text.c_str(), fg, {0, 0, 0, 255});
        if (shaded == nullptr)
            return {};
        SDL_Surface* rgb = SDL_ConvertSurfaceFormat(shaded, SDL_PIXELFORMAT_RGB888, 0);
        SDL_FreeSurface(shaded);
        Cell out;
        out.width = rgb->w;
        out.height = height;
        out.pixels.assign(static_cast<std::size_t>(out.width) * height, 0);
        const int cellTop = TTF_FontAscent(font) - (height - std::abs(TTF_FontDescent(font)));
        for (int y = 0; y < rgb->h; ++y) {
            const auto* src =
                reinterpret_cast<const std::uint32_t*>(static_cast<const Uint8*>(rgb->pixels) +
                                                       static_cast<std::ptrdiff_t>(y) * rgb->pitch);
            for (int x = 0; x < out.width; ++x) {
                const std::uint32_t p = src[x] & 0xFFFFFF;
                if (y - cellTop >= 0 && y - cellTop < height)
                    out.pixels[static_cast<std::size_t>(y - cellTop) * out.width + x] = p;
                else
                    out.inkOutsideCell += p != 0;
            }
        }
        SDL_FreeSurface(rgb);
        return out;
    }

   private:
    TTF_Font* fontFor(const std::string& face, int height) {
        auto it = fonts_.find({face, height});
        if (it != fonts_.end())
            return it->second;
        const FontFile& file = fontFileFor(face);
        TTF_Font* font = TTF_OpenFontIndex(file.path.c_str(), height, file.index);
        EXPECT_NE(font, nullptr) << file.path << ": " << TTF_GetError();
        TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
        return fonts_.emplace(std::make_pair(face, height), font).first->second;
    }

    std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
};

Cell engineCell(const std::string& face, int height, COLORREF color, const std::string& text) {
    const RenderedText box = renderText(face, height, color, text.c_str());
    Cell out{{}, box.width, box.height, box.inkOutsideCell};
    if (box.pixels != nullptr)
        out.pixels.assign(box.pixels, box.pixels + std::size_t(box.width) * box.height);
    return out;
}

// "" when the engine's cell equals the oracle's, else where they first differ.
std::string difference(const Cell& engine, const Cell& oracle) {
    char where[160];
    if (engine.width != oracle.width || engine.height != oracle.height) {
        std::snprintf(where, sizeof where, "cell %dx%d, SDL2_ttf's %dx%d", engine.width,
                      engine.height, oracle.width, oracle.height);
        return where;
    }
    if (engine.inkOutsideCell != oracle.inkOutsideCell) {
        std::snprintf(where, sizeof where, "ink outside the cell %d, SDL2_ttf's %d",
                      engine.inkOutsideCell, oracle.inkOutsideCell);
        return where;
    }
    const auto diff = std::mismatch(engine.pixels.begin(), engine.pixels.end(),
                                    oracle.pixels.begin(), oracle.pixels.end());
    if (diff.first == engine.pixels.end())
        return "";
    const long i = diff.first - engine.pixels.begin();
    std::snprintf(where, sizeof where, "pixel (%ld, %ld) 0x%06X, SDL2_ttf's 0x%06X",
                  i % engine.width, i / engine.width, *diff.first, *diff.second);
    return where;
}

// A text as a frame draws it.
struct Drawn {
    std::string face;
    int height;
    COLORREF color;
    std::string text;
    bool operator<(const Drawn& o) const {
        return std::tie(face, height, color, text) < std::tie(o.face, o.height, o.color, o.text);
    }
};

class TextPixelsTest : public RenderTest {
   protected:
    // Every text of the status lines, the banner, the minimap, the menu (with a selected body
    // and without, placing a black hole or not) and the manual, with numbers of every kind the
    // status lines and the menu print: none and many bodies, small, large and negative values.
    std::set<Drawn> everyText() {
        struct World {
            double gravity, timeScale, speed, mass, sunRadius;
            int bodies, destroyedEvery, blackHoles;
        };
        const World worlds[] = {
            {100, 1, 3.5, 123.4, 20, 7, 0, 0},
            {98765432, 1234.56, 0.004, 1, 7.25, MAX_BODIES, 7, 100},
            {-2.5e6, 0.01, 98765.4321, 1e12, 1e9, 1, 1, 3},
            {0, 10000, 1e300, 0.05, -1, 12, 3, 57},
        };
        std::set<Drawn> drawn;
        for (const World& w : worlds) {
            planets.clear();
            for (int i = 0; i < w.bodies; i++) {
                planets.push_back(makeBody(100 + 10 * i, 200, w.speed, 0, 1.5, w.mass));
                planets.back().destroyed = w.destroyedEvery > 1 && i % w.destroyedEvery == 1;
            }
            blackHoles.clear();
            for (int i = 0; i < w.blackHoles; i++) blackHoles.push_back(makeBlackHole(i, 100));
            G = w.gravity;
            timeScale = w.timeScale;
            sun.radius = w.sunRadius;
            paused = true;
            struct Frame {
                bool menu, manual, placing;
                int selected;
            };
            for (const Frame f : {Frame{false, false, false, -1}, Frame{true, false, true, 0},
                                  Frame{true, false, false, -1}, Frame{false, true, false, -1}}) {
                menuOpen = f.menu;
                manualOpen = f.manual;
                placingBlackHole = f.placing;
                selectedPlanet = f.selected;
                ops.clear();
                drawScene();
                for (const DrawOp& op : opsOf(DrawOpKind::OutTextXY))
                    drawn.insert({op.textFace, op.textHeight, op.textColor, op.text});
            }
        }
        return drawn;
    }

    SdlTtfOracle oracle;
};

TEST_F(TextPixelsTest, EveryTextOfTheFramesEqualsSdlTtfs) {
    const std::set<Drawn> drawn = everyText();
    std::set<int> heights;
    for (const Drawn& d : drawn) {
        heights.insert(d.height);
        EXPECT_EQ(difference(engineCell(d.face, d.height, d.color, d.text),
                             oracle.render(d.face, d.height, d.color, d.text)),
                  "")
            << '"' << d.text << "\" at height " << d.height << std::hex << ", colour 0x" << d.color;
    }
    // The status lines, menu and manual at 14, the menu's title at 18, the manual's at 22, the
    // minimap's caption at 9; the first status line with each world's numbers.
    EXPECT_EQ(heights, (std::set<int>{9, 14, 18, 22}));
    EXPECT_EQ(std::count_if(drawn.begin(), drawn.end(),
                            [](const Drawn& d) { return d.text.rfind("G = ", 0) == 0; }),
              4);
}

// Each character alone, where no neighbour hides a misplaced glyph, and all of them on one line,
// at every height and in every colour of the program, and in colours whose channels differ.
TEST_F(TextPixelsTest, EveryCharacterAtEveryHeightEqualsSdlTtfs) {
    std::set<int> heights;
    std::set<COLORREF> colors{0x010203, 0x7F80FF, 0xFFFFFF};
    std::set<std::string> characters{"i", "n", "f", "a", "e", "+"};  // printf's inf, nan, 1e+20
    std::string face;
    for (const Drawn& d : everyText()) {
        heights.insert(d.height);
        colors.insert(d.color);
        face = d.face;
        for (std::size_t i = 0; i < d.text.size();) {
            std::size_t n = 1;
            while (i + n < d.text.size() && (d.text[i + n] & 0xC0) == 0x80) ++n;
            characters.insert(d.text.substr(i, n));
            i += n;
        }
    }
    std::string all;
    for (const std::string& c : characters) all += c;
    EXPECT_GT(characters.size(), 100u);
    for (const int height : heights) {
        for (const COLORREF color : colors) {
            EXPECT_EQ(difference(engineCell(face, height, color, all),
                                 oracle.render(face, height, color, all)),
                      "")
                << "all characters at height " << height << std::hex << ", colour 0x" << color;
        }
        for (const std::string& c : characters) {
            EXPECT_EQ(difference(engineCell(face, height, 0xFFFFFF, c),
                                 oracle.render(face, height, 0xFFFFFF, c)),
                      "")
                << '"' << c << "\" at height " << height;
        }
    }
}

}  // namespace
