// Comparing doubles bit for bit, for checks that an integrator or a kernel changed nothing or
// matches its scalar transcription exactly.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

// The bit pattern of a double: +0.0 and -0.0 differ, and a not-a-number equals only itself.
inline std::uint64_t bits(double v) {
    return std::bit_cast<std::uint64_t>(v);
}

// The same bit pattern (so +0.0 and -0.0 differ), or both not a number. When both operands of
// an operation are not-a-numbers, IEEE 754 leaves open which of them the result carries, and
// the compiler may swap the operands of an addition or a multiplication, so the sign and payload
// of a not-a-number differ between equally correct code; the program only ever asks whether a
// value is a number.
inline bool sameValue(double a, double b) {
    return bits(a) == bits(b) || (std::isnan(a) && std::isnan(b));
}
