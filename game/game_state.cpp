/*
 * Holds the one Game record and resets it together with the key, screen, tick and message state,
 * so one process can play several games.
 */
#include "game/game_state.h"

#include "game/commands.h"
#include "game/random.h"
#include "screen/keyboard.h"
#include "screen/text_screen.h"
#include "timer/tick_timer.h"
#include "ui/language.h"
#include "ui/messages.h"

GameState Game{};

void ZeroProgramState() {
    Game = GameState{};
    LastKey = 0;
    MessageRow = 0;
    ZeroTickState();
    ScreenBuffer.fill(0);
    CursorCol = CursorRow = 0;
    KeyBuffer.Clear();
    ClearForcedDraws();
    texts::Choose("fi");
}
