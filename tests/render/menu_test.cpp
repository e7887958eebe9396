// The control menu: its texts and rows, the [+]/[-] buttons and the layout with the real font.
#include "render/menu.h"

#include <gtest/gtest.h>

#include "render_fixture.h"

// Drives drawMenu() headlessly and checks both what it draws and what a held mouse button does to
// the selected body. Each test scripts the input, calls drawMenu() once per simulated frame, then
// reads the recorded operations, the recorded sleeps and the world's own variables. Tests with a
// table of cases call SetUp() and TearDown() themselves around each case, because the framework
// runs them only once per test and operations would otherwise pile up from case to case.
class MenuTest : public RenderTest {
   protected:
    // The base part goes first because it clears the recorders and the input. The fifth body then
    // gets velocity (3, 4), which the menu shows as speed 5.00, while the other four stay at rest
    // so that a change to the wrong body shows up.
    void SetUp() override {
        RenderTest::SetUp();
        for (int i = 0; i < 5; i++) planets.push_back(makeBody(100 + 40 * i, 200));
        selected().vx = 3;
        selected().vy = 4;
        selected().mass = 100;
        selected().radius = 2;
        selectedPlanet = 4;
    }
    // Refers to the fifth body whatever selectedPlanet holds, so a test can select something else
    // and still check that this body was left alone. Valid only once SetUp() has added the five
    // bodies.
    Planet& selected() { return planets[4]; }

    // The button stays down until the input is changed again, so every later drawMenu() call in
    // the test sees it held.
    void press(POINT at) {
        input.keysDown = {VK_LBUTTON};
        input.cursor = at;
    }
};

TEST_F(MenuTest, ButtonBoundsAreInclusiveAndEachPressActsOnceThenSleeps) {
    enum Effect { None, SpeedUp, SpeedDown, MassUp, MassDown };
    struct Case {
        int x, y;
        bool down;
        Effect effect;
    };
    // Opposite corners of each button come first: speed [+] covers x 575 to 595 and y 367 to 391,
    // and [-] starts at x 615. The misses lie one pixel outside: 596 and 614 in the gap between
    // the columns, 392 in the gap between the rows, and 574, 636, 366 and 418 around the whole
    // group.
    const Case cases[] = {
        {575, 367, true, SpeedUp},   {595, 391, true, SpeedUp},  {615, 367, true, SpeedDown},
        {635, 391, true, SpeedDown}, {575, 393, true, MassUp},   {595, 417, true, MassUp},
        {615, 393, true, MassDown},  {635, 417, true, MassDown}, {596, 380, true, None},
        {614, 380, true, None},      {580, 392, true, None},     {574, 380, true, None},
        {636, 400, true, None},      {580, 366, true, None},     {580, 418, true, None},
        {580, 370, false, None},  // over speed [+] with the button up
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "cursor " << c.x << "," << c.y << (c.down ? " down" : " up"));
        SetUp();
        if (c.down)
            press({c.x, c.y});
        else
            input.cursor = {c.x, c.y};
        drawMenu();

        // Speed buttons scale both velocity components alike, so the direction is kept. Mass
        // buttons also scale the radius, by a smaller step: mass 100 becomes 110 while radius 2
        // becomes 2.1.
        const double speedFactor = c.effect == SpeedUp ? 1.05 : c.effect == SpeedDown ? 0.95 : 1;
        const double massFactor = c.effect == MassUp ? 1.1 : c.effect == MassDown ? 0.9 : 1;
        const double radiusFactor = c.effect == MassUp ? 1.05 : c.effect == MassDown ? 0.95 : 1;
        EXPECT_DOUBLE_EQ(selected().vx, 3 * speedFactor);
        EXPECT_DOUBLE_EQ(selected().vy, 4 * speedFactor);
        EXPECT_DOUBLE_EQ(selected().mass, 100 * massFactor);
        EXPECT_DOUBLE_EQ(selected().radius, 2 * radiusFactor);
        // A press that hits a button leaves exactly one sleep of 200; a miss leaves none.
        EXPECT_EQ(sleeps, c.effect == None ? std::vector<int>{} : std::vector<int>{200});
        // The panel shows the values from before the press.
        EXPECT_EQ(textOps("速度: 5.00").size(), 1u);
        EXPECT_EQ(textOps("质量: 100.0").size(), 1u);
        for (int i = 0; i < 4; i++) EXPECT_EQ(planets[i].vx, 0) << "body " << i;
        TearDown();
    }
}

