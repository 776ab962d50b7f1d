// The hall of fame's file at its limits, through the real binary: a lock another program holds,
// a file-size limit, a large file under an address-space limit, a planted link, and output that
// cannot be written. Whatever the file does, the game ends with its one line and status 0.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/screen_checks.h"
#include "tools/pty/pty_harness.h"

namespace {

using namespace std::chrono_literals;
using namespace e2e;
namespace fs = std::filesystem;

const std::string Record = "1\t2023-11-14T22:13:20Z\tjuha\t5\t1000\t10\t3\tcaught";

class Scores : public SessionTest {
  protected:
    fs::path Data() const { return Dir / "data"; }
    fs::path File() const { return Data() / "zoltari" / "scores"; }

    void Keep(const std::string &text) {
        fs::create_directories(File().parent_path());
        std::ofstream(File(), std::ios::binary) << text;
    }

    // `prefix` (e.g. a prlimit) then the game, in a terminal, played to its quickest end: Esc,
    // then a key for the rest of the story. Returns how long it took to end after that key.
    std::chrono::milliseconds EndAGame(std::vector<std::string> prefix = {}) {
        pty::Options o;
        o.Argv = std::move(prefix);
        o.Argv.push_back(ZOLTARI_BINARY);
        o.Env = {"TERM=xterm-256color", "LANG=C.UTF-8", "ESCDELAY=25", "HOME=" + Dir.string(),
                 "XDG_DATA_HOME=" + Data().string()};
        o.Cwd = Dir.string();
        std::string error;
        EXPECT_TRUE(pty::Start(Tty, o, error)) << error;
        EXPECT_TRUE(pty::WaitFor(Tty, "- VERSIO 1.00 FINAL -", 10s, 21)) << pty::Dump(pty::ScreenOf(Tty));
        pty::Type(Tty, " ");
        EXPECT_TRUE(pty::WaitFor(Tty, "[ESC] ∙∙∙ Lopeta peli", 5s, 15));
        pty::Press(Tty, pty::Key::Esc);
        EXPECT_TRUE(pty::WaitFor(Tty, "(190) PeeL0", 10s, 24));
        const auto keyAt = pty::Clock::now();
        pty::Type(Tty, " ");
        pty::WaitExit(Tty, 15s);
        return std::chrono::duration_cast<std::chrono::milliseconds>(pty::Clock::now() - keyAt);
    }

    // The game wrote `line` where the player reads it (a long one wraps on the screen).
    testing::AssertionResult Told(const std::string &line) {
        // A whole line, its newline as the terminal's modes of the moment turned it.
        if (Tty.Output.find(line + "\r") != std::string::npos) return testing::AssertionSuccess();
        return testing::AssertionFailure() << "no line \"" << line << "\" in\n"
                                           << pty::Dump(pty::ScreenOf(Tty));
    }

    // `zoltari <args> > out 2> err` without a terminal, after `prefix`; stdout to `out` unless
    // given, stopped after 20 s (status 137).
    CommandRun Command(const std::string &prefix, const std::string &args, const std::string &out = "") {
        const fs::path outFile = Dir / "out", errFile = Dir / "err";
        const std::string command = "XDG_DATA_HOME='" + Data().string() + "' timeout -s KILL 20 " + prefix +
                                    " '" + ZOLTARI_BINARY + "' " + args + " > " +
                                    (out.empty() ? "'" + outFile.string() + "'" : out) + " 2> '" +
                                    errFile.string() + "'";
        return {StatusOf(std::system(command.c_str())), ReadFile(outFile), ReadFile(errFile)};
    }
};

TEST_F(Scores, ALockHeldElsewhereEndsTheGameAfterAShortWait) {
    Keep(Record + "\n");
    const std::string before = ReadFile(File());
    const int holder = open(File().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX), 0); // the test holds it, as another game or an editor might

    const auto took = EndAGame();
    ASSERT_EQ(Tty.Status.How, pty::Ended::Exited)
        << "the game waits for the lock: " << pty::Describe(Tty.Status);
    EXPECT_EQ(Tty.Status.Code, 0);
    EXPECT_GE(took, 3s);
    EXPECT_LT(took, 8s);
    EXPECT_TRUE(Told("zoltari: the result could not be kept: " + File().string() +
                     ": locked by another program; gave up after 3 seconds"));

