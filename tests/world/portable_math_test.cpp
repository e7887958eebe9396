// Sine, cosine and arc tangent give the correctly rounded double, so every system and compiler
// computes the same bodies from the same angles. The expected values are the true ones rounded
// to the nearest double (computed to 300 bits elsewhere); the first rows are inputs where
// glibc's own functions are one unit in the last place off, and mingw-w64's differ again.
#include "world/portable_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(PortableMath, SineAndCosineAreCorrectlyRoundedInEveryQuadrant) {
    struct Case {
        double x;
        double sin;
        double cos;
    };
    const Case cases[] = {
        {-27.3949308433, -0.7703583872113703, -0.6376111316885054},
        {-27.3876424433, -0.7749850501136442, -0.6319795662047566},
        {2.5, 0.5984721441039565, -0.8011436155469337},
        {4.0, -0.7568024953079282, -0.6536436208636119},
        {-3.0, -0.1411200080598672, -0.9899924966004454},
        {1e-09, 1e-09, 1.0},
        {0.7853981633974483, 0.7071067811865475, 0.7071067811865476},
        {100.0, -0.5063656411097588, 0.8623188722876839},
        {1000.5, 0.9952739571052135, 0.09710690144438526},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(portableSin(c.x), c.sin) << "sin " << c.x;
        EXPECT_EQ(portableCos(c.x), c.cos) << "cos " << c.x;
    }
    EXPECT_TRUE(std::signbit(portableSin(-0.0)));
    EXPECT_EQ(portableCos(0.0), 1.0);
    EXPECT_TRUE(std::isnan(portableSin(std::numeric_limits<double>::infinity())));
}

TEST(PortableMath, ArcTangentIsCorrectlyRoundedInEveryQuadrant) {
    struct Case {
        double y;
        double x;
        double atan2;
    };
    const Case cases[] = {
        {-6.6960847, 2.8390274900000003, -1.16978722420241},
        {1.0, 2.0, 0.4636476090008061},
        {2.0, 1.0, 1.1071487177940904},
        {1.0, -2.0, 2.677945044588987},
        {-2.0, -1.0, -2.0344439357957027},
        {-0.3, -0.3000000000000001, -2.3561944901923453},
        {3e-20, 1.0, 3e-20},
        {1.0, 3e-20, 1.5707963267948966},
        {0.0, -1.0, 3.141592653589793},
        {-0.0, -1.0, -3.141592653589793},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(portableAtan2(c.y, c.x), c.atan2) << c.y << ", " << c.x;
    }
}

}  // namespace