// 1.05 * 0.9 is 0.945, which is raised to 1; the second press gives 0.9 and is raised again. The
// radius has no such stop here and goes from 2 to 1.9 to 1.805.
TEST_F(MenuTest, MassFloorOfOneOnlyOnTheMinusButtonWhileTheRadiusKeepsShrinking) {
    selected().mass = 1.05;
    press(centreOf(MASS_DOWN_BUTTON));
    drawMenu();
    EXPECT_EQ(selected().mass, 1);
    EXPECT_DOUBLE_EQ(selected().radius, 2 * 0.95);
    drawMenu();
    EXPECT_EQ(selected().mass, 1);
    EXPECT_DOUBLE_EQ(selected().radius, 2 * 0.95 * 0.95);
    EXPECT_EQ(sleeps, (std::vector<int>{200, 200}));
}

TEST_F(MenuTest, HeldMassPlusRepeatsOncePerFrameAndTheNextFrameShowsTheChange) {
    press(centreOf(MASS_UP_BUTTON));
    for (int frame = 0; frame < 3; frame++) drawMenu();
    // Exact comparison works because the factors are multiplied one after the other in the same
    // order as the three frames apply them.
    EXPECT_EQ(selected().mass, 100 * 1.1 * 1.1 * 1.1);
    EXPECT_EQ(selected().radius, 2 * 1.05 * 1.05 * 1.05);
    EXPECT_EQ(sleeps, (std::vector<int>{200, 200, 200}));
    // The operations of all three frames are kept together, so each value appears once. The third
    // frame still shows 121.0, since its own press takes effect after the text is drawn.
    EXPECT_EQ(textOps("质量: 100.0").size(), 1u);
    EXPECT_EQ(textOps("质量: 110.0").size(), 1u);
    EXPECT_EQ(textOps("质量: 121.0").size(), 1u);
}

