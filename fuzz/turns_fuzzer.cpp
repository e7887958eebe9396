// Drives the whole program headless from random bytes read as a script of turns. The world's
// invariants are checked after start-up here and after every turn by runTurn itself, which the
// fuzz build compiles with QUILLMERE_VALIDATE.
//
// Input layout: byte 0 picks the answer to the G question, byte 1 the answer to the planet count
// question, byte 2 seeds the asteroid launcher; then 7 bytes per turn: three bytes of keys down
// (one bit per key of KEYS), the cursor's x and y as 16-bit little-endian values folded into
// -200 ... 999 and -200 ... 799. At most MAX_TURNS turns are played per input.
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "app/startup.h"
#include "app/turn.h"
#include "platform/input.h"
#include "platform/testing.h"
#include "testing/headless.h"
#include "testing/world_builders.h"
#include "world/invariants.h"
#include "world/world.h"

#ifndef QUILLMERE_VALIDATE
#error "runTurn checks the invariants only in builds with QUILLMERE_VALIDATE"
#endif

namespace {

// Every key the program polls, global and menu mode, and the left Shift as a decoy.
constexpr int KEYS[] = {VK_UP, VK_DOWN, VK_LEFT,   VK_RIGHT,  'W',        'S',       'A', 'D',
                        'M',   'F',     VK_RETURN, VK_RSHIFT, VK_SPACE,   VK_ESCAPE, 'Q', 'E',
                        'B',   'N',     'X',       'R',       VK_LBUTTON, VK_LSHIFT};
static_assert(std::size(KEYS) <= 24);

// Answers a user might type, the extremes and the nonsense included.
const char* const G_ANSWERS[] = {"100",    "10",   "100000000", "1e9",         "abc", "inf",
                                 "nan",    "9.99", "3e1",       "50abc",       "-5",  "1e8",
                                 "0x1p20", "500",  "1e-300",    "99999999.999"};
const char* const COUNT_ANSWERS[] = {"7",   "1",           "50", "51", "0",           "-3",
                                     "abc", "12.9",        "40", "30", "99999999999", "2",
                                     "49",  "-2147483649", "25", "3"};

constexpr int MAX_TURNS = 200;
constexpr std::size_t HEADER_BYTES = 3;
constexpr std::size_t TURN_BYTES = 7;

ScriptedInput input;
std::vector<int> sleeps;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    openHeadlessProgram(input, sleeps);  // pauses are recorded: a 300 ms one costs nothing
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < HEADER_BYTES)
        return 0;

    // A fresh start-up for every input, on a fresh surface, so that an input replays alike.
    resetDrawState();
    std::srand(data[2]);
    buildSystem(correctGravity(G_ANSWERS[data[0] % std::size(G_ANSWERS)]),
                correctPlanetCount(COUNT_ANSWERS[data[1] % std::size(COUNT_ANSWERS)]));
    checkInvariants(0);
    data += HEADER_BYTES;
    size -= HEADER_BYTES;

    for (int turn = 1; turn <= MAX_TURNS && size >= TURN_BYTES; turn++) {
        const std::uint32_t mask = data[0] | (data[1] << 8) | (data[2] << 16);
        input.keysDown.clear();
        for (std::size_t k = 0; k < std::size(KEYS); k++) {
            if (mask & (1u << k))
                input.keysDown.insert(KEYS[k]);
        }
        const int x = (data[3] | (data[4] << 8)) % 1200 - 200;
        const int y = (data[5] | (data[6] << 8)) % 1000 - 200;
        input.cursor = POINT{x, y};
        sleeps.clear();
        runTurn();
        data += TURN_BYTES;
        size -= TURN_BYTES;
    }
    return 0;
}
