// Cracking (key 2) and bug fixing (key 3): both take game time, added to the ware's age.
#include <cmath>

#include "game/commands.h"
#include "game/game_state.h"
#include "game/random.h"
#include "game/rules.h"
#include "ui/language.h"
#include "ui/messages.h"

namespace {

constexpr double TeachingCrackHours = 2.0;

} // namespace

void AddWorkTime(double hours) {
    double whole = std::trunc(hours);
    Game.WareHours = SaturatingAdd(Game.WareHours, static_cast<std::int64_t>(whole));
    // The minutes are never carried into hours: WareMinutes may pass 59 and just grows.
    Game.WareMinutes = SaturatingAdd(Game.WareMinutes, std::llround((hours - whole) * 60));
}

void CrackWare() {
    if (!Game.WareProtected) {
        BottomMessage("Tätä ei tarvi enää kräkätä!"_tr);
        return;
    }
    Game.WareTime = Game.WarePrice / (Game.Skill * 50.0);
    AddWorkTime(Game.WareTime);
    Game.WareProtected = false;
    Game.Bugs = Random(6) + 41 - 2 * Game.Skill;
    BottomMessage("Ohjelma kräkätty. Aikaa kului "_tr + RealToStr(Game.WareTime, 3, 2) + " tuntia."_tr);
    if (Game.WareTime >= TeachingCrackHours) {
        if (Game.Skill < TopSkill) {
            ++Game.Skill;
            BottomMessage("vOiCE: Welcome to experience level "_tr +
                          IntToStr(static_cast<std::uint16_t>(Game.Skill)) + "!!"_tr);
        } else {
            Game.GameOver = true;
        }
    }
    ScrollBottom();
}

void FixBugs() {
    if (Game.WareProtected) {
        BottomMessage("Murra ensin suojaus!"_tr);
        return;
    }
    // In this order, in real arithmetic: one bug takes 0.1 hour at Skill 1, 0.01 at Skill 10.
    Game.WareTime = ((11 - Game.Skill) / 10.0 * Game.Bugs) / 10.0;
    AddWorkTime(Game.WareTime);
    BottomMessage(IntToStr(static_cast<std::uint16_t>(Game.Bugs)) +
                  " bugia löydetty ja poistettu ajassa "_tr + RealToStr(Game.WareTime, 3, 2) + " tuntia."_tr);
    Game.Bugs = 0;
    ScrollBottom();
}
