// A whole run through RunGame: the start-up lines, the title, play, the choice of the ending
// and the final score screen with the grade.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "game/commands.h"
#include "game/lifecycle.h"
#include "game/rules.h"
#include "platform/common/score_file.h"
#include "tests/support.h"
#include "timer/tick_timer.h"
#include "ui/pictures.h"

namespace {

constexpr KeyCode KeySpace = 0x3920;
constexpr KeyCode KeyA = 0x611E;

struct Snapshot {
    ScreenSnapshot Screen;
    GameState State;
    std::uint64_t Now;
    bool TextMode;
    bool Ticks;
    std::size_t StdoutCount;
};
std::vector<Snapshot> Snapshots;
// Runs once, at the title's key: the start-up is done and play has not begun.
void (*AtTitle)() = nullptr;

void Record() {
    Snapshots.push_back({ScreenBuffer, Game, scripted::Now(), scripted::TextModeSet(), TickHandlerInstalled(),
                         scripted::StdoutLines().size()});
    if (Snapshots.size() == 1 && AtTitle) AtTitle();
}

const std::string LamerLast = "(67 ) minaitte   : YUADSFSADFFAAAAAAAAAAAAAAAAAAAHHH!!!!";
const std::string MasterPrompt = "vOiCE: Please press <aNY KeY> to continue.";
const std::string CaughtPrompt = Cp("<Öhm.. no jos nyt painasit jotain>"_cp);

class LifecycleTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        Snapshots.clear();
        AtTitle = nullptr;
        scripted::SetKeyObserver(Record);
    }
    void TearDown() override { AtTitle = nullptr; }
    // Keys for any ending: one that ends a pause, one for the last prompt.
    void EndingKeys() {
        scripted::PressKeyAt(KeySpace, 100000);
        scripted::PressKeyAt(KeySpace, 200000);
    }
    // What the BottomArea's last row said when the ending waited for its last key.
    std::string EndingShown() { return Snapshots.empty() ? "" : RowOf(Snapshots.back().Screen, 24); }
};

// One centred score line: text at its column in yellow, the rest of the row blank.
void ExpectScoreRow(int row, int col, const std::string &text) {
    SCOPED_TRACE(testing::Message() << "score row " << row);
    EXPECT_EQ(RowTrimmed(row), std::string(static_cast<std::size_t>(col), ' ') + text);
    for (int c = 0; c < 80; ++c) {
        bool inText = c >= col && c < col + static_cast<int>(text.size());
        ASSERT_EQ(AttrAt(c, row), inText ? 0x0E : 0x07) << c;
    }
}

TEST_F(LifecycleTest, StartUpLinesThenTheTitleWaitsForAKey) {
    scripted::PressKey(KeyEsc); // title
    scripted::PressKey(KeyEsc); // play
    EndingKeys();
    RunGame();

    // The bullet is code page 437's small square, byte 0xFE, on the terminal as in the game.
    const std::vector<std::string> lines = {"", Banner, "\xFE General initialization..",
                                            "\xFE Initializing interrupts...", "\xFE Game initialization..."};
    EXPECT_EQ(scripted::StdoutLines(), lines);

    ASSERT_GE(Snapshots.size(), 2u);
    const Snapshot &title = Snapshots[0];
    EXPECT_EQ(title.StdoutCount, 5u);
    EXPECT_TRUE(title.TextMode);
    EXPECT_TRUE(title.Ticks);
    for (std::size_t i = 0; i < title.Screen.size(); ++i) ASSERT_EQ(title.Screen[i], TitlePicture[i]) << i;
    EXPECT_EQ(title.State.Money, 500);
    EXPECT_EQ(title.State.Fame, 0);
    EXPECT_EQ(title.State.Skill, 1);
    EXPECT_EQ(title.State.PoliceDistance, 3000);
    EXPECT_EQ(title.State.RestockCount, 2);
    EXPECT_FALSE(title.State.GameOver);
    for (const StockItem &item : title.State.Stock) {
        EXPECT_GT(item.Name.Length, 0);
        EXPECT_FALSE(item.Sold);
    }

    // Play starts on a cleared screen with the panel and the menu drawn.
    const Snapshot &play = Snapshots[1];
    EXPECT_EQ(RowOf(play.Screen, 0), std::string(" ") + Banner);
    EXPECT_EQ(RowOf(play.Screen, 3), "  SKiLL...: 1 / 10");
    EXPECT_EQ(RowOf(play.Screen, 10), Cp("Päävalikko - Mitä teet nyt?"_cp));
    for (int i = 19 * 80; i < 25 * 80; ++i)
        ASSERT_EQ(play.Screen[static_cast<std::size_t>(i)], MakeCell(' ', 0x07)) << i;
}

