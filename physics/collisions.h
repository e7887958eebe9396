// Pairwise contact between living bodies: push apart, bounce with restitution 0.3.
// O(n^2) pairs, n <= 50; a non-overlapping pair costs one squared-distance test.
#pragma once

void handleCollisions();
