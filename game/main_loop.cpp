// The main loop, its key table and the small commands 6 to 9.
#include "game/commands.h"
#include "game/game_state.h"
#include "game/rules.h"
#include "screen/keyboard.h"
#include "shop/shop_visit.h"
#include "timer/tick_timer.h"
#include "ui/language.h"
#include "ui/messages.h"
#include "ui/status.h"

KeyCode LastKey = 0;

namespace {

// The test is for more than this, so a step comes at 201 ticks, about 11 seconds at the PC timer's
// 18.2 ticks a second.
constexpr std::int32_t PressureTicks = 200;

// Keys 2 to 7 do nothing, without a message, when their condition here fails. Esc only raises
// GameOver; MainLoop still redraws before it returns.
void RunKeyCommand(KeyCode key) {
    switch (key) {
    case Key1:
        if (!Game.HaveWare)
            VisitShop();
        else
            BottomMessage("Sinulla on jo Warea!"_tr);
        break;
    case Key2:
        if (Game.HaveWare) CrackWare();
        break;
    case Key3:
        if (Game.HaveWare && Game.Bugs > 0) FixBugs();
        break;
    case Key4:
        if (Game.HaveWare) SellWare();
        break;
    case Key5:
        if (Game.HaveWare) UploadWare();
        break;
    case Key6:
        if (Game.HaveWare) DumpWare();
        break;
    case Key7:
        if (!Game.HaveWare && Game.Fame > 0) SellFame();
        break;
    case Key8:
        BuyHint();
        break;
    case Key9:
        MoveAway();
        break;
    case KeyEsc:
        Game.GameOver = true;
        break;
    default:
        // LastKey equals key here, since MainLoop stores the word just before the call.
        BottomMessage("Tuntematon avain 0x"_tr + HexWord(LastKey) + ". Win95 virhe 089!"_tr);
        break;
    }
}

} // namespace

// GameOver is tested once, at the end of a pass, so a key already waiting still runs after a
// pressure step that ended the game.
void MainLoop() {
    for (;;) {
        if (TickCount > PressureTicks) {
            PoliceCloser(1);
            // Zeroed rather than reduced by a step: however far the count ran on, one pass charges
            // one step.
            TickCount = 0;
        }
        if (KeyWaiting()) {
            LastKey = ReadKeyWord();
            RunKeyCommand(LastKey);
            ShowStatus();
            ShowMainMenu();
        }
        // Checked after the key's command, so spending the last money without any fame ends the
        // game in the same pass. The zero distance is what makes EndingOf choose Caught.
        if (Game.Money == 0 && Game.Fame == 0) {
            Game.PoliceDistance = 0;
            Game.GameOver = true;
        }
        if (Game.GameOver) return;
        // Nothing changes until a key comes or the next pressure step falls due.
        WaitForKeyOrTicksAbove(PressureTicks);
    }
}

void DumpWare() {
    // room: 30
    BottomMessage("Dumppasit warezin. "_tr + IntToStr(static_cast<std::uint16_t>(Game.WarePrice)) +
                  " markan tappio."_tr);
    Game.HaveWare = false;
}

void SellFame() {
    // Three markkaa a point, multiplied in 64 bits and then capped: 40 points bring 120, while
    // 800000000 points bring 2147483647.
    std::int32_t amount = SaturatingAdd(0, std::int64_t{Game.Fame} * 3);
    // room: 30, beside a number of at most 10 digits
    BottomMessage("Myit fAMEsi ja sait "_tr + LongToStr(amount) + " markkaa."_tr);
    Game.Money = SaturatingAdd(Game.Money, amount);
    Game.Fame = 0;
}

void BuyHint() {
    if (Game.Money < HintPrice) {
        BottomMessage("Sinulla ei ole tarpeeksi rahaa vinkin saamiseen!"_tr);
        return;
    }
    BottomMessage("oKay mIeS! tÄssäPä viNkkIsI..."_tr);
    Game.Money -= HintPrice;
    // The bounds are strict: a distance of exactly 300 gets the second message, and 50 or less
    // gets the last.
    std::int32_t d = Game.PoliceDistance;
    if (d > 300)
        BottomMessage("Polliisit ei ole lainkaan jäljilläsi."_tr);
    else if (d > 150)
        BottomMessage("Polttaa... ei pahasti."_tr);
    else if (d > 100)
        BottomMessage("Lähellä ovat, muuta jos pystyt!"_tr);
    else if (d > 50)
        BottomMessage("APUAAAA! Ne on jo melkein ovella!"_tr);
    else
        BottomMessage("Yksikin VIRHE niin käy huonosti!"_tr);
}

void MoveAway() {
    if (Game.Money < MovePrice) {
        BottomMessage("Sinulla ei ole tarpeeksi rahaa muuttoon!"_tr);
        return;
    }
    BottomMessage("Muutit uuteen majapaikkaan ja karistit polliisit"_tr);
    BottomMessage("Täydellisesti kintereiltäsi... hintana "_tr + IntToStr(MovePrice) + " mk."_tr);
    // The distance is replaced, not added to, so moving twice in a row gains nothing more.
    Game.PoliceDistance = MoveDistance;
    Game.Money -= MovePrice;
}
