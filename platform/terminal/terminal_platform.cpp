// The seam's calls on a real terminal (but Present and Wait, in wait.cpp). Each serves what is due (signals,
// input) in the game's own flow and then does its one thing; nothing here calls into the game.
#include <langinfo.h>
#include <term.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/terminal/clock.h"
#include "platform/terminal/input.h"
#include "platform/terminal/presenter.h"
#include "platform/terminal/screen_mode.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/terminal_text.h"

namespace {

std::vector<std::string> KeptLines; // standard output lines that wait for the screen's release
std::optional<std::uint64_t> GivenSeed;

void PrintKeptLines() {
    for (const std::string &line : KeptLines) {
        std::fputs(line.c_str(), stdout);
        std::fputc('\n', stdout);
    }
    KeptLines.clear();
    std::fflush(stdout);
}

} // namespace

namespace platform {

Geometry ReadGeometry() { return {MaxScreenCols, MaxScreenRows, true}; }

void SetTextMode() { terminal::TakeScreen(); }

void ReleaseScreen(int row) {
    terminal::LeaveScreen(row);
    PrintKeptLines();
}

void WriteStdoutLine(std::string_view line) {
    std::string text = terminal::TerminalText(line);
    if (terminal::ScreenTaken()) {
        KeptLines.push_back(std::move(text));
        return;
    }
    std::fputs((text + '\n').c_str(), stdout);
    std::fflush(stdout);
}

void StartClock() { terminal::GameClock().Start(terminal::NowNs()); }

std::uint64_t ElapsedTicks() {
    terminal::HandleSignalEvents();
    return terminal::GameClock().Ticks(terminal::NowNs());
}

void PollKeys(KeyQueue &queue) {
    terminal::HandleSignalEvents();
    std::int64_t now = terminal::NowNs();
    terminal::ReadReadyInput(now);
    if (terminal::GamePaused())
        terminal::DiscardInput();
    else
        terminal::DecodeInput(queue, now);
}

std::uint64_t RandomSeed() {
    if (GivenSeed) return *GivenSeed;
    timespec wall{};
    clock_gettime(CLOCK_REALTIME, &wall);
    return static_cast<std::uint64_t>(wall.tv_sec) * 1'000'000'000u +
           static_cast<std::uint64_t>(wall.tv_nsec);
}

} // namespace platform

namespace terminal {

// Sets the locale and checks the terminal: empty when all is well, else the problem in a few words.
std::string CheckTerminal() {
    if (isatty(STDIN_FILENO) == 0) return "standard input is not a terminal";
    if (isatty(STDOUT_FILENO) == 0) return "standard output is not a terminal";
    const char *name = std::getenv("TERM");
    if (name == nullptr || *name == '\0') return "TERM is not set";
    int err = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &err) != 0) { // terminfo's OK
        if (err == -1) return "no terminfo database found";
        return std::string("TERM=") + name +
               (err == 1 ? " is a hardcopy terminal" : " is not known to terminfo");
    }
    bool addressable = !Capability("cup").empty();
    del_curterm(cur_term);
    if (!addressable) return std::string("TERM=") + name + " cannot place the cursor";
    std::setlocale(LC_ALL, "");
    ChooseGlyphs(LocaleIsUtf8(nl_langinfo(CODESET), std::getenv("LC_ALL"), std::getenv("LC_CTYPE"),
                              std::getenv("LANG")));
    return {};
}

void SetSeed(std::uint64_t seed) { GivenSeed = seed; }

void CloseTerminal() { platform::ReleaseScreen(0); }

} // namespace terminal
