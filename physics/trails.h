// Trail recording within the memory budget, and the orbit reset.
#pragma once

#include <cstddef>
#include <cstdint>

// Appends one point to the trail of every living body. Moves nothing: it records where the
// bodies moved to, under the name the frame loop has always called this step by.
//
// A trail keeps at most MAX_TRAIL points, or fewer where the budget holds it shorter: its storage
// grows by doubling, but no sequence past trailPointLimit() points. A trail at its limit drops its
// oldest points (trailDrop, physics/rules.h: TRAIL_TRIM at MAX_TRAIL) before the new one. Every
// trail is held to the same limit, so each shows the same stretch of time.
void updatePositions();

// The bytes every trail together may hold, their growth included: what the system spares
// (platform/memory.h) when a trail first grows, unless setTrailBudget chose it.
std::uint64_t trailBudget();
// For tests and tools: sets the budget; 0 asks the system again when a trail next grows.
void setTrailBudget(std::uint64_t bytes);
// The most points one trail sequence (trailX or trailY) may hold under the budget: the budget
// split into 2 * MAX_BODIES + 1 equal parts, one per sequence and one for the new storage of a
// sequence while it grows, so that even then everything fits.
std::size_t trailPointLimit();

// Empties every trail, revives every body, clears isAsteroid and puts every body on a
// clockwise circular orbit about the Sun where it stands; clears the selection.
void clearTrails();
