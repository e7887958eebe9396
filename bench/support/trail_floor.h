// The least work any rebuild of the trail layer must do, for measuring the rebuild against:
// every joined point of every trail read once and mapped to its pixel (or only read), in vector
// code, cut into the rebuild's own pieces and spread over as many threads. The sums it returns
// let a test check that every point was read and mapped as the scene maps it.
#pragma once

#include "bench/support/floor_kernels.h"

// Over every joined point of every trail of two or more points (the points the trail pass
// joins: 0, step, 2 step, ... below the trail's size), mapped with the current view: the sum of
// the pixels' x and the sum of their y, each pixel coordinate taken as a 32-bit unsigned value.
PointSums trailPixelSums();

// Over the same points, only read: the sums of the bits of their x and of their y.
PointSums trailPointSums();
