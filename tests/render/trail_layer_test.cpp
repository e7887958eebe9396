#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <random>

#include "platform/workers.h"
#include "render/scene.h"
#include "render_fixture.h"

// The trail layer against the straightforward pass: every frame is drawn both ways from the same
// drawing state, and the pixels and the state left behind must be identical.
class TrailLayerTest : public RenderTest {
   protected:
    void SetUp() override {
        RenderTest::SetUp();
        recordDrawOps(nullptr);  // long trails; only pixels matter here
    }

    struct Frame {
        std::vector<std::uint32_t> pixels;
        DrawState state;
    };

    static void restoreState(const DrawState& s) {
        setlinecolor(s.lineColor);
        setfillcolor(s.fillColor);
        settextcolor(s.textColor);
        setlinestyle(PS_SOLID, s.lineThickness);
        settextstyle(s.textHeight, 0, s.textFace.c_str());
    }

    static Frame draw(bool layer, const DrawState& start) {
        restoreState(start);
        useTrailLayer(layer);
        drawScene();
        const std::uint32_t* px = surfacePixels();
        return {std::vector<std::uint32_t>(px, px + WIDTH * HEIGHT), drawState()};
    }

    // Draws the current world both ways and compares; returns false on the first difference.
    static ::testing::AssertionResult sameFrame() {
        const DrawState start = drawState();
        const Frame withLayer = draw(true, start);
        const Frame straight = draw(false, start);
        for (int k = 0; k < WIDTH * HEIGHT; k++) {
            if (withLayer.pixels[k] != straight.pixels[k]) {
                return ::testing::AssertionFailure()
                       << "pixel (" << k % WIDTH << ", " << k / WIDTH << ") is " << std::hex
                       << withLayer.pixels[k] << " with the layer, " << straight.pixels[k]
                       << " without";
            }
        }
        const DrawState& a = withLayer.state;
        const DrawState& b = straight.state;
        if (a.lineColor != b.lineColor || a.lineThickness != b.lineThickness ||
            a.fillColor != b.fillColor || a.textColor != b.textColor ||
            a.textHeight != b.textHeight) {
            return ::testing::AssertionFailure()
                   << "drawing state differs: line " << std::hex << a.lineColor << "/"
                   << b.lineColor << std::dec << " thickness " << a.lineThickness << "/"
                   << b.lineThickness;
        }
        return ::testing::AssertionSuccess();
    }
};

namespace {

// A world that changes the ways a running program changes it, at random but reproducibly.
class RandomWorld {
   public:
    explicit RandomWorld(unsigned seed) : rng(seed) {}

    void populate(int count) {
        planets.clear();
        for (int i = 0; i < count; i++) addBody();
    }

    void addBody() {
        Planet p =
            makeBody(uniform(100, 700), uniform(50, 550), 0, 0, uniform(1, 4), 100, randomColor());
        const int points = chance(0.3) ? 0 : static_cast<int>(uniform(1, 400));
        for (int k = 0; k < points; k++) step(p);
        planets.push_back(std::move(p));
    }

    // A long trail, by default just below the threshold of the step rule, so that it crosses it.
    void addLongBody(int points = 49990) {
        Planet p = makeBody(400, 300, 0, 0, 2, 100, randomColor());
        for (int k = 0; k < points; k++) step(p);
        planets.push_back(std::move(p));
    }

    // One more point on every trail.
    void grow() {
        for (Planet& p : planets) step(p);
    }

    void advanceFrame() {
        for (Planet& p : planets) {
            if (p.destroyed)
                continue;
            // Now and then several frames' worth of points arrive before the next drawing.
            const int points = chance(0.1) ? static_cast<int>(uniform(2, 12)) : 1;
            for (int k = 0; k < points; k++) step(p);
        }
        if (chance(0.05))
            pick().destroyed = true;
        if (chance(0.1))
            pick().color = randomColor();
        if (chance(0.04)) {  // one trail emptied
            Planet& p = pick();
            p.trailX.clear();
            p.trailY.clear();
        }
        if (chance(0.02)) {  // orbit reset: every trail emptied, every body back to life
            for (Planet& p : planets) {
                p.trailX.clear();
                p.trailY.clear();
                p.destroyed = false;
            }
        }
        if (chance(0.05)) {  // trimmed at the front, as at the cap
            Planet& p = pick();
            const std::size_t cut =
                std::min(p.trailX.size(), static_cast<std::size_t>(uniform(1, 50)));
            p.trailX.erase(p.trailX.begin(), p.trailX.begin() + cut);
            p.trailY.erase(p.trailY.begin(), p.trailY.begin() + cut);
        }
        if (chance(0.1)) {
            const double scales[] = {0.1, 0.37, 1, 1, 2.5, 100};
            mapScale = scales[static_cast<int>(uniform(0, 6))];
        }
        if (chance(0.1))
            viewOffsetX += uniform(-40, 40);
        if (chance(0.1))
            viewOffsetY += uniform(-40, 40);
        if (chance(0.05) && planets.size() < MAX_BODIES)
            addBody();
        if (chance(0.02))
            populate(static_cast<int>(uniform(1, 10)));  // restart
        if (chance(0.1)) {
            menuOpen = !menuOpen;
            selectedPlanet = static_cast<int>(uniform(-1, static_cast<double>(planets.size())));
        }
    }