    const CommandRun listed = Command("", "--scores");
    EXPECT_EQ(listed.Status, 1);
    EXPECT_EQ(listed.Out, "");
    EXPECT_EQ(listed.Err, "zoltari: cannot read the scores: " + File().string() +
                              ": locked by another program; gave up after 3 seconds\n");
    close(holder);
    EXPECT_EQ(ReadFile(File()), before);
}

TEST_F(Scores, AFileSizeLimitIsToldAndTheGameEndsAsAlways) {
    Keep("# scores\n" + Record + "\n");
    const std::string before = ReadFile(File());
    EndAGame({"prlimit", "--fsize=" + std::to_string(before.size())});
    ASSERT_EQ(Tty.Status.How, pty::Ended::Exited) << pty::Describe(Tty.Status);
    EXPECT_EQ(Tty.Status.Code, 0);
    EXPECT_TRUE(
        Told("zoltari: the result could not be kept: " + File().string() + ": " + std::strerror(EFBIG)));
    EXPECT_EQ(ReadFile(File()), before);
}

TEST_F(Scores, AMillionGamesAreListedAndRankedUnderAnAddressSpaceLimit) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitized build reserves more address space than the limit";
#endif
    fs::create_directories(File().parent_path());
    {
        std::string chunk;
        for (int i = 0; i < 10000; ++i) chunk += Record + "\n";
        std::ofstream out(File(), std::ios::binary);
        for (int k = 0; k < 100; ++k) out << chunk;
    }
    // Held whole, a million records take some 160 MB; the program itself needs far less than this.
    const std::string limit = "prlimit --as=" + std::to_string(96 << 20);
    const CommandRun listed = Command(limit, "--scores");
    EXPECT_EQ(listed.Status, 0) << listed.Err;
    EXPECT_EQ(listed.Err, "");
    EXPECT_NE(listed.Out.find("\n1000000 peliä tallessa: "), std::string::npos) << listed.Out.substr(0, 2000);

    EndAGame({"prlimit", "--as=" + std::to_string(96 << 20)});
    ASSERT_EQ(Tty.Status.How, pty::Ended::Exited) << pty::Describe(Tty.Status);
    EXPECT_EQ(Tty.Status.Code, 0);
    // The new game's grade 0.0 ranks below every kept 5.
    EXPECT_TRUE(Told("1000001. sija 1000001 pelistä; zoltari --scores näyttää parhaat"));
}

TEST_F(Scores, ALinkPlantedForTheGamesDirectoryIsNotFollowed) {
    const fs::path elsewhere = Dir / "elsewhere";
    fs::create_directories(elsewhere);
    fs::create_directories(Data());
    fs::create_directory_symlink(elsewhere, Data() / "zoltari");
    EndAGame();
    ASSERT_EQ(Tty.Status.How, pty::Ended::Exited) << pty::Describe(Tty.Status);
    EXPECT_EQ(Tty.Status.Code, 0);
    EXPECT_TRUE(Told("zoltari: the result could not be kept: " + (Data() / "zoltari").string() +
                     ": is a symbolic link; refused"));
    EXPECT_TRUE(fs::is_empty(elsewhere));
}

TEST_F(Scores, OutputThatCannotBeWrittenFailsAsInCoreutils) {
    const std::string full = "write error: " + std::string(std::strerror(ENOSPC)) + "\n";
    for (const bool kept : {false, true}) {
        if (kept) Keep(Record + "\n");
        for (const char *args : {"--help", "--version", "--scores"}) {
            SCOPED_TRACE(std::string(args) + (kept ? " with a game kept" : ""));
            const CommandRun run = Command("", args, "/dev/full");
            EXPECT_EQ(run.Status, 1);
            EXPECT_EQ(run.Err, "zoltari: " + full);
        }
    }
}

// A bad argument is echoed in the refusal: its control characters must not reach the terminal.
TEST_F(Scores, ABadArgumentIsEchoedWithItsControlCharactersEscaped) {
    struct Case {
        const char *Printf; // the argument, as printf(1) makes it
        const char *Shown;
    };
    for (const Case c : {Case{"--x\\033[2J", "--x\\e[2J"}, Case{"--seed=5\\007", "--seed=5\\x07"}}) {
        SCOPED_TRACE(c.Shown);
        const CommandRun run = Command("", std::string("\"$(printf '%b' '") + c.Printf + "')\"");
        EXPECT_EQ(run.Status, 2);
        EXPECT_EQ(run.Err.find_first_of("\x1b\x07"), std::string::npos) << run.Err;
        EXPECT_NE(run.Err.find(c.Shown), std::string::npos) << run.Err;
    }
}

} // namespace
