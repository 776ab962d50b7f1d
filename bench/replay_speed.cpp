// The replays' figures: whole games played by the benchmark's player on the scripted platform,
// each kept as the replay a front end would write, then checked by the real binary's --verify,
// which must reach the scripted game's result. Prints the replays' sizes, the compressed sizes
// a share link would hold, and --verify's speed in game ticks per second of machine time,
// beside the scripted platform's own speed on the same games.
//
//   zoltari_replay_speed <games> [first seed (default 1)]
#include <sys/wait.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/player.h"
#include "bench/screen_rows.h"
#include "game/lifecycle.h"
#include "platform/common/replay.h"
#include "platform/scripted/scripted_platform.h"

namespace {

bench::Player Player;
KeyCode Pending = 0;
std::vector<replay::Key> Taken;

bool NextKey(std::uint16_t &key, std::uint64_t &atTick) {
    char c = bench::NextKey(bench::Read(bench::ScreenRow), Player);
    if (c == 0) c = ' '; // the title or an ending: any key
    key = Pending = bench::KeyOf(c);
    // A player's pace: a key every 0.05 to 2 seconds, the same for every run.
    static std::uint32_t lcg = 1;
    lcg = lcg * 1664525u + 1013904223u;
    atTick = scripted::Now() + 1 + (lcg >> 16) % 36;
    return true;
}

// Right before the key goes into the game's queue: the tick the game takes it at.
void KeyTaken() { Taken.push_back({scripted::Now(), Pending}); }

std::size_t Deflated(const std::string &text) {
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::vector<Bytef> out(size);
    compress2(out.data(), &size, reinterpret_cast<const Bytef *>(text.data()),
              static_cast<uLong>(text.size()), 9);
    return size - 6; // the zlib header and checksum, which a raw deflate stream leaves out
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fputs("usage: zoltari_replay_speed <games> [first seed]\n", stderr);
        return 2;
    }
    const int games = std::atoi(argv[1]);
    const std::uint64_t first = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "zoltari-replay-speed";
    std::filesystem::create_directories(dir);
    std::uint64_t ticks = 0, keys = 0, bytes = 0, packed = 0, longest = 0;
    double scriptedSeconds = 0, verifySeconds = 0;
    int failed = 0;
    for (int g = 0; g < games; ++g) {
        const std::uint64_t seed = first + static_cast<std::uint64_t>(g);
        Taken.clear();
        Player = bench::Player{};
        scripted::Reset(seed);
        scripted::SetKeySource(NextKey);
        scripted::SetKeyObserver(KeyTaken);
        const auto t0 = std::chrono::steady_clock::now();
        const GameResult result = RunGameAfresh();
        scriptedSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const std::uint64_t end = scripted::Now();

        const std::string text = replay::TextOf({"1.00", "scripted", seed, Taken, replay::End{end, result}});
        const std::filesystem::path file = dir / ("game-" + std::to_string(seed) + ".replay");
        std::ofstream(file, std::ios::binary) << text;

        const std::string command =
            std::string("'") + BENCH_GAME + "' --verify '" + file.string() + "' > /dev/null";
        const auto t1 = std::chrono::steady_clock::now();
        const int status = std::system(command.c_str());
        verifySeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "seed %" PRIu64 ": --verify does not reach the scripted game's %s\n", seed,
                         replay::ResultText(result).c_str());
            ++failed;
        }
        ticks += end;
        keys += Taken.size();
        bytes += text.size();
        packed += Deflated(text);
        longest = std::max<std::uint64_t>(longest, text.size());
    }
    std::filesystem::remove_all(dir);
    const auto link = [](std::uint64_t deflated) { return (deflated * 4 + 2) / 3; }; // base64url, no padding
    std::printf("games %d  ticks %" PRIu64 "  keys %" PRIu64 "  failed %d\n", games, ticks, keys, failed);
    std::printf("replay bytes: mean %.0f, longest %" PRIu64
                "; deflated mean %.0f; link fragment mean %.0f chars\n",
                static_cast<double>(bytes) / games, longest, static_cast<double>(packed) / games,
                static_cast<double>(link(packed)) / games);
    std::printf(
        "--verify: %.0f ticks/s of machine time (process start included); scripted platform: %.0f ticks/s\n",
        static_cast<double>(ticks) / verifySeconds, static_cast<double>(ticks) / scriptedSeconds);
    return failed == 0 ? 0 : 1;
}
