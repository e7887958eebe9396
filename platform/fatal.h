// The one way the program gives up: a message on stderr and exit status 1, for what keeps it
// from starting (no video, no window, no usable font).
#pragma once

// Prints "quillmere: " and the printf-style message with a newline to stderr, then ends the
// process with status 1.
[[noreturn]] void fatalError(const char* format, ...) __attribute__((format(printf, 1, 2)));
