/*
 * Draws the upper part of the screen from the Game state and, below it, the list of commands.
 * ShowStatus writes at fixed positions over freshly filled rows, while ShowMainMenu goes through
 * the message window and its row counter. Both branch on whether a ware is held.
 */
#include "ui/status.h"

#include <array>
#include <string_view>

#include "game/game_state.h"
#include "game/rules.h"
#include "screen/keyboard.h"
#include "screen/text_screen.h"
#include "ui/language.h"
#include "ui/messages.h"

namespace {

constexpr std::uint8_t TitleBarAttr = 0x70;
constexpr std::uint8_t StatusPanelAttr = 0x1F;

// room: 3
constexpr auto ProtectionWords = std::to_array<std::string_view>({"Ei"_cp, "On"_cp});
static_assert(ProtectionWords.size() == 2);

// The rating shown after the price: 32-bit division truncating toward zero.
std::int32_t PricePoints(std::int32_t price) { return price / 20 + 50; }

} // namespace

// The fills come first: they wipe longer old values and set the colours, which WriteText is not
// given.
void ShowStatus() {
    FillRect(0, 0, ScreenCols - 1, 0, ' ', TitleBarAttr);
    WriteText(1, 0, texts::Translated(Banner));
    FillRect(0, 1, ScreenCols - 1, 9, ' ', StatusPanelAttr);

    WriteText(2, 2, "fAME....: "_tr + LongToStr(Game.Fame) + " pojoa"_tr);
    WriteText(2, 3, "SKiLL...: "_tr + LongToStr(Game.Skill) + " / "_tr + LongToStr(TopSkill));
    WriteText(2, 4, "MoN3Y...: "_tr + LongToStr(Game.Money) + " markkaa"_tr);
    if (!Game.HaveWare) {
        WriteText(2, 6, "EI ooo wAREzIii! Suppplaa H3Tii!"_tr);
        return;
    }
    WriteText(2, 5,
              "WaReZZ..: "_tr + LongToStr(Game.WareHours) + " tuntia, "_tr + LongToStr(Game.WareMinutes) +
                  " minuuttia"_tr);
    WriteText(12, 6, "\""_tr + Game.WareName + "\""_tr);
    // PricePoints rates a price of 100 as 100 / 20 + 50 = 55; a price of 119 also gives 55.
    WriteText(12, 7,
              "Hinta: "_tr + LongToStr(Game.WarePrice) + " markkaa, MiKRoBiTTi: "_tr +
                  LongToStr(PricePoints(Game.WarePrice)) + " pointZ."_tr);
    // room: 20
    WriteText(2, 8,
              PString("Suojaus.: "_tr) + texts::Translated(ProtectionWords[Game.WareProtected ? 1 : 0]) +
                  " suojattu"_tr);
}

void ShowMainMenu() {
    ClearMessageWindow();
    MessageLine("Päävalikko - Mitä teet nyt?"_tr);
    if (!Game.HaveWare) {
        MessageLine("[ 1 ] ∙∙∙ Supplaa ohjelma"_tr);
        NextMessageRow();
        // The price is three times Fame, multiplied in 64 bits: a Fame of 1,000,000,000 makes
        // 3,000,000,000, more than 32 signed bits hold, before SaturatingAdd gets it.
        if (Game.Fame > 0)
            // room: 30
            MessageLine("[ 7 ] ∙∙∙ Myy fAMEsi "_tr +
                        LongToStr(SaturatingAdd(0, std::int64_t{Game.Fame} * 3)) + ":llä markalla."_tr);
    } else {
        MessageLine("[ 2 ] ∙∙∙ Kräkkää ohjelma"_tr);
        MessageLine("[ 3 ] ∙∙∙ Tarkista bugit"_tr);
        MessageLine("[ 4 ] ∙∙∙ Myy warezia"_tr);
        MessageLine("[ 5 ] ∙∙∙ Uppaa distroon"_tr);
        MessageLine("[ 6 ] ∙∙∙ Dumppaa warez"_tr);
    }
    // With a ware held the menu comes to nine lines, exactly the window's rows 10 to 18 on a
    // 25-row screen; one more would wrap round onto the heading.
    MessageLine("[ 8 ] ∙∙∙ Kysele vihjeitä polliisista   (Hinta: "_tr + IntToStr(HintPrice) + " MK)"_tr);
    MessageLine("[ 9 ] ∙∙∙ Muuta muualle                 (Hinta: "_tr + IntToStr(MovePrice) + " MK)"_tr);
    MessageLine("[ESC] ∙∙∙ Lopeta peli"_tr);
}
