// Fuzzes the answers to the two start-up questions: the corrections of a single word, and the
// whole dialogue reading both words from arbitrary terminal input (any length, any bytes).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/startup.h"
#include "world/world.h"

namespace {

bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The next blank-separated word from `pos` on, as a user would read the input; empty at the end.
// Byte-order marks (EF BB BF) at the start of a word are not part of it, and a word made of
// nothing else is skipped: a file saved by a Windows editor begins with one.
std::string nextWord(const std::string& text, std::size_t& pos) {
    const std::string mark = "\xEF\xBB\xBF";
    for (;;) {
        while (pos < text.size() && blank(text[pos])) pos++;
        if (pos == text.size())
            return {};
        std::size_t start = pos;
        while (pos < text.size() && !blank(text[pos])) pos++;
        while (pos - start >= mark.size() && text.compare(start, mark.size(), mark) == 0)
            start += mark.size();
        if (start < pos)
            return text.substr(start, pos - start);
    }
}

void require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "answers fuzzer: %s\n", what);
        std::abort();
    }
}

void checkCorrected(double g, int count) {
    require(10 <= g && g <= 100000000, "G outside 10 ... 1e8");
    require(1 <= count && count <= 50, "planet count outside 1 ... 50");
}

std::FILE* sink = nullptr;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    // The whole input as one answer to each question.
    checkCorrected(correctGravity(text), correctPlanetCount(text));

    // The whole input as the terminal: both questions read their words from it, and each stored
    // value is the correction of the word a reader of the input would take as that answer.
    if (sink == nullptr)
        sink = std::fopen("/dev/null", "w");
    std::string copy = text;
    copy.push_back('\0');  // fmemopen wants a non-empty buffer
    std::FILE* in = fmemopen(copy.data(), size, "r");
    if (size == 0) {
        std::fclose(in);
        in = fmemopen(copy.data(), 1, "r");
        std::fgetc(in);  // an input that is already at its end
    }
    require(in != nullptr, "fmemopen failed");
    resetWorldGlobals();
    askStartupQuestions(in, sink);
    std::fclose(in);
    std::size_t pos = 0;
    const std::string first = nextWord(text, pos);
    const std::string second = nextWord(text, pos);
    checkCorrected(G, planetCount);
    require(G == correctGravity(first), "G is not the correction of the first word");
    require(planetCount == correctPlanetCount(second),
            "planet count is not the correction of the second word");
    return 0;
}
