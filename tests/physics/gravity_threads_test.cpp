// The integrator on several threads against itself on one: every bit of every body and black
// hole must be the same, since each body's sum runs in the same order on whichever thread. And
// the prediction of a sub-step's first evaluation must be taken where nothing spoils it, on one
// thread as on two, and only there.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

#include "physics/accelerations.h"
#include "physics/gravity.h"
#include "physics/rules.h"
#include "testing/bits.h"
#include "testing/random_world.h"
#include "testing/reference_physics.h"
#include "testing/ring_world.h"
#include "testing/threads.h"
#include "testing/world_fixture.h"

namespace {

class GravityThreadsTest : public WorldTest {
   protected:
    void SetUp() override {
        if (std::thread::hardware_concurrency() < 2)
            GTEST_SKIP() << "one core: the integrator never uses a second thread";
        WorldTest::SetUp();
    }
};

void runFrames(int frames) {
    for (int frame = 0; frame < frames; frame++) computeGravityAndUpdate();
}

// The ring world with forty-eight bodies on four rings (forty-eight fill every slot of the
// padded arrays, so a slot lost at the end shows), where in most sub-steps nothing meets
// anything and the next sub-step's inputs are the predicted ones; and three events in the middle
// of the run of `frames` frames at the current time scale that spoil a prediction: a black hole
// that drops out, a fast body that a black hole captures, two bodies that collide.
void buildMostlyCalmWorld(int frames) {
    buildRingWorld(4, 12);
    const SubStepPlan plan = planSubSteps();
    const double halfway = frames / 2 + 0.5;  // frames, to the middle of one
    blackHoles[7].mass = std::pow(1 / BLACK_HOLE_DECAY, halfway * plan.subSteps);
    // Straight at black hole 30, and two at each other; the discs touch halfway.
    const double speed = 3e5;
    const double travel = halfway * plan.currentTimeStep * speed;
    const BlackHole& target = blackHoles[30];
    planets[3] = makeBody(target.x - 3 - travel, target.y, speed, 0, 1.5, 100);
    planets[40] = makeBody(sun.x - 150, sun.y - 160, speed, 0, 1.5, 100);
    planets[41] = makeBody(sun.x - 147 + 2 * travel, sun.y - 160, -speed, 0, 1.5, 100);
}

// Frames with and without the prediction of the next sub-step: taken when it holds, thrown
// away when a black hole drops out, a body is captured or two collide.
TEST_F(GravityThreadsTest, PredictedSubStepsMatchOneThreadBitForBit) {
    for (const double scale : {0.01, 0.1, 1.0}) {
        SCOPED_TRACE(testing::Message() << "time scale " << scale);
        timeScale = scale;
        buildMostlyCalmWorld(12);
        const std::vector<Planet> startBodies = planets;
        const std::string difference = oneThreadAgainstTwo([] { runFrames(12); });
        EXPECT_FALSE(blackHoles[7].active);
        EXPECT_TRUE(planets[3].destroyed) << "captured";
        EXPECT_NE(std::bit_cast<std::uint64_t>(planets[40].vx),
                  std::bit_cast<std::uint64_t>(startBodies[40].vx))
            << "collided";
        ASSERT_EQ(difference, "");
    }
}

TEST_F(GravityThreadsTest, ThreadedFramesMatchOneThreadBitForBit) {
    const double timeScales[] = {0.01, 1, 50};
    std::mt19937_64 rng(424242);
    for (int world = 0; world < 60; world++) {
        G = (world % 2 == 0) ? 100 : 1e5;
        timeScale = timeScales[world % 3];
        // Mostly worlds large enough to be spread over the threads, and some too small for it.
        if (world % 5 == 0) {
            makeRandomWorld(rng, 8, 120);
        } else {
            do {
                makeRandomWorld(rng, 50, 120);
            } while (planets.size() < 40 || blackHoles.size() < 60);
        }
        ASSERT_EQ(oneThreadAgainstTwo([] { runFrames(2); }), "") << "world " << world;
    }
}

// The prediction's counts over `frames` frames of the current world on two threads.
PredictionCounts countPredictions(int frames) {
    const ScopedWorkerThreads two(2);
    resetPredictionCounts();
    runFrames(frames);
    return predictionCounts();
}

// Where nothing collides, nothing is captured and no black hole goes out, every prediction
// made is taken: if the inputs gathered and the inputs predicted stopped agreeing (an array not
// copied, a source predicted wrongly), the second core's work would be thrown away unseen.
TEST_F(GravityThreadsTest, CalmWorldTakesEveryPrediction) {
    for (const double scale : {0.01, 1.0}) {
        SCOPED_TRACE(testing::Message() << "time scale " << scale);
        timeScale = scale;
        buildRingWorld(5, 10);
        const PredictionCounts counts = countPredictions(3);
        EXPECT_GT(counts.made, 0);
        EXPECT_EQ(counts.taken, counts.made);
        EXPECT_EQ(counts.refused, 0);
        for (const Planet& p : planets) ASSERT_FALSE(p.destroyed);
    }
}

// A capture or a collision changes the inputs of the next sub-step after the prediction was
// made: that prediction is refused, and the ones before it are still taken. (A prediction
// pausing after an earlier world's failure may miss the spoiled sub-step, so a world is played
// a few times until one was made there.)
TEST_F(GravityThreadsTest, CaptureOrCollisionRefusesThePredictionItSpoils) {
    struct Case {
        const char* event;
        int body;  // the body that is captured or collides
    };
    const Case cases[] = {{"capture", 3}, {"collision", 40}};
    timeScale = 0.1;  // two hundred sub-steps a frame, short ones for the fast bodies
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        PredictionCounts counts;
        for (int attempt = 0; attempt < 5 && counts.refused == 0; attempt++) {
            buildMostlyCalmWorld(2);
            blackHoles[7].mass = 500;  // no black hole goes out
            // The other event's bodies at rest, far from everything.
            if (c.body == 3) {
                planets[40] = makeBody(sun.x - 150, sun.y - 160);
                planets[41] = makeBody(sun.x - 150, sun.y - 180);
            } else {
                planets[3] = makeBody(sun.x - 50, sun.y - 170);
            }
            counts = countPredictions(2);
            const Planet& p = planets[static_cast<std::size_t>(c.body)];
            // Captured, or bounced back against its course.
            ASSERT_TRUE(c.body == 3 ? p.destroyed : p.vx < 0) << "the event happened";
        }
        EXPECT_GE(counts.refused, 1);
        EXPECT_GE(counts.taken, 1);
        EXPECT_EQ(counts.made, counts.taken + counts.refused);
    }
}

