// The terminal platform's rig: the test process's own standard input and output become a
// pseudo-terminal of 80 x 25 that the test types into; what the game draws is read and dropped.
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/common/frontend.h"
#include "platform/platform.h"
#include "platform/terminal/terminal.h"
#include "tests/contract/seam_rig.h"

namespace rig {
namespace {

int Master = -1;

void Drain() {
    std::array<char, 4096> buf{};
    while (read(Master, buf.data(), buf.size()) > 0) {
    }
}

void Resize(unsigned short cols, unsigned short rows) {
    winsize size{rows, cols, 0, 0};
    ioctl(Master, TIOCSWINSZ, &size);
    std::raise(SIGWINCH); // the kernel sends it to the pty's foreground group: not us
}

} // namespace

void Start() {
    int slave = -1;
    winsize size{25, 80, 0, 0};
    if (openpty(&Master, &slave, nullptr, nullptr, &size) != 0) std::abort();
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    close(slave);
    std::thread(Drain).detach();
    setenv("TERM", "xterm-256color", 1);
    if (!terminal::CheckTerminal().empty()) std::abort();
    frontend::SetSeed(42);
    platform::SetTextMode();
}

void Type(std::string_view keys, int afterMs) {
    std::string bytes(keys);
    std::thread([bytes, afterMs] {
        std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
        [[maybe_unused]] ssize_t n = write(Master, bytes.data(), bytes.size());
    }).detach();
    if (afterMs == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20)); // through the pty
}

void LetTimePass(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// A real clock: a loaded machine may wake a wait a tick late.
std::uint64_t Slack() { return 1; }

bool Pause(bool on) {
    if (on)
        Resize(60, 20);
    else
        Resize(80, 25);
    return true;
}

} // namespace rig

namespace {

// Standard output is the game's terminal here, so the results go to standard error.
class StderrPrinter : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo &test) override {
        std::fprintf(stderr, "[ RUN      ] %s.%s\n", test.test_suite_name(), test.name());
    }
    void OnTestPartResult(const testing::TestPartResult &result) override {
        if (result.failed())
            std::fprintf(stderr, "%s:%d: Failure\n%s\n", result.file_name() ? result.file_name() : "?",
                         result.line_number(), result.message());
    }
    void OnTestEnd(const testing::TestInfo &test) override {
        const char *verdict = test.result()->Skipped()  ? "SKIPPED"
                              : test.result()->Passed() ? "OK"
                                                        : "FAILED";
        std::fprintf(stderr, "[ %8s ] %s.%s\n", verdict, test.test_suite_name(), test.name());
    }
};

} // namespace

int main(int argc, char **argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::TestEventListeners &listeners = testing::UnitTest::GetInstance()->listeners();
    // Listing the tests (ctest's discovery) needs no terminal and prints on standard output.
    if (!testing::GTEST_FLAG(list_tests)) {
        delete listeners.Release(listeners.default_result_printer());
        listeners.Append(new StderrPrinter);
    }
    return RUN_ALL_TESTS();
}
