// The fatal-error path: one message on stderr, then exit status 1.
#include "platform/fatal.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

void fatalError(const char* format, ...) {
    std::fputs("quillmere: ", stderr);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
    std::exit(1);
}