TEST_F(LifecycleTest, EscAtOnceGivesTheLamerEndingAndTheStartingScores) {
    scripted::PressKey(KeyEsc);
    scripted::PressKey(KeyEsc);
    EndingKeys();
    const GameResult result = RunGame();
    EXPECT_EQ(EndingShown(), LamerLast);
    EXPECT_EQ(result.Money, 500);
    EXPECT_EQ(result.Fame, 0);
    EXPECT_EQ(result.Skill, 1);
    EXPECT_EQ(result.Grade, 0.0);
    EXPECT_EQ(result.End, GameEnd::Quit);

    ExpectScoreRow(0, 13, Banner);
    ExpectScoreRow(2, 26, "Rahhaa...........: 500 markkaa");
    ExpectScoreRow(3, 27, Cp("Kunnia & maine...: 0 pistettä"_cp));
    ExpectScoreRow(4, 29, "Taidot...........: 1 / 10");
    ExpectScoreRow(5, 30, "Yleinen arvosana :  0.0");
    for (int row : {1, 6, 7, 12, 19, 24})
        for (int col = 0; col < 80; ++col)
            ASSERT_EQ(ScreenBuffer[static_cast<std::size_t>(row * 80 + col)], MakeCell(' ', 0x07));

    EXPECT_EQ(CursorCol, 0);
    EXPECT_EQ(CursorRow, 7);
    EXPECT_TRUE(scripted::Released());
    EXPECT_EQ(scripted::ReleasedRow(), 7);
    EXPECT_FALSE(TickHandlerInstalled());
    EXPECT_EQ(scripted::StdoutLines().size(), 5u); // the clock came back: no error line
}

TEST_F(LifecycleTest, TypedAheadKeyReachesPlay) {
    scripted::PressKey(KeyA); // ends the title
    scripted::PressKey(Key8); // the first command
    scripted::PressKey(KeyEsc);
    EndingKeys();
    RunGame();
    ASSERT_GE(Snapshots.size(), 3u);
    EXPECT_EQ(RowOf(Snapshots[2].Screen, 24), "Sinulla ei ole tarpeeksi rahaa vinkin saamiseen!");
    EXPECT_EQ(EndingShown(), LamerLast);
}

TEST_F(LifecycleTest, TimeOnTheTitleBringsAtMostOnePressureStep) {
    scripted::PressKeyAt(KeyEsc, 1000);
    scripted::PressKeyAt(KeyEsc, 1000);
    EndingKeys();
    RunGame();
    EXPECT_EQ(Game.PoliceDistance, 2999);
}

TEST_F(LifecycleTest, KeysLeftWhenPlayEndsAreDiscardedBeforeTheEnding) {
    scripted::PressKey(KeyEsc);
    scripted::PressKey(KeyEsc);
    scripted::PressKey(KeyA);
    scripted::PressKey(KeyA);
    scripted::PressKeyAt(KeySpace, 100000);
    RunGame();
    // The story was typed out in full and the ending waited for the later key.
    EXPECT_EQ(EndingShown(), LamerLast);
    EXPECT_EQ(Snapshots.back().Now, 100000u);
    EXPECT_EQ(RowOf(Snapshots.back().Screen, 21),
              Cp("(190) PeeL0      : onX taala 11-13 vee ikäsiä tyttöjä??\?!"_cp));
}

struct EndingCase {
    const char *Name;
    void (*Setup)();
    std::uint64_t EscAt; // 0: no Esc needed
    const std::string *Shown;
    GameEnd End; // as the game hands it back
};

