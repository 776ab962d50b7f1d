// Whole games to every ending, played by the benchmark's player on the scripted platform and kept
// as the replays a front end writes, then checked by the real binary's --verify: the shell's
// clock must reach the scripted game's ending and score. The player quits (lamer) as it always
// does, or instead of quitting waits for the police: broke and forgotten it surrenders, with fame
// left it is caught. (Its games never last to the top skill, so the master's ending is not here.)
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/player.h"
#include "bench/screen_rows.h"
#include "game/game_state.h"
#include "game/lifecycle.h"
#include "platform/common/replay.h"
#include "platform/scripted/scripted_platform.h"

namespace {

namespace fs = std::filesystem;

enum class Plan { Quit, AwaitThePolice, AwaitThePoliceWithFame };

struct Run {
    Plan Way;
    bench::Player Player;
    KeyCode Pending = 0;
    std::vector<replay::Key> Taken;
    std::uint32_t Pace = 1;
};

Run Current{};

// The player's next key at a player's pace; the plan decides when the game is left to the police.
bool NextKey(std::uint16_t &key, std::uint64_t &atTick) {
    if (scripted::Now() > 6'000'000 || Current.Taken.size() > 20000) return false; // not this seed
    const bench::View view = bench::Read(bench::ScreenRow);
    char c = bench::NextKey(view, Current.Player);
    Current.Pace = Current.Pace * 1664525u + 1013904223u;
    atTick = scripted::Now() + 1 + (Current.Pace >> 16) % 36;
    if (c == 0) c = ' '; // the title, a story or the score: any key
    const bool menu = view.Where == bench::Place::Menu;
    const bool wait =
        (Current.Way == Plan::AwaitThePolice && c == bench::Esc) ||
        (Current.Way == Plan::AwaitThePoliceWithFame && menu && view.Fame > 0 && !view.HaveWare);
    if (wait) {
        // An unknown key far ahead: the police come first, and the story takes it.
        c = 'x';
        atTick = scripted::Now() + 2'000'000;
    }
    key = Current.Pending = bench::KeyOf(c);
    return true;
}

// Right before the key goes into the game's queue: the tick the game takes it at.
void KeyTaken() { Current.Taken.push_back({scripted::Now(), Current.Pending}); }

struct Played {
    GameResult Result;
    std::string Text; // the replay
};

Played PlayWith(Plan way, std::uint64_t seed) {
    Current = Run{};
    Current.Way = way;
    scripted::Reset(seed);
    scripted::SetKeySource(NextKey);
    scripted::SetKeyObserver(KeyTaken);
    Played played;
    try {
        played.Result = RunGameAfresh();
    } catch (const scripted::ScriptEnded &) {
        played.Result.End = static_cast<GameEnd>(0xFF); // no ending within the bound
    }
    played.Text = replay::TextOf(
        {"1.00", "scripted", seed, Current.Taken, replay::End{scripted::Now(), played.Result}});
    scripted::SetKeySource(nullptr);
    scripted::SetKeyObserver(nullptr);
    return played;
}

std::string Verify(const std::string &text, int &status) {
    const fs::path dir = fs::temp_directory_path() / ("zoltari-endings-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "game.replay", std::ios::binary) << text;
    const std::string command = std::string("XDG_DATA_HOME='") + dir.string() + "' timeout -s KILL 60 '" +
                                ZOLTARI_BINARY + "' --verify '" + (dir / "game.replay").string() + "' 2>&1";
    std::string out;
    if (std::FILE *p = popen(command.c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, p) != nullptr) out += buf;
        const int raw = pclose(p);
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    }
    fs::remove_all(dir);
    return out;
}

struct Ending {
    const char *Name;
    Plan Way;
    GameEnd End;
};

class ReplayEndings : public testing::TestWithParam<Ending> {};

TEST_P(ReplayEndings, TheRealBinaryReplaysTheScriptedGameToItsEndingAndScore) {
    const Ending &e = GetParam();
    // The first of seeds 1, 3, 4, 5 (then on) whose game comes to this ending.
    for (std::uint64_t seed : {1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}) {
        ZeroProgramState();
        const Played played = PlayWith(e.Way, seed);
        if (played.Result.End != e.End) continue;
        int status = -1;
        const std::string out = Verify(played.Text, status);
        EXPECT_EQ(status, 0) << out << played.Text.substr(0, 2000);
        EXPECT_NE(out.find(": " + replay::ResultText(played.Result) + " (tick "), std::string::npos)
            << "seed " << seed << ": " << out;
        std::cout << e.Name << ": seed " << seed << ", " << Current.Taken.size() << " keys, "
                  << played.Text.size() << " bytes, " << replay::ResultText(played.Result) << "\n";
        return;
    }
    FAIL() << "no seed of 1 to 20 comes to the ending " << e.Name;
}

INSTANTIATE_TEST_SUITE_P(Endings, ReplayEndings,
                         testing::Values(Ending{"lamer", Plan::Quit, GameEnd::Quit},
                                         Ending{"surrendered", Plan::AwaitThePolice, GameEnd::Surrendered},
                                         Ending{"caught", Plan::AwaitThePoliceWithFame, GameEnd::Caught}),
                         [](const testing::TestParamInfo<Ending> &param) {
                             return std::string(param.param.Name);
                         });

} // namespace
