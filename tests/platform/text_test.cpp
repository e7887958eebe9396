// Text on the headless surface: the box each string gets, its opaque background and clipping.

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
        setHeadless(true);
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

TEST_F(TextTest, LatinIsHalfAsWideAsChineseAtEveryHeight) {
    // Texts laid out in columns (the manual) rely on this.
    for (int height : {9, 14, 18, 22}) {
        settextstyle(height, 0, "宋体");
        EXPECT_EQ(textwidth("Shift+左"), textwidth("手册手册")) << height;
        EXPECT_EQ(textwidth("Enter重开 "), textwidth("行星数量手")) << height;
    }
    EXPECT_EQ(textwidth(""), 0);
    const int small = textwidth("时间流速");
    settextstyle(14, 0, "宋体");
    EXPECT_LT(textwidth("时间流速"), small);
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
            setHeadless(true);
            initgraph(WIDTH, HEIGHT);
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), "no font with Chinese glyphs is installed");
    std::remove(path.c_str());
}

}  // namespace
