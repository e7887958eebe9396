// Trail recording and the orbit reset.
#pragma once

// Appends one point to the trail of every living body; trims a trail that passes MAX_TRAIL by
// its oldest TRAIL_TRIM points. Moves nothing: it records where the bodies moved to, under the
// name the frame loop has always called this step by.
void updatePositions();

// Empties every trail, revives every body, clears isAsteroid and puts every body on a
// clockwise circular orbit about the Sun where it stands; clears the selection.
void clearTrails();
