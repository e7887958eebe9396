// The terminal: the title escape sequence (only on a terminal) and reading one answer of any
// length, end of input counting as an empty one.
#include "platform/console.h"

#include <unistd.h>

void setConsoleTitle(const char* title) {
    if (isatty(STDOUT_FILENO) == 0)
        return;
    std::printf("\033]0;%s\007", title);
    std::fflush(stdout);
}

std::string readWord(std::FILE* in) {
    auto blank = [](int c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    };
    int c = std::getc(in);
    while (c != EOF && blank(c)) c = std::getc(in);
    std::string word;
    while (c != EOF && !blank(c)) {
        word.push_back(static_cast<char>(c));
        c = std::getc(in);
    }
    // Like scanf("%s"), leave the blank after the word for the next read.
    if (c != EOF)
        std::ungetc(c, in);
    return word;
}
