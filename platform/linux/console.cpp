// The terminal: the title escape sequence (only on a terminal), the questions as UTF-8 and
// reading one answer of any length, end of input counting as an empty one.
#include "platform/console.h"

#include <unistd.h>

#include "platform/core/words.h"

void setConsoleTitle(const char* title) {
    if (isatty(STDOUT_FILENO) == 0)
        return;
    std::printf("\033]0;%s\007", title);
    std::fflush(stdout);
}

void writeConsole(std::FILE* out, const char* text) {
    std::fputs(text, out);
    std::fflush(out);
}

std::string readWord(std::FILE* in) {
    return readWordFromStream(in);
}
