// Soak: millions of random keys through whole games on the scripted platform, the game restarted
// whenever it ends, the game's invariants checked before every key it takes. Build it under the
// asan preset for the sanitizers to watch too.
//
//   zoltari_soak [keys (default 1000000)] [seed (default 1)]
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "game/game_state.h"
#include "game/lifecycle.h"
#include "platform/scripted/scripted_platform.h"
#include "screen/keyboard.h"
#include "ui/messages.h"

namespace {

std::mt19937_64 Keys;
std::uint64_t KeysLeft = 0;
std::uint64_t KeysTaken = 0;
std::uint64_t Broken = 0;

// Mostly the game's own keys, now and then anything at all; Esc is rare so games last.
bool NextKey(std::uint16_t &key, std::uint64_t &atTick) {
    if (KeysLeft == 0) return false;
    --KeysLeft;
    std::uint64_t r = Keys() % 1000;
    if (r < 4)
        key = KeyEsc;
    else if (r < 850)
        key = static_cast<std::uint16_t>(Key1 + (Keys() % 9) * 0x0101);
    else
        key = static_cast<std::uint16_t>(Keys());
    atTick = scripted::Now() + Keys() % 250;
    return true;
}

void Fail(const char *what) {
    if (++Broken <= 20) std::fprintf(stderr, "invariant broken after %" PRIu64 " keys: %s\n", KeysTaken, what);
}

void CheckInvariants() {
    ++KeysTaken;
    if (Game.Skill < 1 || Game.Skill > 10) Fail("Skill outside 1..10");
    if (Game.Fame < 0) Fail("Fame negative");
    if (Game.Money < 0) Fail("Money negative");
    if (Game.PoliceDistance < 0) Fail("PoliceDistance negative");
    if (MessageRow < 0 || MessageRow > 8) Fail("MessageRow outside 0..8");
    std::int32_t level = Game.RestockCount - 1;
    for (const StockItem &slot : Game.Stock) {
        bool saturated = slot.Price == 32767;
        std::int64_t unit = std::int64_t{50} * level;
        bool onLevel = slot.Price > 0 && slot.Price % unit == 0 && slot.Price / unit <= 5;
        if (!saturated && !onLevel) Fail("slot price not a multiple of 50 x its stock level");
    }
    if (Game.HaveWare && Game.WarePrice <= 0) Fail("a held ware without a price");
}

} // namespace

int main(int argc, char **argv) {
    std::uint64_t total = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
    std::uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
    Keys.seed(seed);
    KeysLeft = total;

    std::uint64_t games = 0, caught = 0, master = 0, lamer = 0;
    std::int32_t topMoney = 0, topFame = 0, topRestock = 0;
    auto start = std::chrono::steady_clock::now();
    while (KeysLeft > 0) {
        ZeroProgramState();
        scripted::Reset(seed * 1000003 + games);
        scripted::SetKeySource(NextKey);
        scripted::SetKeyObserver(CheckInvariants);
        try {
            RunGame();
        } catch (const scripted::ScriptEnded &) {
            break; // the keys ran out in the middle of a game
        }
        ++games;
        if (Game.PoliceDistance == 0)
            ++caught;
        else if (Game.Skill >= 10)
            ++master;
        else
            ++lamer;
        if (Game.Money > topMoney) topMoney = Game.Money;
        if (Game.Fame > topFame) topFame = Game.Fame;
        if (Game.RestockCount > topRestock) topRestock = Game.RestockCount;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("keys %" PRIu64 "  games %" PRIu64 " (caught %" PRIu64 ", master %" PRIu64 ", lamer %" PRIu64
                ")  top money %d  top fame %d  top restock %d  broken %" PRIu64 "  %.1f s\n",
                KeysTaken, games, caught, master, lamer, topMoney, topFame, topRestock, Broken, seconds);
    return Broken == 0 ? 0 : 1;
}
