// Fame and the police pursuit: every change comes with a message, the police ones sometimes
// with a feeling that hints at how near they are.
#include "game/commands.h"
#include "game/game_state.h"
#include "game/random.h"
#include "ui/language.h"
#include "ui/messages.h"

void FameUp(std::int16_t amount) {
    // room: 30, beside a number of at most 5 digits
    BottomMessage("Famesi NOUSI "_tr + IntToStr(static_cast<std::uint16_t>(amount)) + " pistettä!"_tr);
    Game.Fame = SaturatingAdd(Game.Fame, amount);
}

void FameDown(std::int16_t amount) {
    if (Game.Fame == 0) {
        BottomMessage("lllAmer! kUinKa aLaS sInÄ vOiTKaaN mEnnÄ?"_tr);
    } else if (amount < Game.Fame) {
        // room: 30
        BottomMessage("Famesi VÄHENI "_tr + IntToStr(static_cast<std::uint16_t>(amount)) + " pistettä!"_tr);
        Game.Fame -= amount;
    } else {
        BottomMessage("Tunnet itsesi jälleen lameriksi."_tr);
        Game.Fame = 0;
    }
}

void PoliceAway(std::int16_t amount) {
    // The draw comes first, on every call; the test looks at the distance before this change.
    if (Random(10) < 5 && Game.PoliceDistance > 100)
        BottomMessage("Sinulle tuli yhtäkkiä oudon helpottunut olo..."_tr);
    Game.PoliceDistance = SaturatingAdd(Game.PoliceDistance, amount);
}

void PoliceCloser(std::int16_t amount) {
    if (Random(10) < 5 && Game.PoliceDistance < 100)
        BottomMessage("Kummallinen painostava tunne masentaa sinua..."_tr);
    if (amount < Game.PoliceDistance) {
        Game.PoliceDistance -= amount;
    } else {
        Game.PoliceDistance = 0;
        Game.GameOver = true;
    }
}
