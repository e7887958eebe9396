// The real program on a pseudo-terminal: what a user sees of the start-up dialogue, and when.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace {

const std::string TITLE = "\033]0;Quillmere\007";
const std::string FIRST_QUESTION = "请输入引力常数 G : ";
const std::string SECOND_QUESTION = "请输入行星数量 (1-50): ";

// The program `path` started on a new pseudo-terminal, as from a shell in a terminal window:
// standard input, output and error are the terminal, which echoes what is typed. The program
// is killed when this goes out of scope.
class Terminal {
   public:
    explicit Terminal(const char* path) {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
            return;
        const std::string slave = ptsname(master_);
        child_ = fork();
        if (child_ == 0) {
            // A session of its own, whose controlling terminal is the new one.
            setsid();
            const int fd = open(slave.c_str(), O_RDWR);
            if (fd < 0)
                _exit(127);
            dup2(fd, STDIN_FILENO);
            dup2(fd, STDOUT_FILENO);
            dup2(fd, STDERR_FILENO);
            close(fd);
            close(master_);
            // Should the program get past the questions, its window opens on no display.
            setenv("SDL_VIDEODRIVER", "dummy", 1);
            execl(path, path, static_cast<char*>(nullptr));
            _exit(127);
        }
    }

    ~Terminal() {
        if (child_ > 0) {
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
        }
        if (master_ >= 0)
            close(master_);
    }

    bool started() const { return master_ >= 0 && child_ > 0; }

    // Collects what the program writes until the screen holds `text` or `milliseconds` have
    // passed; true when `text` appeared.
    bool waitFor(const std::string& text, int milliseconds) {
        return collect(milliseconds, [&] { return screen_.find(text) != std::string::npos; });
    }

    // Collects what the program writes during `milliseconds`.
    void watch(int milliseconds) {
        collect(milliseconds, [] { return false; });
    }

    // Keys typed by the user; Enter is "\r", as a terminal sends it.
    void type(const std::string& keys) {
        ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }

    bool running() const { return waitpid(child_, nullptr, WNOHANG) == 0; }

    // Everything written to the terminal so far, the echo of the typed keys included.
    const std::string& screen() const { return screen_; }

   private:
    template <class Done>
    bool collect(int milliseconds, Done&& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (!done()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            pollfd p{master_, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0)
                continue;
            char buffer[256];
            const ssize_t n = read(master_, buffer, sizeof buffer);
            if (n <= 0)
                return false;  // the program has closed the terminal
            screen_.append(buffer, static_cast<std::size_t>(n));
        }
        return true;
    }

    int master_ = -1;
    pid_t child_ = -1;
    std::string screen_;
};

TEST(TerminalDialogue, EachQuestionIsVisibleBeforeItsAnswerAndNoSooner) {
    Terminal terminal(QUILLMERE_PROGRAM);
    ASSERT_TRUE(terminal.started());

    // Before anything is typed: the title, then the first question, and nothing after it
    // while the program waits for the answer.
    ASSERT_TRUE(terminal.waitFor(FIRST_QUESTION, 10000)) << terminal.screen();
    terminal.watch(500);
    EXPECT_EQ(terminal.screen(), TITLE + FIRST_QUESTION);

    // The answer, echoed by the terminal, brings the second question, and the program waits
    // again.
    terminal.type("200\r");
    ASSERT_TRUE(terminal.waitFor(SECOND_QUESTION, 10000)) << terminal.screen();
    terminal.watch(500);
    EXPECT_EQ(terminal.screen(), TITLE + FIRST_QUESTION + "200\r\n" + SECOND_QUESTION);
    EXPECT_TRUE(terminal.running());
}

}  // namespace