   private:
    double uniform(double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(rng);
    }
    bool chance(double p) { return uniform(0, 1) < p; }
    COLORREF randomColor() { return static_cast<COLORREF>(rng() & 0xFFFFFF); }
    Planet& pick() {
        return planets[static_cast<std::size_t>(uniform(0, static_cast<double>(planets.size())))];
    }

    // A point a little way from the body's last position, or now and then far away, off the
    // surface too; rarely one beyond any pixel range, or not a number at all.
    void step(Planet& p) {
        if (chance(0.001)) {
            const double odd[] = {1e12, -1e12, std::numeric_limits<double>::quiet_NaN()};
            p.trailX.push_back(odd[rng() % 3]);
            p.trailY.push_back(odd[rng() % 3]);
            return;
        }
        double x = p.x;
        double y = p.y;
        if (chance(0.002)) {
            x = uniform(-600, 1400);
            y = uniform(-600, 1200);
        } else {
            x += uniform(-3, 3);
            y += uniform(-3, 3);
        }
        p.x = x;
        p.y = y;
        p.trailX.push_back(x);
        p.trailY.push_back(y);
    }

    std::mt19937 rng;
};

}  // namespace

TEST_F(TrailLayerTest, MatchesTheStraightforwardPassOverRandomFrames) {
    for (const unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        startEmptySystem();
        resetDrawState();
        RandomWorld world(seed);
        world.populate(8);
        world.addLongBody();
        for (int frame = 0; frame < 150; frame++) {
            world.advanceFrame();
            ASSERT_TRUE(sameFrame()) << "frame " << frame;
        }
    }
}

// Long trails are rebuilt in pieces spread over the threads, each thread drawing into a layer
// of its own; merged, the picture is the straightforward one whatever the number of threads.
// The walks cross each other all over the centre, so the highest index must win every pixel.
TEST_F(TrailLayerTest, RebuildOnSeveralThreadsMatches) {
    resetWorldGlobals();
    G = 100;
    initSun();
    resetDrawState();
    RandomWorld world(11);
    for (const int points : {70000, 40000, 130001, 3, 90000, 0, 60000}) world.addLongBody(points);
    struct View {
        double mapScale, offsetX, offsetY;
    };
    const View views[] = {{1, 0, 0}, {1, 1, 0}, {0.37, -20, 15}, {2.5, 3, -2}, {100, 0, 0}};
    for (const int threads : {1, 2}) {
        setWorkerThreads(threads);
        for (const View& v : views) {
            SCOPED_TRACE(testing::Message() << threads << " threads, scale " << v.mapScale);
            mapScale = v.mapScale;
            viewOffsetX = v.offsetX;
            viewOffsetY = v.offsetY;
            world.grow();
            ASSERT_TRUE(sameFrame());
        }
    }
    setWorkerThreads(0);
}

// A trail long enough to be cut into several pieces whose segments share no pixel but their
// ends: a serpentine over every row in steps of two pixels, so each segment alone paints the
// pixel between its ends. A segment lost or doubled at the edge of a piece shows. Only the even
// points are joined; the odd ones lie far off and would show too.
TEST_F(TrailLayerTest, RebuildDrawsEverySegmentOfEveryPiece) {
    Planet p = makeBody(400, 300, 0, 0, 2, 100, 0x40C080);
    for (int row = 0; row < HEIGHT; row++) {
        for (int k = 0; k < WIDTH / 2; k++) {
            const int x = row % 2 == 0 ? 2 * k : WIDTH - 2 - 2 * k;
            if (!p.trailX.empty()) {
                p.trailX.push_back(-5000);
                p.trailY.push_back(-5000);
            }
            p.trailX.push_back(x + 0.5);
            p.trailY.push_back(row + 0.5);
        }
    }
    planets = {p};
    for (const int threads : {1, 2}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        setWorkerThreads(threads);
        viewOffsetX = threads;  // a new view: the layer is rebuilt
        ASSERT_TRUE(sameFrame());
    }
    setWorkerThreads(0);
}

