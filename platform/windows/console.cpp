// The Windows console: the title through the console API, the questions as UTF-16 on a real
// console (the bytes of UTF-8 would show as the console's code page reads them) and as UTF-8
// when output is redirected, and the answers read from the console as UTF-16, or from a pipe or
// a file as UTF-8.
#include "platform/console.h"

#include "platform/core/words.h"
#include "platform/windows/unicode.h"
#include "platform/windows/windows_api.h"

namespace {

// A handle that is a console, not a pipe or a file.
bool isConsole(DWORD which) {
    DWORD mode = 0;
    HANDLE h = GetStdHandle(which);
    return h != nullptr && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode) != 0;
}

// One line typed at the console, with its line break; empty at the end of input (Ctrl+Z at the
// start of a line, or a console that was closed).
std::string readConsoleLine() {
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    std::wstring line;
    wchar_t chunk[1024];
    while (line.empty() || line.back() != L'\n') {
        DWORD read = 0;
        if (ReadConsoleW(in, chunk, static_cast<DWORD>(std::size(chunk)), &read, nullptr) == 0 ||
            read == 0) {
            break;
        }
        line.append(chunk, read);
        if (line.front() == L'\x1A')  // Ctrl+Z: the console's end of input
            return {};
    }
    return toUtf8(line);
}

// What the console has given but no word has taken yet.
struct ConsoleInput {
    std::string text;
    std::size_t pos = 0;
};

ConsoleInput pending;

}  // namespace

void setConsoleTitle(const char* title) {
    SetConsoleTitleW(toUtf16(title).c_str());
}

void writeConsole(std::FILE* out, const char* text) {
    if (out == stdout && isConsole(STD_OUTPUT_HANDLE)) {
        std::fflush(stdout);
        const std::wstring wide = toUtf16(text);
        DWORD written = 0;
        WriteConsoleW(GetStdHandle(STD_OUTPUT_HANDLE), wide.data(), static_cast<DWORD>(wide.size()),
                      &written, nullptr);
        return;
    }
    std::fputs(text, out);
    std::fflush(out);
}

std::string readWord(std::FILE* in) {
    if (in != stdin || !isConsole(STD_INPUT_HANDLE))
        return readWordFromStream(in);
    for (;;) {
        std::string word = readWordFromText(pending.text, pending.pos);
        if (!word.empty())
            return word;
        pending.text = readConsoleLine();
        pending.pos = 0;
        if (pending.text.empty())
            return {};
    }
}