const EndingCase EndingCases[] = {
    {"lamer", [] {}, 1, &LamerLast, GameEnd::Quit},
    {"master", [] { Game.Skill = 10; }, 1, &MasterPrompt, GameEnd::Master},
    {"caught at the top level",
     [] {
         Game.Skill = 10;
         Game.PoliceDistance = 1;
     },
     201, &CaughtPrompt, GameEnd::Caught},
    {"surrender",
     [] {
         Game.Money = 0;
         Game.Skill = 10;
     },
     0, &CaughtPrompt, GameEnd::Surrendered},
};

class LifecycleEnding : public LifecycleTest, public testing::WithParamInterface<EndingCase> {};

TEST_P(LifecycleEnding, IsChosenByPoliceThenSkill) {
    const EndingCase &c = GetParam();
    AtTitle = c.Setup;
    scripted::PressKey(KeyEsc);
    if (c.EscAt != 0) scripted::PressKeyAt(KeyEsc, c.EscAt);
    EndingKeys();
    EXPECT_EQ(RunGame().End, c.End);
    EXPECT_EQ(EndingShown(), *c.Shown);
}

INSTANTIATE_TEST_SUITE_P(Lifecycle, LifecycleEnding, testing::ValuesIn(EndingCases), CaseName);

struct GradeCase {
    const char *Name;
    std::int32_t Fame, Money, Skill;
    int MoneyCol;
    std::string MoneyRow;
    int FameCol;
    std::string FameRow;
    std::string GradeRow;
};

constexpr std::string_view Fame10 = "Kunnia & maine...: 10 pistettä"_cp;
constexpr std::string_view Fame13 = "Kunnia & maine...: 13 pistettä"_cp;
const std::vector<GradeCase> GradeCases{
    {"fame 10, money 100, skill 1", 10, 100, 1, 26, "Rahhaa...........: 100 markkaa", 26, Cp(Fame10),
     "Yleinen arvosana : 54.3"},
    // 13 / 2 keeps its half: 0.3530865, where a whole-number division would show 0.3.
    {"fame 13, money 1, skill 2", 13, 1, 2, 27, "Rahhaa...........: 1 markkaa", 26, Cp(Fame13),
     "Yleinen arvosana :  0.4"},
};

class LifecycleGrade : public LifecycleTest, public testing::WithParamInterface<GradeCase> {};

TEST_P(LifecycleGrade, StandsOnTheScoreScreen) {
    // The title's hook is a plain function: it finds the case here.
    static const GradeCase *current;
    current = &GetParam();
    AtTitle = [] {
        Game.Fame = current->Fame;
        Game.Money = current->Money;
        Game.Skill = current->Skill;
    };
    scripted::PressKey(KeyEsc);
    scripted::PressKey(KeyEsc);
    EndingKeys();
    RunGame();
    ExpectScoreRow(2, current->MoneyCol, current->MoneyRow);
    ExpectScoreRow(3, current->FameCol, current->FameRow);
    ExpectScoreRow(5, 30, current->GradeRow);
}

INSTANTIATE_TEST_SUITE_P(Lifecycle, LifecycleGrade, testing::ValuesIn(GradeCases), CaseName);

TEST_F(LifecycleTest, LargeFameTimesMoneyDoesNotOverflow) {
    AtTitle = [] {
        Game.Fame = 100000;
        Game.Money = 100000;
        Game.Skill = 10;
    };
    scripted::PressKey(KeyEsc);
    scripted::PressKey(KeyEsc);
    EndingKeys();
    RunGame();
    EXPECT_EQ(EndingShown(), MasterPrompt);
    ExpectScoreRow(4, 28, "Taidot...........: 10 / 10");
    ExpectScoreRow(5, 27, "Yleinen arvosana : 54321000.0");
}

// The number a score row shows after its colon, as the player reads it.
std::string ShownNumber(int row) {
    const std::string text = RowTrimmed(row);
    const std::size_t from = text.find(": ");
    if (from == std::string::npos) return "";
    const std::size_t to = text.find_first_not_of(" 0123456789.", from + 2);
    std::string number = text.substr(from + 2, to == std::string::npos ? std::string::npos : to - from - 2);
    number.erase(0, number.find_first_not_of(' '));
    return number.substr(0, number.find_last_not_of(' ') + 1);
}

