// Start-up: the corrections of both answers, and the dialogue's texts and order.
#include "app/startup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "testing/world_fixture.h"

namespace {

TEST(StartupAnswers, GravityCorrections) {
    struct Case {
        const char* answer;
        double expected;
    };
    const Case cases[] = {
        {"abc", 100},
        {"0", 100},
        {"-5", 100},
        {"9.99", 100},
        {"10", 10},
        {"100000000", 1e8},
        {"1e9", 500},
        {"3e1", 30},
        {"50abc", 50},
        {"", 100},
        {"inf", 500},
        {"-inf", 100},
        {"INFINITY", 500},
        {"nan", 100},
        {"-nan", 100},
        {"1e999", 500},
        {"100000000.5", 500},
        {"+25", 25},
        // Only a decimal number is read: a hexadecimal answer stops at its leading 0.
        {"0x20", 100},
        {"0X1P30", 100},
        {"-0x20", 100},
        {"0x1.8p4", 100},
        {"20x10", 20},
        {" 0x20", 100},
        // The longest decimal prefix: fraction and exponent belong to it, a bare "e" does not.
        {"12.5e1x", 125},
        {"15.e1", 150},
        {".5e2", 50},
        {"12e", 12},
        {"12e+", 12},
        {"1e5x", 100000},
        {"  40", 40},
        {"+.e5", 100},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(correctGravity(c.answer), c.expected) << "answer \"" << c.answer << "\"";
    }
}

TEST(StartupAnswers, PlanetCountCorrections) {
    struct Case {
        const char* answer;
        int expected;
    };
    const Case cases[] = {
        {"0", 7},
        {"-3", 7},
        {"abc", 7},
        {"", 7},
        {"1", 1},
        {"50", 50},
        {"51", 50},
        {"1000", 50},
        {"12.9", 12},
        {"40", 40},
        {"99999999999", 50},
        {"-99999999999", 7},
        {"2147483648", 50},
        {"99999999999999999999999", 50},
        {"7x", 7},
        {"+3", 3},
        {"0x10", 7},
        {"0X1F", 7},
        {"-0x10", 7},
        {"12x5", 12},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(correctPlanetCount(c.answer), c.expected) << "answer \"" << c.answer << "\"";
    }
}

// Runs the dialogue on `input` and returns what it wrote to the terminal.
std::string converse(const std::string& input) {
    std::FILE* in = tmpfile();
    std::fwrite(input.data(), 1, input.size(), in);
    std::rewind(in);
    std::FILE* out = tmpfile();
    askStartupQuestions(in, out);
    std::string written;
    std::rewind(out);
    for (int c; (c = std::fgetc(out)) != EOF;) {
        written.push_back(static_cast<char>(c));
    }
    std::fclose(in);
    std::fclose(out);
    return written;
}

TEST_F(WorldTest, DialogueAsksBothQuestionsAndStoresCorrectedAnswers) {
    struct Case {
        std::string input;
        double g;
        int count;
    };
    const Case cases[] = {
        {"200 12\n", 200, 12},                       // both answers on one line
        {"\n\n  300\n\n40\n", 300, 40},              // lines with no word are skipped
        {"", 100, 7},                                // end of input: both replacements
        {"250\n", 250, 7},                           // input ends before the second answer
        {std::string(10000, '9') + " 5\n", 500, 5},  // a 10000-digit number is read whole
        {std::string(10000, 'x') + "\n3\n", 100, 3},
        {"inf nan\n", 500, 7},
        {"nan 99999999999\n", 100, 50},
    };
    for (const Case& c : cases) {
        G = 0;
        planetCount = 0;
        const std::string written = converse(c.input);
        EXPECT_EQ(written, "请输入引力常数 G : 请输入行星数量 (1-50): ");
        EXPECT_EQ(G, c.g) << c.input.substr(0, 30);
        EXPECT_EQ(planetCount, c.count) << c.input.substr(0, 30);
    }
}

}  // namespace
