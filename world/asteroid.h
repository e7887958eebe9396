// The asteroid launcher.
#pragma once

// Appends one grey asteroid aimed roughly at the Sun, unless `planets` already holds 50 entries
// (destroyed ones included); then it draws no random number and changes nothing.
void spawnAsteroid();
