// Sine, cosine and arc tangent that give the same bits on every system and compiler (the C
// libraries' do not: mingw-w64's differ from glibc's in the last bit), so that a simulation is
// reproducible everywhere. Correctly rounded, but for values within about 2^-100 of a rounding
// boundary; beyond a million radians the system's own sine and cosine are used.
#pragma once

double portableSin(double x);
double portableCos(double x);
double portableAtan2(double y, double x);
