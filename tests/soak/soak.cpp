// Soak: millions of random keys through whole games on the scripted platform, the game restarted
// whenever it ends, the game's invariants checked before every key it takes. Build it under the
// asan preset for the sanitizers to watch too.
//
//   zoltari_soak [keys (default 1000000)] [seed (default 1)]
#include <array>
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

std::mt19937_64 KeyDraws;
std::uint64_t KeysLeft = 0;
std::uint64_t KeysTaken = 0;
std::uint64_t Broken = 0;

// A deal as a player makes it: visit the shop, buy (mostly the dearest ware the money allows,
// which is what raises the skill), crack, usually fix, then sell while the ware is fresh or
// else upload it, and dump what is left. Each step picks its key when it is taken, from the
// state the game is in then. Without deals the random keys seldom get past the first restock.
enum class Step : std::uint8_t { Shop, Buy, Crack, Fix, Trade, Dump };
std::array<Step, 8> Plan{};
std::size_t PlanLength = 0, PlanNext = 0;

KeyCode SlotKey(int slot) { return static_cast<KeyCode>(Key1 + (slot - 1) * 0x0101); }

int DearestAffordable() {
    int best = 0;
    for (int k = 1; k <= static_cast<int>(Game.Stock.size()); ++k) {
        const StockItem &slot = Game.Stock[static_cast<std::size_t>(k - 1)];
        if (!slot.Sold && slot.Price <= Game.Money &&
            (best == 0 || slot.Price > Game.Stock[static_cast<std::size_t>(best - 1)].Price))
            best = k;
    }
    return best;
}

void PlanDeal() {
    PlanLength = PlanNext = 0;
    if (!Game.HaveWare) {
        Plan[PlanLength++] = Step::Shop;
        Plan[PlanLength++] = Step::Buy;
    }
    Plan[PlanLength++] = Step::Crack;
    if (KeyDraws() % 4 != 0) Plan[PlanLength++] = Step::Fix;
    Plan[PlanLength++] = Step::Trade;
    Plan[PlanLength++] = Step::Dump;
}

KeyCode KeyOf(Step step) {
    switch (step) {
    case Step::Shop:
        return Key1;
    case Step::Buy: {
        int slot = KeyDraws() % 4 != 0 ? DearestAffordable() : 0;
        return SlotKey(slot != 0 ? slot : static_cast<int>(KeyDraws() % 5) + 1);
    }
    case Step::Crack:
        return Key2;
    case Step::Fix:
        return Key3;
    case Step::Trade: {
        std::int64_t minutes = std::int64_t{Game.WareHours} * 60 + Game.WareMinutes;
        bool fresh = minutes < 220 && Game.Bugs == 0;
        if (KeyDraws() % 6 == 0) fresh = !fresh;
        return fresh ? Key4 : Key5;
    }
    case Step::Dump:
        break;
    }
    return Game.HaveWare && KeyDraws() % 2 == 0 ? Key6 : Key4;
}

// Deals for over a third of the keys, between them the game's own keys, now and then anything at
// all; Esc is rare so games last.
bool NextKey(std::uint16_t &key, std::uint64_t &atTick) {
    if (KeysLeft == 0) return false;
    --KeysLeft;
    if (PlanNext == PlanLength && KeyDraws() % 8 == 0) PlanDeal();
    if (PlanNext < PlanLength) {
        key = KeyOf(Plan[PlanNext++]);
        atTick = scripted::Now() + KeyDraws() % 20;
        return true;
    }
    std::uint64_t r = KeyDraws() % 1000;
    if (r < 4)
        key = KeyEsc;
    else if (r < 850)
        key = static_cast<std::uint16_t>(Key1 + (KeyDraws() % 9) * 0x0101);
    else
        key = static_cast<std::uint16_t>(KeyDraws());
    atTick = scripted::Now() + KeyDraws() % 250;
    return true;
}

void Fail(const char *what) {
    if (++Broken <= 20)
        std::fprintf(stderr, "invariant broken after %" PRIu64 " keys: %s\n", KeysTaken, what);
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
    KeyDraws.seed(seed);
    KeysLeft = total;

    std::uint64_t games = 0, caught = 0, master = 0, lamer = 0;
    std::int32_t topMoney = 0, topFame = 0, topRestock = 0;
    auto start = std::chrono::steady_clock::now();
    while (KeysLeft > 0) {
        ZeroProgramState();
        scripted::Reset(seed * 1000003 + games);
        PlanLength = PlanNext = 0;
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
