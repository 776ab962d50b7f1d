// Plays a number of key commands on the scripted platform with the benchmark's player, games
// one after another, for callgrind: the difference between a run of N and one of 2N commands is
// the game's own cost of N commands, start-up cancelled out.
//
//   zoltari_scripted_play <commands> [seed (default 1)]
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bench/player.h"
#include "bench/screen_rows.h"
#include "game/game_state.h"
#include "game/lifecycle.h"
#include "platform/scripted/scripted_platform.h"
#include "screen/keyboard.h"

namespace {

std::uint64_t Limit = 0;
bench::Player Player;

bench::View Look() { return bench::Read(bench::ScreenRow); }

bool NextKey(std::uint16_t &key, std::uint64_t &atTick) {
    char c = bench::NextKey(Look(), Player);
    if (c == 0)
        c = ' '; // the title or an ending: any key
    else if (Player.Commands > Limit)
        return false;
    key = bench::KeyOf(c);
    atTick = scripted::Now() + 1;
    return true;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fputs("usage: zoltari_scripted_play <commands> [seed]\n", stderr);
        return 2;
    }
    Limit = std::strtoull(argv[1], nullptr, 10);
    std::uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
    std::uint64_t games = 0;
    for (;;) {
        ZeroProgramState();
        scripted::Reset(seed + games);
        scripted::SetKeySource(NextKey);
        try {
            RunGame();
        } catch (const scripted::ScriptEnded &) {
            break;
        }
        ++games;
    }
    std::printf("commands %" PRIu64 "  games ended %" PRIu64 "  shop visits %d  wares bought %d\n",
                std::min(Player.Commands, Limit), games, Player.Visits, Player.Wares);
    return 0;
}