TEST_F(MenuTest, InvalidSelectionShowsThePromptAndDisablesTheButtons) {
    struct Case {
        int selected;
        bool destroyFourth;
        bool valid;
        const char* shown;
    };
    const char* const none = "未选中行星 (点击行星选择)";
    // Valid indices are 0 to 4, so 5 is the first one past the end; index 4 is also refused once
    // its body is destroyed. The label counts from one, so index 0 reads as 1.
    const Case cases[] = {
        {-1, false, false, none}, {-7, false, false, none},        {5, false, false, none},
        {4, true, false, none},   {0, false, true, "选中行星: 1"}, {4, false, true, "选中行星: 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "selected " << c.selected << (c.destroyFourth ? " destroyed" : ""));
        SetUp();
        selectedPlanet = c.selected;
        selected().destroyed = c.destroyFourth;
        // A nonzero speed is needed here, as scaling zero would hide whether the press reached
        // this body.
        planets[0].vx = 1;
        press(centreOf(SPEED_UP_BUTTON));
        drawMenu();
        const bool valid = c.valid;

        const std::vector<DrawOp> shown = textOps(c.shown);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(xy(shown[0]), (std::array<int, 2>{440, 339}));
        // One [+] belongs to the speed row and one to the mass row; both vanish with the
        // selection.
        EXPECT_EQ(textOps("[+]").size(), valid ? 2u : 0u);
        EXPECT_EQ(sleeps.size(), valid ? 1u : 0u);
        // An unusable index is left as it is, not reset by the menu.
        EXPECT_EQ(selectedPlanet, c.selected);
        EXPECT_EQ(selected().vx, c.selected == 4 && valid ? 3 * 1.05 : 3);
        EXPECT_EQ(planets[0].vx, c.selected == 0 ? 1.05 : 1);
        TearDown();
    }
}

TEST_F(MenuTest, PanelTitleAndKeyLines) {
    drawMenu();
    // Stops the test before the fixed indices below could run past the end: one panel, one title
    // and nine key lines.
    ASSERT_GE(ops.size(), 11u);
    EXPECT_EQ(ops[0].kind, DrawOpKind::FillRectangle);
    EXPECT_EQ(ops[0].args, (std::array<int, 4>{420, 30, 780, 570}));
    EXPECT_EQ(ops[0].fillColor, 0x1E1414u);
    EXPECT_EQ(ops[0].lineColor, 0xFFC8C8u);

    EXPECT_EQ(ops[1].text, "=== 控制菜单 ===");
    EXPECT_EQ(xy(ops[1]), (std::array<int, 2>{520, 45}));
    EXPECT_EQ(ops[1].textHeight, 18);
    EXPECT_EQ(ops[1].textFace, "宋体");
    EXPECT_EQ(ops[1].textColor, 0xFFC8C8u);

    for (int k = 0; k < 9; k++) {
        const DrawOp& op = ops[2 + k];
        EXPECT_EQ(op.kind, DrawOpKind::OutTextXY);
        EXPECT_EQ(xy(op), (std::array<int, 2>{440, 85 + 28 * k})) << op.text;
        EXPECT_EQ(op.textHeight, 14);
        EXPECT_EQ(op.textFace, "宋体");
        EXPECT_EQ(op.textColor, 0xFFC8C8u);
    }
    EXPECT_EQ(ops[2].text, "[F] 发射小行星");
    EXPECT_EQ(ops[5].text, "[S] 增大太阳  [X] 减小太阳");
    EXPECT_EQ(ops[10].text, "[E] 关闭菜单");
}

TEST_F(MenuTest, RowsMoveUpWithoutASelectionAndOnlyActiveBlackHolesCount) {
    struct Row {
        int x, y;
        const char* text;
    };
    struct Case {
        int selected;
        std::vector<Row> rows;
    };
    // Without a selection the speed and mass rows drop out and the rest moves up by 52, for
    // example the Sun's radius from 427 to 375.
    const Case cases[] = {
        {4,
         {{440, 339, "选中行星: 5"},
          {440, 365, "速度: 5.00"},
          {580, 365, "[+]"},
          {620, 365, "[-]"},
          {440, 391, "质量: 100.0"},
          {580, 391, "[+]"},
          {620, 391, "[-]"},
          {440, 427, "太阳半径: 7.5"},
          {440, 453, "黑洞: 2 / 100"},
          {440, 488, "点击画面放置黑洞"}}},
        {-1,
         {{440, 339, "未选中行星 (点击行星选择)"},
          {440, 375, "太阳半径: 7.5"},
          {440, 401, "黑洞: 2 / 100"},
          {440, 436, "点击画面放置黑洞"}}},
    };
    for (const Case& c : cases) {
        for (const bool placing : {true, false}) {
            SCOPED_TRACE(testing::Message() << "selected " << c.selected << " placing " << placing);
            SetUp();
            selectedPlanet = c.selected;
            placingBlackHole = placing;
            // The middle one is inactive, hence a count of 2 from three entries.
            blackHoles = {makeBlackHole(100, 100), makeBlackHole(200, 100, 500, false),
                          makeBlackHole(300, 100)};
            drawMenu();

            // The value rows follow the title and the nine key lines.
            const std::size_t rows = placing ? c.rows.size() : c.rows.size() - 1;
            ASSERT_EQ(ops.size(), 11 + rows);
            for (std::size_t k = 0; k < rows; k++) {
                const DrawOp& op = ops[11 + k];
                EXPECT_EQ(op.text, c.rows[k].text);
                EXPECT_EQ(xy(op), (std::array<int, 2>{c.rows[k].x, c.rows[k].y})) << op.text;
                // The placement hint is the last row of each table; when not placing, the loop
                // ends before reaching it.
                const bool hint = k == c.rows.size() - 1;
                EXPECT_EQ(op.textColor, hint ? 0x00C8FFu : 0x64FFFFu) << op.text;
                EXPECT_EQ(op.textHeight, 14);
                EXPECT_EQ(op.textFace, "宋体");
            }
            TearDown();
        }
    }
}

// Measured with the real font, with and without a selection and with the placement hint: every
// text lies inside the panel's border and clear of the others.
TEST_F(MenuTest, TextBoxesStayInsideThePanelAndClearOfEachOther) {
    for (const int selected : {4, -1}) {
        SCOPED_TRACE(testing::Message() << "selected " << selected);
        SetUp();
        selectedPlanet = selected;
        placingBlackHole = true;
        // Two digits before the point and a full set of black holes make these rows longer than in
        // the tests above.
        sun.radius = 30;
        blackHoles.assign(MAX_BLACK_HOLES, makeBlackHole(100, 100));
        drawMenu();
        recordDrawOps(nullptr);
        std::vector<TextBox> boxes;
        for (const DrawOp& op : opsOf(DrawOpKind::OutTextXY)) boxes.push_back(textBox(op));
        // Title and nine key lines make ten texts, plus ten rows with a selection or four without.
        EXPECT_EQ(boxes.size(), selected >= 0 ? 20u : 14u);
        expectInsideAndApart(boxes, {420, 30, 780, 570});
        TearDown();
    }
}
