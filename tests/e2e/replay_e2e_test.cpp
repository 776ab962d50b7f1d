// Replays through the real binary: a game recorded as it is played, verified, played back on the
// scripted clock and at its own pace to the same screen; a game killed and continued; files that
// cannot be replays; and the process killed at random moments, every replay left playing back.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/screen_checks.h"
#include "tools/pty/pty_harness.h"

namespace {

using namespace std::chrono_literals;
using namespace e2e;
namespace fs = std::filesystem;

std::vector<std::string> Lines(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The screen's rows as text, trailing blanks cut.
std::vector<std::string> Rows(const pty::Screen &sc) {
    std::vector<std::string> rows;
    for (int r = 0; r < 25; ++r) rows.push_back(pty::RowTrimmed(sc, r));
    return rows;
}

class Replays : public SessionTest {
  protected:
    fs::path Data() const { return Dir / "data"; }
    fs::path Folder() const { return Data() / "zoltari" / "replays"; }

    std::vector<fs::path> Kept() const {
        std::vector<fs::path> files;
        std::error_code ec;
        for (const auto &entry : fs::directory_iterator(Folder(), ec)) files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        return files;
    }

    void Start(pty::Session &tty, std::vector<std::string> args, int rows = 26) {
        pty::Options o;
        o.Argv = {ZOLTARI_BINARY};
        o.Argv.insert(o.Argv.end(), args.begin(), args.end());
        o.Env = {"TERM=xterm-256color", "LANG=C.UTF-8", "ESCDELAY=25", "HOME=" + Dir.string(),
                 "XDG_DATA_HOME=" + Data().string()};
        o.Cwd = Dir.string();
        o.Rows = rows;
        std::string error;
        ASSERT_TRUE(pty::Start(tty, o, error)) << error;
    }

    CommandRun Run(const std::string &program, const std::string &args) {
        return RunCommand(
            "XDG_DATA_HOME='" + Data().string() + "' timeout -s KILL 60 '" + program + "' " + args, Dir);
    }

    // With seed 1: the title's key, the shop and the 50 mk ware bought, a crack, then Esc and
    // the story's key.
    void PlayAShortGame(pty::Session &tty) {
        ASSERT_TRUE(pty::WaitFor(tty, "- VERSIO 1.00 FINAL -", 10s, 21)) << pty::Dump(pty::ScreenOf(tty));
        pty::Type(tty, " ");
        BuyTheCheapWare(tty);
        pty::Type(tty, "2");
        ASSERT_TRUE(pty::WaitFor(tty, "Ohjelma kräkätty", 10s)) << pty::Dump(pty::ScreenOf(tty));
        QuitFromTheMenu(tty);
    }

    // The title's key, then Esc in the menu and the story's key.
    void QuitAtOnce(pty::Session &tty) {
        ASSERT_TRUE(pty::WaitFor(tty, "- VERSIO 1.00 FINAL -", 10s, 21));
        pty::Type(tty, " ");
        ASSERT_TRUE(pty::WaitFor(tty, "[ESC] ∙∙∙ Lopeta peli", 5s, 15));
        QuitFromTheMenu(tty);
    }

    // Esc in the main menu, the lamer's story to its score, and the key that ends the game.
    void QuitFromTheMenu(pty::Session &tty) {
        pty::Press(tty, pty::Key::Esc);
        ASSERT_TRUE(pty::WaitFor(tty, "(190) PeeL0", 15s, 24));
        pty::Type(tty, " ");
        pty::WaitExit(tty, 15s);
    }

    void BuyTheCheapWare(pty::Session &tty) {
        ASSERT_TRUE(pty::WaitFor(tty, "[ESC] ∙∙∙ Lopeta peli", 5s, 15));
        pty::Type(tty, "1");
        ASSERT_TRUE(pty::WaitFor(tty, "[ 3 ] 50 mk", 5s)) << pty::Dump(pty::ScreenOf(tty));
        pty::Pump(tty, 700ms);
        pty::Type(tty, "3");
        ASSERT_TRUE(pty::WaitFor(tty, "Kräkkää ohjelma", 5s)) << pty::Dump(pty::ScreenOf(tty));
    }

    // The replay on the scripted clock: its result line and its last screen's rows.
    std::pair<std::string, std::vector<std::string>> Scripted(const fs::path &file) {
        const CommandRun run = Run(ZOLTARI_REPLAY_SCRIPTED, "'" + file.string() + "'");
        EXPECT_EQ(run.Status, 0) << run.Err;
        std::vector<std::string> lines = Lines(run.Out);
        if (lines.empty()) return {};
        const std::string result = lines.front();
        lines.erase(lines.begin());
        return {result, lines};
    }
};

TEST_F(Replays, AGameIsRecordedKeptVerifiedAndPlayedBackToTheSameScreen) {
    Start(Tty, {"--seed", "1"});
    PlayAShortGame(Tty);
    ASSERT_EQ(Tty.Status.How, pty::Ended::Exited);
    ASSERT_EQ(Tty.Status.Code, 0);
    const std::vector<std::string> played = Rows(Tty.LastAltScreen);

    const std::vector<fs::path> files = Kept();
    ASSERT_EQ(files.size(), 1u);
    const std::string text = ReadFile(files[0]);
    EXPECT_TRUE(text.starts_with("zoltari-replay 1 version=1.00 frontend=zoltari seed=")) << text;
    const std::string scores = ReadFile(Data() / "zoltari" / "scores");
    EXPECT_NE(scores.find("\t" + files[0].filename().string() + "\n"), std::string::npos) << scores;

    const CommandRun verified = Run(ZOLTARI_BINARY, "--verify '" + files[0].string() + "'");
    EXPECT_EQ(verified.Status, 0) << verified.Out << verified.Err;
    const auto [result, screen] = Scripted(files[0]);
    EXPECT_NE(verified.Out.find(": " + result + " (tick "), std::string::npos) << verified.Out << result;
    EXPECT_EQ(screen, played); // the scripted clock plays the terminal's game, cell for cell

    const CommandRun all = Run(ZOLTARI_BINARY, "--scores --verify");
    EXPECT_EQ(all.Status, 0) << all.Out;
    EXPECT_NE(all.Out.find("1 game checked, every score holds"), std::string::npos) << all.Out;

    // At its own pace, twice as fast, to the same screen; the line below the screen says so.
    pty::Session again;
    Start(again, {"--replay", files[0].string()});
    ASSERT_TRUE(pty::WaitFor(again, "UUSINTA 1x", 10s, 25)) << pty::Dump(pty::ScreenOf(again));
    pty::Type(again, "+");
    EXPECT_TRUE(pty::WaitFor(again, "UUSINTA 2x", 5s, 25)) << pty::Dump(pty::ScreenOf(again));
    pty::WaitExit(again, 30s);
    EXPECT_EQ(again.Status.How, pty::Ended::Exited);
    EXPECT_EQ(Rows(again.LastAltScreen), played);
    EXPECT_NE(again.Output.find("the replay " + files[0].filename().string() + " ended: " + result),
              std::string::npos);
    pty::Close(again);

    // The best kept game by its place; Space pauses it, Esc stops it where it stands.
    pty::Session best;
    Start(best, {"--replay=1"});
    ASSERT_TRUE(pty::WaitFor(best, "UUSINTA 1x", 10s, 25)) << pty::Dump(pty::ScreenOf(best));
    pty::Type(best, " ");
    EXPECT_TRUE(pty::WaitFor(best, "UUSINTA TAUOLLA", 5s, 25)) << pty::Dump(pty::ScreenOf(best));
    pty::Press(best, pty::Key::Esc);
    pty::WaitExit(best, 10s);
    EXPECT_EQ(best.Status.How, pty::Ended::Exited);
    EXPECT_EQ(best.Status.Code, 0);
    EXPECT_NE(best.Output.find("the replay " + files[0].filename().string() + " stopped at tick "),
              std::string::npos);
    pty::Close(best);
    EXPECT_EQ(Kept().size(), 1u); // a replay played back is not recorded again
    EXPECT_EQ(ReadFile(Data() / "zoltari" / "scores"), scores);
}

TEST_F(Replays, AKilledGameIsContinuedAndEndsAsTheUninterruptedOne) {
    Start(Tty, {"--seed", "1"});
    ASSERT_TRUE(pty::WaitFor(Tty, "- VERSIO 1.00 FINAL -", 10s, 21));
    pty::Type(Tty, " ");
    BuyTheCheapWare(Tty);
    pty::Type(Tty, "2"); // killed while the crack goes on
    pty::Pump(Tty, 400ms);
    kill(Tty.Pid, SIGKILL);
    pty::WaitExit(Tty, 5s);
    pty::Close(Tty);
    const std::vector<fs::path> files = Kept();
    ASSERT_EQ(files.size(), 1u);
    const std::string cut = ReadFile(files[0]);
    EXPECT_EQ(cut.find("\nend "), std::string::npos);
    const CommandRun listed = Run(ZOLTARI_BINARY, "--scores");
    EXPECT_NE(listed.Out.find("can be continued: zoltari --resume"), std::string::npos) << listed.Out;

    pty::Session resumed;
    Start(resumed, {"--resume"});
    // Brought back at once to where it was cut, the title never shown again: the crack ends.
    ASSERT_TRUE(pty::WaitFor(resumed, "Ohjelma kräkätty", 10s)) << pty::Dump(pty::ScreenOf(resumed));
    QuitFromTheMenu(resumed);
    EXPECT_EQ(resumed.Status.How, pty::Ended::Exited);
    EXPECT_EQ(resumed.Output.find("VERSIO 1.00 FINAL"), std::string::npos);
    const std::vector<std::string> ended = Rows(resumed.LastAltScreen);
    pty::Close(resumed);

    // One replay, the keys before the cut and after it: played from the start uninterrupted,
    // it ends on the same screen with the score the hall of fame keeps.
    ASSERT_EQ(Kept().size(), 1u);
    const std::string whole = ReadFile(files[0]);
    EXPECT_TRUE(whole.starts_with(cut));
    EXPECT_NE(whole.find("\nend "), std::string::npos);
    const auto [result, screen] = Scripted(files[0]);
    EXPECT_EQ(screen, ended);
    const CommandRun all = Run(ZOLTARI_BINARY, "--scores --verify");
    EXPECT_EQ(all.Status, 0) << all.Out;
    EXPECT_NE(all.Out.find(result), std::string::npos) << all.Out << result;

    const CommandRun none = Run(ZOLTARI_BINARY, "--resume");
    EXPECT_EQ(none.Status, 1);
    EXPECT_EQ(none.Err, "zoltari: no game was cut off: there is none to continue\n");
}

TEST_F(Replays, FilesThatAreNoPlayableReplaysAreRefusedInOneLine) {
    const std::string header = "zoltari-replay 1 version=1.00 frontend=zoltari seed=5\n";
    struct Case {
        const char *Name;
        std::string Text; // written as the file; "" makes the named thing instead
        std::string Error;
    };
    const Case cases[] = {
        {"cut.replay", header + "18 39", "line 2: cut off in the middle (no newline)"},
        {"later.replay", "zoltari-replay 7 version=9.0 frontend=x seed=1\n",
         "line 1: a replay of format 7 from a newer version (this one reads format 1)"},
        {"binary.replay",
         std::string("\x7f"
                     "ELF\x02\x01\x01\0\0\0\n",
                     11),
         "line 1: a control character"},
        {"missing.replay", "", "No such file or directory"},
        {"folder", "", "not a regular file"},
        {"fifo", "", "not a regular file"},
    };
    fs::create_directories(Dir / "folder");
    ASSERT_EQ(mkfifo((Dir / "fifo").c_str(), 0600), 0); // a FIFO nobody writes must not hang it
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const fs::path file = Dir / c.Name;
        if (!c.Text.empty()) std::ofstream(file, std::ios::binary) << c.Text;
        for (const char *option : {"--verify", "--replay"}) {
            const CommandRun run = Run(ZOLTARI_BINARY, std::string(option) + " '" + file.string() + "'");
            EXPECT_EQ(run.Status, 2) << option;
            EXPECT_EQ(Lines(run.Err).size(), 1u) << run.Err;
            EXPECT_NE(run.Err.find(c.Error), std::string::npos) << run.Err;
            EXPECT_TRUE(run.Err.starts_with("zoltari: " + file.string())) << run.Err;
        }
    }
    // A game that ends (Esc, then the story's key) before the replay's last key: refused.
    std::ofstream(Dir / "past.replay") << header << "20 2039\n30 1b01\n400 2039\n2000 2039\n";
    const CommandRun past = Run(ZOLTARI_BINARY, "--verify '" + (Dir / "past.replay").string() + "'");
    EXPECT_EQ(past.Status, 2) << past.Out;
    EXPECT_NE(past.Out.find("1 of its keys come after its game's end"), std::string::npos) << past.Out;
    // A key as far ahead as a replay may put one, the game waiting in the shop all that while:
    // checked in seconds, never a hang.
    std::ofstream(Dir / "far.replay") << "zoltari-replay 1 version=1.00 frontend=zoltari seed=1\n"
                                      << "20 2039\n40 3102\n16777216 1b01\n";
    const auto farFrom = std::chrono::steady_clock::now();
    const CommandRun far = Run(ZOLTARI_BINARY, "--verify '" + (Dir / "far.replay").string() + "'");
    EXPECT_EQ(far.Status, 0) << far.Out << far.Err;
    EXPECT_LT(std::chrono::steady_clock::now() - farFrom, 30s);
    // A score it does not reach: 1.
    const auto [result, screen] = Scripted(Dir / "past.replay");
    std::ofstream(Dir / "claim.replay") << header << "20 2039\n30 1b01\n400 2039\nend 400 master 1 2 3 4\n";
    const CommandRun claim = Run(ZOLTARI_BINARY, "--verify '" + (Dir / "claim.replay").string() + "'");
    EXPECT_EQ(claim.Status, 1) << claim.Out;
    EXPECT_NE(claim.Out.find("does not reach its own end"), std::string::npos) << claim.Out;
}

TEST_F(Replays, AReplaysFolderThatCannotBeWrittenCostsTheGameNothing) {
    fs::create_directories(Data() / "zoltari");
    std::ofstream(Folder()) << "not a folder";
    Start(Tty, {});
    QuitAtOnce(Tty);
    EXPECT_EQ(Tty.Status.How, pty::Ended::Exited);
    EXPECT_EQ(Tty.Status.Code, 0);
    EXPECT_NE(
        Tty.Output.find("zoltari: this game is not recorded: " + Folder().string() + ": Not a directory"),
        std::string::npos);
    const std::string scores = ReadFile(Data() / "zoltari" / "scores");
    EXPECT_TRUE(scores.ends_with("\tlamer\t-\n")) << scores;

    // And --no-record keeps none where one could be kept.
    fs::remove(Folder());
    pty::Session unrecorded;
    Start(unrecorded, {"--no-record"});
    QuitAtOnce(unrecorded);
    EXPECT_TRUE(Kept().empty());
    pty::Close(unrecorded);
}

// The process killed at random moments, keys coming all the while: whatever is left is a replay
// that plays back to its last key, never a cut line. Ten shards of 100 kills run side by side.
class ReplayKills : public Replays, public testing::WithParamInterface<int> {};

TEST_P(ReplayKills, EveryKillLeavesAReplayThatPlaysBackToItsLastKey) {
    std::mt19937 draw(static_cast<unsigned>(GetParam()) * 7919u + 1u);
    const char keys[] = " 123456789 12345";
    int replays = 0, keysKept = 0, ended = 0;
    for (int kill = 0; kill < 100; ++kill) {
        pty::Session tty;
        Start(tty, {"--seed", std::to_string(draw() % 1000)});
        const auto stopAt = pty::Clock::now() + std::chrono::milliseconds(20 + draw() % 400);
        while (pty::Clock::now() < stopAt && !tty.ChildGone) {
            pty::Pump(tty, std::chrono::milliseconds(draw() % 25));
            if (draw() % 3 == 0) pty::Type(tty, std::string(1, keys[draw() % (sizeof keys - 1)]));
            if (draw() % 200 == 0) pty::Press(tty, pty::Key::Esc);
        }
        ::kill(tty.Pid, SIGKILL);
        pty::WaitExit(tty, 5s);
        pty::Close(tty);
        for (const fs::path &file : Kept()) {
            ++replays;
            const std::string text = ReadFile(file);
            ASSERT_TRUE(text.empty() || text.back() == '\n') << "a cut line in " << file << ":\n" << text;
            const CommandRun run = Run(ZOLTARI_BINARY, "--verify '" + file.string() + "'");
            ASSERT_EQ(run.Status, 0) << text << run.Out << run.Err;
            std::size_t lines = Lines(text).size();
            const bool endLine = text.find("\nend ") != std::string::npos;
            ended += endLine;
            keysKept += static_cast<int>(lines) - 1 - (endLine ? 1 : 0);
            // Cut off before its end, or killed after its last key but before its end was written:
            // then the replay ends the game itself.
            if (!endLine) {
                EXPECT_TRUE(run.Out.find("after " + std::to_string(lines - 1) + " keys") !=
                                std::string::npos ||
                            run.Out.find(", lamer (tick ") != std::string::npos ||
                            run.Out.find(", surrendered (tick ") != std::string::npos)
                    << run.Out;
            }
            fs::remove(file);
        }
    }
    RecordProperty("replays", replays);
    RecordProperty("keys", keysKept);
    std::cout << "100 kills: " << replays << " replays, " << keysKept << " keys, " << ended
              << " games ended, every one played back\n";
}

INSTANTIATE_TEST_SUITE_P(Shards, ReplayKills, testing::Range(0, 10));

} // namespace
