// Text on the off-screen surface: the box each string gets, its opaque background and clipping.

#include "platform/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/testing.h"

namespace {

constexpr COLORREF WHITE = 0xFFFFFF;
constexpr COLORREF TEXT = 0x32C8FF;  // (255, 200, 50)

class TextTest : public ::testing::Test {
   protected:
    void SetUp() override {
        setOffscreen(true);
        resetDrawState();
    }
    // A white field to show where the opaque box goes.
    static void whiteField() {
        setlinecolor(WHITE);
        setfillcolor(WHITE);
        fillrectangle(0, 0, WIDTH - 1, HEIGHT - 1);
    }
};

TEST_F(TextTest, BoxIsOneCellHighOpaqueAndHoldsTheGlyphs) {
    const char* text = "G = 100  时间流速: 50.00x";
    for (int height : {9, 14, 18, 22}) {
        SCOPED_TRACE(height);
        whiteField();
        settextcolor(TEXT);
        settextstyle(height, 0, "宋体");
        const int w = textwidth(text);
        ASSERT_EQ(textheight(text), height);
        ASSERT_GT(w, 10 * height / 2);  // 21 characters, 4 of them Chinese
        const int x0 = 30, y0 = 40;
        outtextxy(x0, y0, text);

        // Inside the box only black and blends of black with the text colour.
        int lit = 0;
        double strongest = 0;
        for (int y = y0; y < y0 + height; ++y) {
            for (int x = x0; x < x0 + w; ++x) {
                const COLORREF p = getpixel(x, y);
                ASSERT_NE(p, WHITE) << "box not opaque at " << x << "," << y;
                if (p == 0)
                    continue;
                ++lit;
                const double alpha = (p & 0xFF) / 255.0;  // red is 255 in the text colour
                ASSERT_NEAR(((p >> 8) & 0xFF), alpha * 200, 2.0) << x << "," << y;
                ASSERT_NEAR(((p >> 16) & 0xFF), alpha * 50, 2.0) << x << "," << y;
                strongest = std::max(strongest, alpha);
            }
        }
        EXPECT_GT(strongest, 0.6);
        EXPECT_GT(lit, w * height / 20);
        // Nothing beyond the box.
        for (int x = x0 - 1; x <= x0 + w; ++x) {
            EXPECT_EQ(getpixel(x, y0 - 1), WHITE);
            EXPECT_EQ(getpixel(x, y0 + height), WHITE);
        }
        for (int y = y0; y < y0 + height; ++y) {
            EXPECT_EQ(getpixel(x0 - 1, y), WHITE);
            EXPECT_EQ(getpixel(x0 + w, y), WHITE);
        }
    }
}

TEST_F(TextTest, CellHeightIsTheEmSoAdvancesMatchTheLayout) {
    // Chinese glyphs as wide as the cell, Latin ones half as wide; whole texts are the sum of
    // their advances, so the manual's columns and the status lines keep their widths.
    struct Case {
        int height, latin, chinese;
        const char* text;
        int width;
    };
    const Case cases[] = {
        {14, 7, 14, "ESC暂停  Shift+右10000x Shift+左1x  E菜单 Q手册", 31 * 7 + 8 * 14},
        {18, 9, 18, "=== 控制菜单 ===", 8 * 9 + 4 * 18},
        {22, 11, 22, "=== 使用手册 ===", 8 * 11 + 4 * 22},
        {9, 5, 9, "小地图", 3 * 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        settextstyle(c.height, 0, "宋体");
        EXPECT_EQ(textwidth("W"), c.latin);
        EXPECT_EQ(textwidth("暂"), c.chinese);
        EXPECT_EQ(textwidth(c.text), c.width);
    }
    EXPECT_EQ(textwidth(""), 0);
}

// The em fills the cell: the tallest Chinese glyphs reach its first row and the parentheses
// its last, the face's descent; nothing is left outside.
TEST_F(TextTest, GlyphsReachTheFirstAndLastRowOfTheCellAndNoFurther) {
    whiteField();
    settextcolor(WHITE);
    settextstyle(14, 0, "宋体");
    const char* text = "(暂)";
    const int x0 = 30, y0 = 40, w = textwidth(text);
    outtextxy(x0, y0, text);
    auto rowLit = [&](int y) {
        for (int x = x0; x < x0 + w; ++x)
            if (getpixel(x, y) != 0)
                return true;
        return false;
    };
    EXPECT_TRUE(rowLit(y0));
    EXPECT_TRUE(rowLit(y0 + 13));
    EXPECT_EQ(renderText("宋体", 14, WHITE, text).inkOutsideCell, 0);
}

// Adjacent "=" are kept apart by at least one column of background, so "===" reads as three
// signs, not as one bar.
TEST_F(TextTest, EqualSignsOfThePauseBannerStandApart) {
    settextcolor(0x64C8FF);
    settextstyle(14, 0, "宋体");
    const int x0 = 10, y0 = 90;
    outtextxy(x0, y0, "=== 暂停 ===");
    // Runs of columns holding ink, over the first three and the last three characters.
    auto inkRuns = [&](int from, int to) {
        int runs = 0;
        bool previous = false;
        for (int x = from; x < to; ++x) {
            bool lit = false;
            for (int y = y0; y < y0 + 14; ++y) lit = lit || getpixel(x, y) != 0;
            runs += lit && !previous;
            previous = lit;
        }
        return runs;
    };
    const int width = textwidth("=== 暂停 ===");
    EXPECT_EQ(inkRuns(x0, x0 + 3 * 7), 3);
    EXPECT_EQ(inkRuns(x0 + width - 3 * 7, x0 + width), 3);
}

TEST_F(TextTest, SameTextDrawsTheSamePixelsAndColourChangesThem) {
    settextstyle(18, 0, "宋体");
    auto snapshot = [] {
        return std::vector<std::uint32_t>(surfacePixels(), surfacePixels() + WIDTH * HEIGHT);
    };
    settextcolor(TEXT);
    outtextxy(5, 5, "毁灭: 2");
    const auto first = snapshot();
    cleardevice();
    outtextxy(5, 5, "毁灭: 2");
    EXPECT_EQ(snapshot(), first);
    settextcolor(0xFF0000);
    outtextxy(5, 5, "毁灭: 2");
    EXPECT_NE(snapshot(), first);
}

TEST_F(TextTest, TextIsClippedAtEveryEdge) {
    settextstyle(22, 0, "宋体");
    settextcolor(TEXT);
    const char* text = "=== 暂停 ===";
    const int w = textwidth(text);
    outtextxy(-w / 2, -11, text);
    outtextxy(WIDTH - w / 2, HEIGHT - 11, text);
    outtextxy(-1e12, 1e300, text);
    int lit = 0;
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x) {
            if (getpixel(x, y) == 0)
                continue;
            ++lit;
            const bool topLeft = x < w / 2 + 1 && y < 11;
            const bool bottomRight = x >= WIDTH - w / 2 && y >= HEIGHT - 11;
            ASSERT_TRUE(topLeft || bottomRight) << x << "," << y;
        }
    EXPECT_GT(lit, 0);
}

// The statement runs in a fresh process whose fontconfig sees no font at all.
TEST(FontChoiceDeathTest, WithoutAChineseFontTheSurfaceDoesNotOpen) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Fontconfig takes a relative name as relative to its own folder.
    const std::string path = std::filesystem::absolute("quillmere-no-fonts.conf").string();
    std::FILE* config = std::fopen(path.c_str(), "w");
    ASSERT_NE(config, nullptr);
    std::fputs(
        "<?xml version=\"1.0\"?><!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">"
        "<fontconfig></fontconfig>",
        config);
    std::fclose(config);
    EXPECT_EXIT(
        {
            setenv("FONTCONFIG_FILE", path.c_str(), 1);
            setOffscreen(true);
            initgraph(WIDTH, HEIGHT);
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), "no font with Chinese glyphs is installed");
    std::remove(path.c_str());
}

}  // namespace