// The prediction on any number of threads: one is the page's case, and a desktop's whose other
// core is busy.
using PredictionTest = WorldTest;

// Frames of `world` on `threads` threads, after frames enough for a pause left by an earlier
// world's failed prediction to run out; the prediction's counts over `frames` frames.
PredictionCounts predictionsOver(int threads, int frames) {
    const ScopedWorkerThreads limit(threads);
    const std::vector<Planet> bodies = planets;
    const std::vector<BlackHole> holes = blackHoles;
    runFrames(3);
    planets = bodies;
    blackHoles = holes;
    resetPredictionCounts();
    runFrames(frames);
    return predictionCounts();
}

// Where nothing spoils it, every sub-step but a frame's last predicts the next one, and every
// prediction is taken, whether or not a helper thread is there to share the work (on two
// threads a helper that is late leaves this thread to predict alone).
TEST_F(PredictionTest, CalmWorldPredictsAndTakesEverySubStepButTheLast) {
    for (const int threads : {1, 2}) {
        for (const double scale : {0.01, 1.0}) {
            SCOPED_TRACE(testing::Message() << threads << " threads, time scale " << scale);
            timeScale = scale;
            buildRingWorld(5, 10);
            const PredictionCounts counts = predictionsOver(threads, 3);
            EXPECT_EQ(counts.made, 3 * (planSubSteps().subSteps - 1));
            EXPECT_EQ(counts.taken, counts.made);
            EXPECT_EQ(counts.refused, 0);
        }
    }
}

