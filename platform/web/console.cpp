// The page as the program's console: the title is the page's, and standard output and input are
// the page's dialogue: the questions are written into it and the answers are the lines typed
// into its answer field, split into words as on a terminal, unless the page's link gives the
// answers. There is no end of input there: the page waits for the next line. Other streams
// (tests) are read and written as streams.
#include "platform/console.h"

#include <emscripten.h>

#include <cstdlib>

#include "platform/core/words.h"

namespace {

// The answer lines typed so far and how far they have been read: both answers may be typed on
// one line, as on a terminal.
struct DialogueState {
    std::string line;
    std::size_t pos = 0;
};

DialogueState d;

// The page's title; outside a page (the tests under node) there is none to set, as there is no
// terminal title on Linux when standard output is not a terminal.
EM_JS(void, setPageTitle, (const char* title), {
    if (typeof document != "undefined")
        document.title = UTF8ToString(title);
});

EM_JS(void, appendToDialogue, (const char* text),
      { document.getElementById("console").append(UTF8ToString(text)); });

// Waits for the next line entered in the answer field (Enter, or the field's button) and echoes
// it after the question, as a terminal shows what was typed; an input method's full-width
// digits, signs and points come as their ASCII forms. The line comes back in memory of malloc's,
// for the caller to free.
EM_ASYNC_JS(char*, nextAnswerLine, (), {
    const form = document.getElementById("answer-form");
    const field = document.getElementById("answer");
    form.hidden = false;
    field.focus();
    const line = await new Promise(function(resolve) {
        form.addEventListener("submit",
                              function(event) {
                                  event.preventDefault();
                                  resolve(window.quillmereShell
                                              ? window.quillmereShell.asciiNumber(field.value)
                                              : field.value);
                              },
                              {once : true});
    });
    field.value = "";
    document.getElementById("console").append(line + "\n");
    const size = lengthBytesUTF8(line) + 1;
    const copy = _malloc(size);
    stringToUTF8(line, copy, size);
    return copy;
});

// The answer that the page's link gives for the next question (index.html?G=200&planets=12,
// read by the page's script), echoed after the question as a typed one is; null once the link
// has none left, or never had any. In memory of malloc's, for the caller to free.
EM_JS(char*, nextLinkAnswer, (), {
    const shell = typeof window != "undefined" ? window.quillmereShell : undefined;
    if (!shell || !shell.linkAnswers || shell.linkAnswers.length == 0)
        return 0;
    const answer = shell.linkAnswers.shift();
    document.getElementById("console").append(answer + "\n");
    const size = lengthBytesUTF8(answer) + 1;
    const copy = _malloc(size);
    stringToUTF8(answer, copy, size);
    return copy;
});

}  // namespace

void setConsoleTitle(const char* title) {
    setPageTitle(title);
}

void writeConsole(std::FILE* out, const char* text) {
    if (out != stdout) {
        std::fputs(text, out);
        std::fflush(out);
        return;
    }
    appendToDialogue(text);
}

std::string readWord(std::FILE* in) {
    if (in != stdin)
        return readWordFromStream(in);
    for (;;) {
        std::string word = readWordFromText(d.line, d.pos);
        if (!word.empty())
            return word;
        // A link's answer is one answer whatever it holds: its first word, or an empty answer
        // when it has none, so that a blank value never takes the next question's answer.
        if (char* answer = nextLinkAnswer()) {
            const std::string text = answer;
            std::free(answer);
            std::size_t pos = 0;
            return readWordFromText(text, pos);
        }
        char* line = nextAnswerLine();
        d.line = line;
        d.pos = 0;
        std::free(line);
    }
}
