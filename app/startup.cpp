#include "app/startup.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include "platform/console.h"
#include "platform/graphics.h"
#include "world/catalogue.h"
#include "world/world.h"

double correctGravity(const std::string& answer) {
    // strtod reads the longest leading number, as atof does, but its result is defined for any
    // input; words spelling infinity or not-a-number come back as such and are handled below.
    double value = std::strtod(answer.c_str(), nullptr);
    if (std::isnan(value)) {
        // Not a number can pass neither bound test; treat it like any other non-number.
        return 100;
    }
    if (value < 10) {
        value = 100;
    } else if (value > 100000000) {
        value = 500;
    }
    return value;
}

int correctPlanetCount(const std::string& answer) {
    // A count beyond 32 bits saturates rather than wrapping into some unrelated value.
    long long value = std::strtoll(answer.c_str(), nullptr, 10);
    if (value > INT_MAX) {
        value = INT_MAX;
    } else if (value < INT_MIN) {
        value = INT_MIN;
    }
    int count = static_cast<int>(value);
    if (count < 1) {
        count = 7;
    } else if (count > MAX_BODIES) {
        count = MAX_BODIES;
    }
    return count;
}

void askStartupQuestions(std::FILE* in, std::FILE* out) {
    setConsoleTitle("Quillmere");

    std::fputs("请输入引力常数 G : ", out);
    std::fflush(out);
    G = correctGravity(readWord(in));

    std::fputs("请输入行星数量 (1-50): ", out);
    std::fflush(out);
    planetCount = correctPlanetCount(readWord(in));
}

void openWindowAndBuildWorld() {
    initgraph(WIDTH, HEIGHT, 0);
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    initSun();
    initBlackHoles();
    initPlanets();
    BeginBatchDraw();
}
