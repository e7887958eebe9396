// The console side of start-up: the title, the questions and the answers.
#pragma once

#include <cstdio>
#include <string>

// Sets the console window's title: with the terminal's escape sequence when standard output is
// a terminal (Linux), through the console API (Windows).
void setConsoleTitle(const char* title);

// Writes UTF-8 `text` to `out` and flushes it, so it is visible before an answer is read. On a
// Windows console it goes through the console API as UTF-16; redirected output gets the UTF-8
// bytes.
void writeConsole(std::FILE* out, const char* text);

// Reads the next blank-separated word of any length from `in` (on Windows from the console
// itself when `in` is standard input on a console). Blank lines are skipped, CR LF line ends
// and a UTF-8 byte-order mark are blanks; at end of input before any word the result is empty.
std::string readWord(std::FILE* in);