// One sub-step by hand: the second evaluation predicts, the world then changes as the case
// says (after the decay the prediction expects), and the next first evaluation must take the
// prediction only when nothing it reads changed, down to the last bit, and must give what a
// fresh evaluation of the world gives either way.
TEST_F(PredictionTest, TakenOnlyWhenTheInputsAreThePredictedOnesBitForBit) {
    struct Case {
        const char* change;
        void (*apply)();
        bool taken;
    };
    const Case cases[] = {
        {"nothing", [] {}, true},
        {"one black hole's mass doubled", [] { blackHoles[40].mass *= 2; }, false},
        {"one black hole's mass by one ulp",
         [] { blackHoles[40].mass = std::nextafter(blackHoles[40].mass, 1e300); }, false},
        {"one black hole gone", [] { blackHoles[40].active = false; }, false},
        {"one body moved by one ulp", [] { planets[17].x = std::nextafter(planets[17].x, 0.0); },
         false},
        {"one body lost", [] { planets[17].destroyed = true; }, false},
    };
    for (const int threads : {1, 2}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << threads << " threads, " << c.change);
            timeScale = 0.01;
            buildRingWorld(5, 10);
            predictionsOver(threads, 0);
            const ScopedWorkerThreads limit(threads);
            resetPredictionCounts();
            beginEvaluationFrame();
            evaluateAtStart();
            evaluateAfterDrift(false);
            for (BlackHole& bh : blackHoles) bh.mass = massAfterDecay(bh.mass);
            c.apply();
            const Accelerations atStart = evaluateAtStart();
            const std::size_t n = planets.size();
            const std::vector<double> gotAx(atStart.ax, atStart.ax + n);
            const std::vector<double> gotAy(atStart.ay, atStart.ay + n);

            const PredictionCounts counts = predictionCounts();
            EXPECT_EQ(counts.made, 1);
            EXPECT_EQ(counts.taken, c.taken ? 1 : 0);
            EXPECT_EQ(counts.refused, c.taken ? 0 : 1);
            std::vector<double> ax, ay;
            computeAccelerations(ax, ay);
            for (std::size_t i = 0; i < n; i++) {
                ASSERT_EQ(bits(gotAx[i]), bits(ax[i])) << "body " << i;
                ASSERT_EQ(bits(gotAy[i]), bits(ay[i])) << "body " << i;
            }
        }
    }
}

// One thread, predicting, against the scalar transcription, through a black hole that drops
// out, a capture and a collision: the predictions those spoil are refused, the others taken.
TEST_F(PredictionTest, OneThreadMatchesTheScalarTranscriptionThroughEvents) {
    timeScale = 0.1;
    buildMostlyCalmWorld(2);
    const std::vector<Planet> startBodies = planets;
    const std::vector<BlackHole> startHoles = blackHoles;
    reference::computeGravityAndUpdate();
    reference::computeGravityAndUpdate();
    const std::vector<Planet> refBodies = planets;
    const std::vector<BlackHole> refHoles = blackHoles;

    planets = startBodies;
    blackHoles = startHoles;
    const PredictionCounts counts = predictionsOver(1, 2);
    ASSERT_EQ(firstDifference(refBodies, refHoles), "");
    EXPECT_FALSE(blackHoles[7].active);
    EXPECT_TRUE(planets[3].destroyed) << "captured";
    EXPECT_NE(bits(planets[40].vx), bits(startBodies[40].vx)) << "collided";
    EXPECT_GE(counts.refused, 1);
    EXPECT_GT(counts.taken, counts.refused);
}

}  // namespace
