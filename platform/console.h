// The terminal side of start-up: the title, the questions and the answers.
#pragma once

#include <cstdio>
#include <string>

// Sets the terminal's title with its escape sequence when standard output is a terminal.
void setConsoleTitle(const char* title);

// Reads the next blank-separated word of any length from `in`. Blank lines are skipped;
// at end of input before any word the result is empty.
std::string readWord(std::FILE* in);
