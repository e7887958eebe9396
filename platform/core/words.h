// Reading the start-up answers from a stream, shared by the systems' consoles (private to the
// platform layer).
#pragma once

#include <cstdio>
#include <string>

// Reads the next blank-separated word of any length from `in`, as readWord promises. A UTF-8
// byte-order mark (as Windows editors begin a file with) counts as a blank.
std::string readWordFromStream(std::FILE* in);

// The same for a word in `text` from `pos` on; `pos` moves past the word (the blank after it
// stays). End of text before any word gives an empty word.
std::string readWordFromText(const std::string& text, std::size_t& pos);
