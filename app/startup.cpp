// Start-up: the two questions, how their answers are read and corrected, and opening the
// window on the initial world.
#include "app/startup.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include "platform/console.h"
#include "platform/graphics.h"
#include "world/catalogue.h"
#include "world/world.h"

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Length of the longest leading decimal number of `text` (0 when there is none), leading blanks
// included: an optional sign, digits with an optional fraction, at least one digit in all,
// then an optional exponent that counts only when it has digits.
std::size_t decimalPrefixLength(const char* text) {
    const char* p = text;
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    if (*p == '+' || *p == '-')
        ++p;
    const char* const digits = p;
    while (isDigit(*p)) ++p;
    bool anyDigit = p != digits;
    if (*p == '.') {
        const char* const fraction = ++p;
        while (isDigit(*p)) ++p;
        anyDigit = anyDigit || p != fraction;
    }
    if (!anyDigit)
        return 0;
    if (*p == 'e' || *p == 'E') {
        const char* e = p + 1;
        if (*e == '+' || *e == '-')
            ++e;
        if (isDigit(*e)) {
            while (isDigit(*e)) ++e;
            p = e;
        }
    }
    return static_cast<std::size_t>(p - text);
}

}  // namespace

double correctGravity(const std::string& answer) {
    // Only a decimal number counts: strtod alone would also read hexadecimal ("0x20" as 32),
    // so it is handed just the decimal prefix, which it rounds exactly as atof does ("0x20"
    // reads as 0). Without such a prefix only a word spelling infinity or not-a-number is
    // taken from strtod; it comes back as such and is handled below.
    const char* const text = answer.c_str();
    const std::size_t length = decimalPrefixLength(text);
    double value = 0;
    if (length > 0) {
        value = std::strtod(std::string(text, length).c_str(), nullptr);
    } else if (const double word = std::strtod(text, nullptr); !std::isfinite(word)) {
        value = word;
    }
    if (std::isnan(value)) {
        // Not a number can pass neither bound test; treat it like any other non-number.
        return DEFAULT_G;
    }
    if (value < MIN_G) {
        value = DEFAULT_G;
    } else if (value > MAX_G) {
        value = ABOVE_MAX_G;
    }
    return value;
}

int correctPlanetCount(const std::string& answer) {
    // A count beyond 32 bits saturates rather than wrapping into some unrelated value. Base 10
    // reads only decimal digits, so "0x10" is 0.
    long long value = std::strtoll(answer.c_str(), nullptr, 10);
    if (value > INT_MAX) {
        value = INT_MAX;
    } else if (value < INT_MIN) {
        value = INT_MIN;
    }
    int count = static_cast<int>(value);
    if (count < 1) {
        count = DEFAULT_PLANET_COUNT;
    } else if (count > MAX_BODIES) {
        count = MAX_BODIES;
    }
    return count;
}

void askStartupQuestions(std::FILE* in, std::FILE* out) {
    setConsoleTitle("Quillmere");

    writeConsole(out, "请输入引力常数 G : ");
    G = correctGravity(readWord(in));

    writeConsole(out, "请输入行星数量 (1-50): ");
    planetCount = correctPlanetCount(readWord(in));
}

void openWindowAndBuildWorld() {
    initgraph(WIDTH, HEIGHT, 0);
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    buildInitialSystem();
    BeginBatchDraw();
}
