// Start-up, the title, the hand-over to the main loop, the ending and the final score screen.
#include "game/lifecycle.h"

#include "game/commands.h"
#include "game/game_state.h"
#include "game/random.h"
#include "game/rules.h"
#include "platform/platform.h"
#include "screen/keyboard.h"
#include "screen/text_screen.h"
#include "timer/tick_timer.h"
#include "ui/endings.h"
#include "ui/language.h"
#include "ui/messages.h"
#include "ui/pictures.h"
#include "ui/status.h"

namespace {

// VGA text attribute: black background in the high digit, yellow text in the low one.
constexpr std::uint8_t ScoreAttr = 0x0E;

// Sets only the fields that need a starting value and relies on the rest, such as HaveWare and
// Bugs, being zero already. That holds for the first game of a process; a later one has to come
// through RunGameAfresh, which clears the state first.
void StartUp() {
    // The shell has refused a language there is no catalogue of; the game stays Finnish then.
    texts::Choose(platform::TextLanguage());
    InitScreenUnit();
    platform::WriteStdoutLine("");
    platform::WriteStdoutLine(texts::Translated(Banner));
    platform::WriteStdoutLine("■ General initialization.."_tr);
    TickCount = 0;
    OldTimerVector = 0;
    platform::WriteStdoutLine("■ Initializing interrupts..."_tr);
    InstallTickHandler();
    platform::WriteStdoutLine("■ Game initialization..."_tr);
    Randomize(platform::RandomSeed());
    // Set before RestockShop, because the count multiplies all stock prices and is still 0 here.
    Game.RestockCount = 1;
    RestockShop();
    Game.Skill = StartSkill;
    Game.Money = StartMoney;
    Game.Fame = StartFame;
    Game.PoliceDistance = StartPoliceDistance;
    Game.GameOver = false;
    SetTextMode();
    ReadScreenGeometry();
    PutBlock(0, 0, 80, 25, TitlePicture.data());
    PutCaptions(TitlePicture.data());
    ReadKeyWord();
    ClearScreen(0x07);
    ShowStatus();
    ShowMainMenu();
}

void PlayEnding() {
    FlushKeys();
    switch (EndingOf(Game)) {
    case Ending::Caught:
        CaughtEnding();
        break;
    case Ending::Master:
        MasterEnding();
        break;
    case Ending::Lamer:
        LamerEnding();
        break;
    }
}

void ShowFinalScore() {
    ClearScreen(0x07);
    double grade = FinalGrade(Game.Fame, Game.Money, Game.Skill);
    WriteCentered(-1, 0, texts::Translated(Banner), ScoreAttr);
    WriteCentered(-1, 2, "Rahhaa...........: "_tr + LongToStr(Game.Money) + " markkaa"_tr, ScoreAttr);
    WriteCentered(-1, 3, "Kunnia & maine...: "_tr + LongToStr(Game.Fame) + " pistettä"_tr, ScoreAttr);
    WriteCentered(-1, 4, "Taidot...........: "_tr + LongToStr(Game.Skill) + " / "_tr + LongToStr(TopSkill),
                  ScoreAttr);
    WriteCentered(-1, 5, "Yleinen arvosana : "_tr + RealToStr(grade, 4, 1), ScoreAttr);
}

} // namespace

// The order decides: a distance of 0 means Caught even at top skill, and Lamer takes whatever is
// left, such as leaving with Esc below top skill.
Ending EndingOf(const GameState &game) {
    if (game.PoliceDistance == 0) return Ending::Caught;
    if (game.Skill >= TopSkill) return Ending::Master;
    return Ending::Lamer;
}

GameEnd EndOf(const GameState &game) {
    switch (EndingOf(game)) {
    case Ending::Caught:
        // MainLoop itself sets the distance to 0 when money and fame are both gone, so those two
        // zeros tell a surrender from an arrest.
        return game.Money == 0 && game.Fame == 0 ? GameEnd::Surrendered : GameEnd::Caught;
    case Ending::Master:
        return GameEnd::Master;
    case Ending::Lamer:
        break;
    }
    return GameEnd::Quit;
}

// Fame 100, money 5000 and skill 5 give 500000 / 5 / 10 * 0.54321 = 5432.1. Fame or money at 0
// makes the grade 0; skill is a divisor and must not be 0.
double FinalGrade(std::int32_t fame, std::int32_t money, std::int32_t skill) {
    // The product needs 64 bits: a long game passes 32 bits easily.
    std::int64_t product = std::int64_t{fame} * money;
    double grade = static_cast<double>(product) / skill;
    grade = grade / 10;
    return grade * 0.54321;
}

GameResult RunGame() {
    StartUp();
    MainLoop();
    PlayEnding();
    ShowFinalScore();
    // ReleaseScreen is handed the cursor row, so the cursor first goes below the score lines,
    // which end on row 5.
    SetCursor(0, 7);
    RemoveTickHandler();
    platform::Present(ScreenBuffer.data());
    platform::ReleaseScreen(CursorRow);
    return {Game.Money, Game.Fame, Game.Skill, FinalGrade(Game.Fame, Game.Money, Game.Skill), EndOf(Game)};
}

GameResult RunGameAfresh() {
    ZeroProgramState();
    return RunGame();
}
