// Start-up in the terminal: the title, the two questions and the corrections of their answers.
#pragma once

#include <cstdio>
#include <string>

// The gravitational constant for an answer: its leading decimal number (0 when there is
// none); below 10 or not a number gives 100, above 1e8 (infinity included) gives 500.
double correctGravity(const std::string& answer);

// The planet count for an answer: its leading decimal integer (0 when there is none),
// saturated to 32 bits; below 1 gives 7, above 50 gives 50.
int correctPlanetCount(const std::string& answer);

// Sets the title, asks both questions on `out`, reads the answers from `in` and stores the
// corrected values in G and planetCount. End of input counts as an empty answer.
void askStartupQuestions(std::FILE* in, std::FILE* out);

// The rest of start-up: opens the window, seeds the generator from the clock, builds the
// world and switches to batch drawing.
void openWindowAndBuildWorld();
