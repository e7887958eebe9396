// The world's invariants as the program keeps them. Validating builds (QUILLMERE_VALIDATE: debug,
// sanitizer and fuzzer builds) check them after every turn; the soak run checks them itself.
#pragma once

// Null when every invariant holds, otherwise the broken one.
const char* brokenInvariant();

// After a turn in which physics ran: null when no living body holds a position or velocity that
// is not a number (such a body counts as lost), otherwise what is broken.
const char* brokenAfterPhysics();

// Both checks, the second only when no mode halted physics. On the first invariant broken it
// names it and the turn on stderr and calls abort(): a broken invariant is a fault of the
// program, which fuzzers and debuggers catch as a crash where it happened.
void checkInvariants(long turn);
