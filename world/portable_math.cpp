// Sine, cosine and arc tangent with the same bits on every system and compiler: each is
// computed in double-double arithmetic (about 106 bits, from additions, multiplications and
// divisions alone, which IEEE 754 rounds alike everywhere) and rounded once to a double. The
// result is the correctly rounded value except when the true value lies within about 2^-100 of
// a rounding boundary, so it agrees with a good C library (glibc) and not with the x87 ones.
#include "world/portable_math.h"

#include <cmath>

namespace {

// A value as the unevaluated sum hi + lo with |lo| <= half an ulp of hi.
struct DD {
    double hi;
    double lo;
};

DD quickTwoSum(double a, double b) {  // |a| >= |b|
    const double s = a + b;
    return {s, b - (s - a)};
}

DD twoSum(double a, double b) {
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// Veltkamp's split into two halves of 26 bits, so their products are exact.
DD split(double a) {
    const double c = 134217729.0 * a;  // 2^27 + 1
    const double hi = c - (c - a);
    return {hi, a - hi};
}

// a * b exactly, without a fused multiply-add.
DD twoProd(double a, double b) {
    const double p = a * b;
    const DD x = split(a);
    const DD y = split(b);
    return {p, ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

DD add(DD a, DD b) {
    DD s = twoSum(a.hi, b.hi);
    const DD t = twoSum(a.lo, b.lo);
    s.lo += t.hi;
    s = quickTwoSum(s.hi, s.lo);
    s.lo += t.lo;
    return quickTwoSum(s.hi, s.lo);
}

DD neg(DD a) {
    return {-a.hi, -a.lo};
}

DD sub(DD a, DD b) {
    return add(a, neg(b));
}

DD mul(DD a, DD b) {
    DD p = twoProd(a.hi, b.hi);
    p.lo += a.hi * b.lo + a.lo * b.hi;
    return quickTwoSum(p.hi, p.lo);
}

DD div(DD a, DD b) {
    const double q1 = a.hi / b.hi;
    DD r = sub(a, mul(DD{q1, 0}, b));
    const double q2 = r.hi / b.hi;
    r = sub(r, mul(DD{q2, 0}, b));
    const double q3 = r.hi / b.hi;
    return add(quickTwoSum(q1, q2), DD{q3, 0});
}

// pi / 2 in three parts and pi in two, each the double nearest to what the ones before leave.
constexpr double HALF_PI_1 = 1.5707963267948966;
constexpr double HALF_PI_2 = 6.123233995736766e-17;
constexpr double HALF_PI_3 = -1.4973849048591698e-33;
constexpr DD HALF_PI = {HALF_PI_1, HALF_PI_2};
constexpr DD PI = {3.141592653589793, 1.2246467991473532e-16};
constexpr double TWO_OVER_PI = 0.6366197723675814;

// Beyond this the reduction by multiples of pi / 2 would lose bits; no angle of the program
// comes near it, and the system's own functions take over.
constexpr double MAX_REDUCED = 1048576.0;

// 1 / (2n + 1)! and 1 / (2n)! with alternating signs, as double-doubles: Taylor's series for
// |x| <= pi / 4, where the last terms fall below 2^-106 of the sum.
constexpr DD SIN_TERMS[] = {{1.0, 0.0},
                            {-0.16666666666666666, -9.25185853854297e-18},
                            {0.008333333333333333, 1.1564823173178714e-19},
                            {-0.0001984126984126984, -1.7209558293420705e-22},
                            {2.7557319223985893e-06, -1.858393274046472e-22},
                            {-2.505210838544172e-08, 1.448814070935912e-24},
                            {1.6059043836821613e-10, 1.2585294588752098e-26},
                            {-7.647163731819816e-13, -7.03872877733453e-30},
                            {2.8114572543455206e-15, 1.6508842730861433e-31},
                            {-8.22063524662433e-18, -2.2141894119604265e-34},
                            {1.9572941063391263e-20, -1.3643503830087908e-36},
                            {-3.868170170630684e-23, 8.843177655482344e-40},
                            {6.446950284384474e-26, -1.9330404233703465e-42},
                            {-9.183689863795546e-29, -1.4303150396787322e-45},
                            {1.1309962886447716e-31, 1.0498015412959506e-47}};
constexpr DD COS_TERMS[] = {{1.0, 0.0},
                            {-0.5, 0.0},
                            {0.041666666666666664, 2.3129646346357427e-18},
                            {-0.001388888888888889, 5.300543954373577e-20},
                            {2.48015873015873e-05, 2.1511947866775882e-23},
                            {-2.755731922398589e-07, -2.3767714622250297e-23},
                            {2.08767569878681e-09, -1.20734505911326e-25},
                            {-1.1470745597729725e-11, -2.0655512752830745e-28},
                            {4.779477332387385e-14, 4.399205485834081e-31},
                            {-1.5619206968586225e-16, -1.1910679660273754e-32},
                            {4.110317623312165e-19, 1.4412973378659527e-36},
                            {-8.896791392450574e-22, 7.911402614872376e-38},
                            {1.6117375710961184e-24, -3.6846573564509766e-41},
                            {-2.4795962632247976e-27, 1.2953730964765229e-43},
                            {3.279889237069838e-30, 1.5117542744029879e-46},
                            {-3.7699876288159054e-33, -2.5870347832750324e-49}};

// Horner's scheme in x^2.
template <std::size_t N>
DD series(const DD (&terms)[N], DD x2) {
    DD s = terms[N - 1];
    for (std::size_t n = N - 1; n-- > 0;) s = add(mul(s, x2), terms[n]);
    return s;
}

DD sinReduced(DD x) {  // |x| <= pi / 4
    return mul(x, series(SIN_TERMS, mul(x, x)));
}

DD cosReduced(DD x) {  // |x| <= pi / 4
    return series(COS_TERMS, mul(x, x));
}

// x - k pi / 2 for the k nearest x / (pi / 2), and k modulo 4.
DD reduce(double x, int& quadrant) {
    const double k = std::floor(x * TWO_OVER_PI + 0.5);
    quadrant = static_cast<int>(k - 4 * std::floor(k / 4));
    DD r = sub(DD{x, 0}, twoProd(k, HALF_PI_1));
    r = sub(r, twoProd(k, HALF_PI_2));
    return sub(r, DD{k * HALF_PI_3, 0});
}

// A first guess of atan(t) for 0 <= t <= 1, good to about 1e-13: two halvings of the angle,
// then Taylor's series. Newton's steps in double-double make it exact.
double atanGuess(double t) {
    for (int i = 0; i < 2; i++) t = t / (1 + std::sqrt(1 + t * t));
    const double t2 = t * t;
    double s = 0;
    for (int n = 12; n >= 0; n--) s = s * t2 + (n % 2 == 0 ? 1.0 : -1.0) / (2 * n + 1);
    return 4 * t * s;
}

// atan(t) for 0 <= t <= 1: y solves x cos y - sin y = 0.
DD atanDD(DD t) {
    DD y{atanGuess(t.hi), 0};
    for (int step = 0; step < 2; step++) {
        const DD s = sinReduced(y);
        const DD c = cosReduced(y);
        y = add(y, div(sub(mul(t, c), s), add(c, mul(t, s))));
    }
    return y;
}

// a / b as a double-double, for positive finite a and b.
DD quotient(double a, double b) {
    return div(DD{a, 0}, DD{b, 0});
}

// The sine of x, where r = x - k pi / 2 and quadrant = k mod 4 (reduce): sin, cos, -sin, -cos
// of r in turn. The cosine is the sine a quadrant on.
double sinOfQuadrant(DD r, int quadrant) {
    switch (quadrant % 4) {
        case 0:
            return sinReduced(r).hi;
        case 1:
            return cosReduced(r).hi;
        case 2:
            return -sinReduced(r).hi;
        default:
            return -cosReduced(r).hi;
    }
}

}  // namespace

double portableSin(double x) {
    if (!std::isfinite(x) || std::fabs(x) > MAX_REDUCED)
        return std::sin(x);
    if (x == 0)
        return x;  // keeps the sign of zero
    int quadrant = 0;
    const DD r = reduce(x, quadrant);
    return sinOfQuadrant(r, quadrant);
}

double portableCos(double x) {
    if (!std::isfinite(x) || std::fabs(x) > MAX_REDUCED)
        return std::cos(x);
    int quadrant = 0;
    const DD r = reduce(x, quadrant);
    return sinOfQuadrant(r, quadrant + 1);
}

double portableAtan2(double y, double x) {
    // Not-a-number, zeros and infinities give C's exact answers (0, pi / 4, pi / 2, pi ...
    // rounded), which every library agrees on.
    if (!std::isfinite(x) || !std::isfinite(y) || x == 0 || y == 0)
        return std::atan2(y, x);
    const double ay = std::fabs(y);
    const double ax = std::fabs(x);
    DD a;
    if (ay <= ax) {
        const DD t = quotient(ay, ax);
        // atan(t) = t - t^3 / 3 ...: below 2^-60 the second term is beyond the double-double.
        a = t.hi < 1e-18 ? t : atanDD(t);
    } else {
        const DD t = quotient(ax, ay);
        a = sub(HALF_PI, t.hi < 1e-18 ? t : atanDD(t));
    }
    if (x < 0)
        a = sub(PI, a);
    return y < 0 ? -a.hi : a.hi;
}