// Whether any screen seen at a key read held `text`: a story scrolls on before its last key.
bool EverShown(const std::string &text) {
    for (const Snapshot &shot : Snapshots)
        for (int row = 0; row < 25; ++row)
            if (RowOf(shot.Screen, row).find(text) != std::string::npos) return true;
    return false;
}

struct KeptCase {
    const char *Name;
    std::int32_t Money, Fame, Skill, PoliceDistance;
    std::uint64_t EscAt; // 0: the game ends without a second Esc
    std::string Story;   // a line only this ending tells
    GameEnd End;
};

// Money and fame differ everywhere, so a swap of the two shows.
const std::vector<KeptCase> KeptCases{
    {"quit", 1234, 56, 3, 3000, 1, LamerLast, GameEnd::Quit},
    {"master", 777, 88, 10, 3000, 1, MasterPrompt, GameEnd::Master},
    {"caught", 321, 65, 4, 1, 201, "Poliisit tulivat ja saivat sinut kiinni. Sait 10 vuoden",
     GameEnd::Caught},
    {"surrendered", 0, 0, 6, 3000, 0, Cp("päätit antautua polliisille. Sait 5 vuoden vankilatuomion"_cp),
     GameEnd::Surrendered},
};

class LifecycleKept : public LifecycleTest, public testing::WithParamInterface<KeptCase> {};

TEST_P(LifecycleKept, RecordInTheHallOfFameAgreesWithTheFinalScreen) {
    static const KeptCase *current;
    current = &GetParam();
    AtTitle = [] {
        Game.Money = current->Money;
        Game.Fame = current->Fame;
        Game.Skill = current->Skill;
        Game.PoliceDistance = current->PoliceDistance;
    };
    scripted::PressKey(KeyEsc);
    if (current->EscAt != 0) scripted::PressKeyAt(KeyEsc, current->EscAt);
    EndingKeys();
    const GameResult result = RunGame();

    // The record as the score file keeps it: formatted, then read back.
    scores::Record kept;
    ASSERT_EQ(
        scores::ParseRecord(scores::FormatRecord(scores::RecordOf(result, 1700000000, "pelaaja")), kept),
        scores::LineStatus::Record);

    EXPECT_TRUE(EverShown(current->Story)) << "the story told was another";
    EXPECT_EQ(kept.End, current->End);
    EXPECT_EQ(ShownNumber(2), std::to_string(kept.Money));
    EXPECT_EQ(ShownNumber(3), std::to_string(kept.Fame));
    EXPECT_EQ(ShownNumber(4), std::to_string(kept.Skill));
    const std::string grade = ShownNumber(5);
    ASSERT_FALSE(grade.empty());
    EXPECT_NEAR(kept.Grade, std::stod(grade), 0.05) << "shown " << grade;
    // The values chosen reach the screen: the comparison is not between two blanks.
    EXPECT_EQ(ShownNumber(2), std::to_string(current->Money));
    EXPECT_EQ(ShownNumber(3), std::to_string(current->Fame));
}

INSTANTIATE_TEST_SUITE_P(Lifecycle, LifecycleKept, testing::ValuesIn(KeptCases), CaseName);

TEST(FinalGradeTest, FormedFromTheFinalValues) {
    struct Case {
        std::int32_t Fame, Money, Skill;
        double Grade;
    };
    const std::int32_t top = std::numeric_limits<std::int32_t>::max();
    const std::vector<Case> cases{
        {10, 100, 1, 54.321},
        {0, 123456, 3, 0.0},
        {99, 0, 1, 0.0},
        {100000, 100000, 10, 54321000.0},
        // Fame x Money not a multiple of Skill: the division keeps its fraction.
        {10, 100, 3, 18.107},
        {13, 1, 2, 0.3530865},
        {1, 1, 4, 0.01358025},
        // top x top is 4611686014132420609, beyond 32 bits and exact in 64.
        {top, top, 1, 2.5051139597368723e17},
        {top, top, 7, 3.5787342281955316e16},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(FinalGrade(c.Fame, c.Money, c.Skill), c.Grade, c.Grade * 1e-12)
            << c.Fame << " x " << c.Money << " / " << c.Skill;
}

} // namespace
