// Quillmere: asks for G and the planet count in the terminal, then runs the sandbox in its
// window until the window is closed.
#include <cstdio>

#include "app/startup.h"
#include "app/turn.h"

int main() {
    askStartupQuestions(stdin, stdout);
    openWindowAndBuildWorld();
    for (;;) {
        runTurn();
    }
}
