#include "ui/status.h"

#include <array>
#include <string_view>

#include "game/game_state.h"
#include "game/rules.h"
#include "screen/keyboard.h"
#include "screen/text_screen.h"
#include "ui/messages.h"

namespace {

constexpr std::uint8_t TitleBarAttr = 0x70;
constexpr std::uint8_t StatusPanelAttr = 0x1F;

constexpr auto ProtectionWords = std::to_array<std::string_view>({"Ei", "On"});
static_assert(ProtectionWords.size() == 2);

// The rating shown after the price: 32-bit division truncating toward zero.
std::int32_t PricePoints(std::int32_t price) { return price / 20 + 50; }

} // namespace

void ShowStatus() {
    FillRect(0, 0, ScreenCols - 1, 0, ' ', TitleBarAttr);
    WriteText(1, 0, Banner);
    FillRect(0, 1, ScreenCols - 1, 9, ' ', StatusPanelAttr);

    WriteText(2, 2, "fAME....: "_cp + LongToStr(Game.Fame) + " pojoa"_cp);
    WriteText(2, 3, "SKiLL...: "_cp + LongToStr(Game.Skill) + " / "_cp + LongToStr(TopSkill));
    WriteText(2, 4, "MoN3Y...: "_cp + LongToStr(Game.Money) + " markkaa"_cp);
    if (!Game.HaveWare) {
        WriteText(2, 6, "EI ooo wAREzIii! Suppplaa H3Tii!"_cp);
        return;
    }
    WriteText(2, 5,
              "WaReZZ..: "_cp + LongToStr(Game.WareHours) + " tuntia, "_cp + LongToStr(Game.WareMinutes) +
                  " minuuttia"_cp);
    WriteText(12, 6, "\""_cp + Game.WareName + "\""_cp);
    WriteText(12, 7,
              "Hinta: "_cp + LongToStr(Game.WarePrice) + " markkaa, MiKRoBiTTi: "_cp +
                  LongToStr(PricePoints(Game.WarePrice)) + " pointZ."_cp);
    WriteText(2, 8, PString("Suojaus.: "_cp) + ProtectionWords[Game.WareProtected ? 1 : 0] + " suojattu"_cp);
}

void ShowMainMenu() {
    ClearMessageWindow();
    MessageLine("Päävalikko - Mitä teet nyt?"_cp);
    if (!Game.HaveWare) {
        MessageLine("[ 1 ] ∙∙∙ Supplaa ohjelma"_cp);
        NextMessageRow();
        if (Game.Fame > 0)
            MessageLine("[ 7 ] ∙∙∙ Myy fAMEsi "_cp +
                        LongToStr(SaturatingAdd(0, std::int64_t{Game.Fame} * 3)) + ":llä markalla."_cp);
    } else {
        MessageLine("[ 2 ] ∙∙∙ Kräkkää ohjelma"_cp);
        MessageLine("[ 3 ] ∙∙∙ Tarkista bugit"_cp);
        MessageLine("[ 4 ] ∙∙∙ Myy warezia"_cp);
        MessageLine("[ 5 ] ∙∙∙ Uppaa distroon"_cp);
        MessageLine("[ 6 ] ∙∙∙ Dumppaa warez"_cp);
    }
    MessageLine("[ 8 ] ∙∙∙ Kysele vihjeitä polliisista   (Hinta: "_cp + IntToStr(HintPrice) + " MK)"_cp);
    MessageLine("[ 9 ] ∙∙∙ Muuta muualle                 (Hinta: "_cp + IntToStr(MovePrice) + " MK)"_cp);
    MessageLine("[ESC] ∙∙∙ Lopeta peli"_cp);
}
