#include "game/game_state.h"

#include "game/commands.h"
#include "screen/text_screen.h"
#include "timer/tick_timer.h"
#include "ui/messages.h"

GameState Game{};

void ZeroProgramState() {
    Game = GameState{};
    LastKey = 0;
    MessageRow = 0;
    TickCount = 0;
    OldTimerVector = 0;
    ScreenBuffer.fill(0);
}
