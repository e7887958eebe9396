// One turn of the frame loop and its phases: global keys, menu-mode controls, physics,
// drawing, presenting, the 5 ms pause.
#pragma once

// The seventeen global keys in their fixed order, each with its action and pause.
void handleGlobalKeys();

// Picking, black-hole placement, Sun resizing and the clears; only while the menu is open.
void handleMenuControls();

// Empties the world, resets the view, time speed and modes, and rebuilds the initial system.
void restartSimulation();

// Advances one physics frame unless the manual, the pause or the menu halts it.
void advancePhysics();

// One whole turn. Builds with QUILLMERE_VALIDATE then check the world's invariants and abort on
// the first one broken.
void runTurn();
