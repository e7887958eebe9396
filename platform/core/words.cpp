// Splitting the answers into words: blanks and line breaks (CR LF included) separate them.
#include "platform/core/words.h"

namespace {

bool blank(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The byte-order mark EF BB BF, which is no part of an answer.
constexpr unsigned char BOM[] = {0xEF, 0xBB, 0xBF};

}  // namespace

std::string readWordFromStream(std::FILE* in) {
    std::string word;
    int c = std::getc(in);
    for (;;) {
        while (c != EOF && blank(c)) c = std::getc(in);
        while (c != EOF && !blank(c)) {
            word.push_back(static_cast<char>(c));
            c = std::getc(in);
        }
        // Drop a leading byte-order mark; a word of nothing but marks is no word.
        std::size_t marks = 0;
        while (word.compare(marks, 3, reinterpret_cast<const char*>(BOM), 3) == 0) marks += 3;
        word.erase(0, marks);
        if (!word.empty() || c == EOF)
            break;
    }
    // Like scanf("%s"), leave the blank after the word for the next read.
    if (c != EOF)
        std::ungetc(c, in);
    return word;
}

std::string readWordFromText(const std::string& text, std::size_t& pos) {
    std::string word;
    while (pos < text.size()) {
        while (pos < text.size() && blank(static_cast<unsigned char>(text[pos]))) ++pos;
        const std::size_t start = pos;
        while (pos < text.size() && !blank(static_cast<unsigned char>(text[pos]))) ++pos;
        word.assign(text, start, pos - start);
        std::size_t marks = 0;
        while (word.compare(marks, 3, reinterpret_cast<const char*>(BOM), 3) == 0) marks += 3;
        word.erase(0, marks);
        if (!word.empty())
            break;
    }
    return word;
}
