// Fame and the police pursuit: every change comes with a message, the police ones sometimes
// with a feeling that hints at how near they are.
#include "game/commands.h"
#include "game/game_state.h"
#include "game/random.h"
#include "ui/messages.h"

void FameUp(std::int16_t amount) {
    BottomMessage("Famesi NOUSI "_cp + IntToStr(static_cast<std::uint16_t>(amount)) + " pistettä!"_cp);
    Game.Fame = SaturatingAdd(Game.Fame, amount);
}

void FameDown(std::int16_t amount) {
    if (Game.Fame == 0) {
        BottomMessage("lllAmer! kUinKa aLaS sInÄ vOiTKaaN mEnnÄ?"_cp);
    } else if (amount < Game.Fame) {
        BottomMessage("Famesi VÄHENI "_cp + IntToStr(static_cast<std::uint16_t>(amount)) + " pistettä!"_cp);
        Game.Fame -= amount;
    } else {
        BottomMessage("Tunnet itsesi jälleen lameriksi."_cp);
        Game.Fame = 0;
    }
}

void PoliceAway(std::int16_t amount) {
    // The draw comes first, on every call; the test looks at the distance before this change.
    if (Random(10) < 5 && Game.PoliceDistance > 100)
        BottomMessage("Sinulle tuli yhtäkkiä oudon helpottunut olo..."_cp);
    Game.PoliceDistance = SaturatingAdd(Game.PoliceDistance, amount);
}

void PoliceCloser(std::int16_t amount) {
    if (Random(10) < 5 && Game.PoliceDistance < 100)
        BottomMessage("Kummallinen painostava tunne masentaa sinua..."_cp);
    if (amount < Game.PoliceDistance) {
        Game.PoliceDistance -= amount;
    } else {
        Game.PoliceDistance = 0;
        Game.GameOver = true;
    }
}
