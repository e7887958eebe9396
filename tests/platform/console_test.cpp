// Reading the start-up answers, and the title escape kept out of redirected output.

#include "platform/console.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<std::string> readAll(const std::string& input, int words) {
    std::FILE* in = fmemopen(const_cast<char*>(input.data()), input.size(), "r");
    EXPECT_NE(in, nullptr);
    std::vector<std::string> out;
    for (int i = 0; i < words; ++i) out.push_back(readWord(in));
    std::fclose(in);
    return out;
}

TEST(ReadWord, SplitsOnBlanksAndLineBreaks) {
    struct Case {
        std::string input;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"200 12\n", {"200", "12", ""}},       // two answers on one line
        {"\n\n  \t\n50abc\n", {"50abc", ""}},  // blank lines answer nothing
        {"1e9\r\n-3\n", {"1e9", "-3", ""}},
        {"", {"", ""}},  // end of input before any word
        {"   ", {""}},
        {"last", {"last", ""}},  // a word ended by the end of input
        // As a Windows editor saves a file: a byte-order mark and CR LF line ends.
        {"\xEF\xBB\xBF"
         "200\r\n12\r\n",
         {"200", "12", ""}},
        {"\xEF\xBB\xBF\r\n\r\n7\r\n", {"7", ""}},  // a mark on a line of its own
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readAll(c.input, static_cast<int>(c.words.size())), c.words)
            << '"' << c.input << '"';
    }
}

TEST(ReadWord, ReadsAWordOfAnyLengthWhole) {
    const std::string longWord(10000, '7');
    EXPECT_EQ(readAll(longWord + " 12\n", 3), (std::vector<std::string>{longWord, "12", ""}));
}

TEST(ConsoleTitle, NothingIsWrittenWhenOutputIsNotATerminal) {
    std::FILE* capture = std::tmpfile();
    ASSERT_NE(capture, nullptr);
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    dup2(fileno(capture), STDOUT_FILENO);
    setConsoleTitle("Quillmere");
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    std::fseek(capture, 0, SEEK_END);
    EXPECT_EQ(std::ftell(capture), 0L);
    std::fclose(capture);
}

}  // namespace