// Above the threshold only the even points are joined: the odd point adds nothing, the next even
// one joins it to the one two before, and the whole trail is joined anew when it crosses.
TEST_F(TrailLayerTest, FollowsTheStepRuleAcrossTheThreshold) {
    Planet p = makeBody(400, 300, 0, 0, 2, 100, 0x4080C0);
    for (int k = 0; k < 49998; k++) {
        // A zig-zag whose odd points stand apart from the even ones, so skipping them shows.
        p.trailX.push_back(100 + (k % 600));
        p.trailY.push_back(100 + (k / 600) * 4 + (k % 2) * 2);
    }
    planets = {p};
    for (int frame = 0; frame < 6; frame++) {
        ASSERT_TRUE(sameFrame()) << planets[0].trailX.size() << " points";
        const std::size_t k = planets[0].trailX.size();
        planets[0].trailX.push_back(100 + (k % 600));
        planets[0].trailY.push_back(100 + (k / 600) * 4 + (k % 2) * 2);
    }
}

// More bodies than the layer can tell apart fall back to the straightforward pass.
TEST_F(TrailLayerTest, ManyBodiesStillMatch) {
    for (int i = 0; i < 300; i++) {
        Planet p = makeBody(0, 0, 0, 0, 1, 1, static_cast<COLORREF>(i * 0x010203));
        p.trailX = {100.0 + i, 500.0 - i, 400.0};
        p.trailY = {50.0 + i, 550.0 - i, 300.0 + i % 7};
        planets.push_back(p);
    }
    ASSERT_TRUE(sameFrame());
    planets.resize(40);
    ASSERT_TRUE(sameFrame());
}

// Changes the layer cannot see coming, between two drawings: a trail replaced by a longer one
// from the same first point (a restart where the body stood), and a trail whose front was cut
// while it grew by as many points along a closed loop, so its point at the old end is unchanged.
TEST_F(TrailLayerTest, NoticesATrailChangedBetweenTwoDrawings) {
    const auto setTrail = [](Planet& p, const std::vector<std::array<double, 2>>& points) {
        p.trailX.clear();
        p.trailY.clear();
        for (const auto& pt : points) {
            p.trailX.push_back(pt[0]);
            p.trailY.push_back(pt[1]);
        }
    };
    std::vector<std::array<double, 2>> loop;  // a square of 4 points, walked again and again
    for (int k = 0; k < 16; k++)
        loop.push_back({k % 4 < 2 ? 200.0 : 240.0, k % 4 == 1 || k % 4 == 2 ? 200.0 : 240.0});

    struct Case {
        const char* name;
        std::vector<std::array<double, 2>> before, after;
    };
    std::vector<Case> cases;
    {
        Case c{"same first point, longer, elsewhere", {}, {}};
        for (int k = 0; k < 10; k++) c.before.push_back({100.0 + 10 * k, 100});
        for (int k = 0; k < 12; k++) c.after.push_back({100, 100.0 + 10 * k});
        cases.push_back(c);
    }
    {
        Case c{"front cut, same point at the old end", {}, {}};
        for (int k = 0; k < 4; k++)
            c.before.push_back({600.0 - 90 * k, 500});  // a tail into the loop
        c.before.insert(c.before.end(), loop.begin(), loop.begin() + 12);
        c.after.assign(loop.begin(), loop.end());
        ASSERT_EQ(c.before.size(), c.after.size());
        ASSERT_EQ(c.before[15], c.after[15]);
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        planets = {makeBody(700, 100, 0, 0, 2, 100, 0x30A050)};
        setTrail(planets[0], c.before);
        ASSERT_TRUE(sameFrame());
        setTrail(planets[0], c.after);
        ASSERT_TRUE(sameFrame());
    }
}

// The line colour and style the trail pass leaves are those of the straightforward pass, which
// the minimap and the black holes rely on when no body is drawn after the trails.
TEST_F(TrailLayerTest, LeavesTheDrawingStateOfTheStraightforwardPass) {
    struct Case {
        std::vector<int> points;  // per body
        COLORREF lineColor;
        int thickness;
    };
    const Case cases[] = {
        {{5, 1, 3, 0}, 0x000002, 1},  // the last body with two or more points sets the colour
        {{0, 1, 0}, 0x123456, 2},     // no trail to draw: the state stays as it was
    };
    for (const bool layer : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << (layer ? "layer" : "straightforward") << ", "
                                            << c.points.size() << " bodies");
            planets.clear();
            for (std::size_t i = 0; i < c.points.size(); i++) {
                Planet p = makeBody(300, 300, 0, 0, 2, 100, static_cast<COLORREF>(i));
                for (int k = 0; k < c.points[i]; k++) {
                    p.trailX.push_back(300.0 + 5 * k);
                    p.trailY.push_back(300.0 + 2 * k);
                }
                planets.push_back(p);
            }
            planets[2].destroyed = true;  // destroyed bodies keep their trails
            setlinecolor(0x123456);
            setlinestyle(PS_SOLID, 2);
            useTrailLayer(layer);
            drawTrails();
            EXPECT_EQ(drawState().lineColor, c.lineColor);
            EXPECT_EQ(drawState().lineThickness, c.thickness);
        }
    }
}
