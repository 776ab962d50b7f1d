// The three endings: a picture over the upper rows and a story typed into the BottomArea one
// character per tick; a key hurries the rest out, and each ending ends on a key.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "screen/keyboard.h"
#include "tests/support.h"
#include "timer/tick_timer.h"
#include "ui/endings.h"
#include "ui/pictures.h"

namespace {

constexpr KeyCode KeySpace = 0x3920;

constexpr std::array<std::string_view, 4> Chat{
    "(190) PeeL0      : onX taala 11-13 vee ikäsiä tyttöjä??\?!"_cp,
    "(34 ) c0derel    : meilla on nyt oma gruuppi: SiSTA",
    "(1  ) ):poh:(    ! olokaapa ny kunnolla!",
    "(67 ) minaitte   : YUADSFSADFFAAAAAAAAAAAAAAAAAAAHHH!!!!",
};
constexpr std::array<std::string_view, 3> Surrender{
    "Sinulta loppuivat kaikki rahat ja koska fAMEkin oli nollassa,",
    "päätit antautua polliisille. Sait 5 vuoden vankilatuomion"_cp,
    "ohjelmien rikollisesta kopioimisesta.",
};
constexpr std::array<std::string_view, 2> Capture{
    "Poliisit tulivat ja saivat sinut kiinni. Sait 10 vuoden",
    "vankilatuomion ohjelmien rikollisesta kopioimisesta.",
};
constexpr std::string_view Q1 = "\"Minä palvelen ja kunnioitan yhteiskuntaa ja sen Suurta Johtajaa.\""_cp;
constexpr std::string_view Q2 = "\"Sillä hän on Maailman Herra ja Johtaa Meidät Valoon.\""_cp;
constexpr std::string_view Q3 = "\"Elämäni Sinulle Hurmo!!\""_cp;
constexpr std::string_view CaughtPrompt = "<Öhm.. no jos nyt painasit jotain>"_cp;

constexpr std::string_view M1 = "Istut yksin huoneessasi ja yhtäkkiä tulee aivan valoisaa, jopa"_cp;
constexpr std::string_view M2 = "huonekalut alkavat hohtaa valoa! Jyrisevä ja mahtava ääni alkaa"_cp;
constexpr std::string_view M3 = "puhua sinulle Kielillä:"_cp;
constexpr std::string_view V1 = "vOiCE: You have already gained the highest level of experience";
constexpr std::string_view V2 = "vOiCE: and becomed The Master Of Cracking! As a reward for your";
constexpr std::string_view V3 = "vOiCE: hard work for The UnderGround Society, You gain The Goddish";
constexpr std::string_view V4 = "vOiCE: Level Of Experience, That No Mortal Has Reached Before!";
constexpr std::string_view E1 = "Elät elämäsi onnellisena loppuun jumalaisena olentona, jolle minkään"_cp;
constexpr std::string_view E2 = "suojauksen purkaminen ei ole mahdotonta, vaan napinpainallus.";
constexpr std::array<std::string_view, 9> MasterStory{M1, M2, M3, V1, V2, V3, V4, E1, E2};
constexpr std::string_view MasterPrompt = "vOiCE: Please press <aNY KeY> to continue.";

// The characters of the first `count` lines: one tick each.
template <std::size_t N>
std::uint64_t Chars(const std::array<std::string_view, N> &lines, std::size_t count) {
    std::uint64_t n = 0;
    for (std::size_t i = 0; i < count; ++i) n += lines[i].size();
    return n;
}

// Six BottomArea rows, oldest first, as std::string for comparing with BottomRows().
std::vector<std::string> Rows(std::initializer_list<std::string_view> rows) {
    return std::vector<std::string>(rows.begin(), rows.end());
}

// The screen each time the game took a key.
std::vector<ScreenSnapshot> KeyScreens;
void RecordScreen() { KeyScreens.push_back(ScreenBuffer); }

class EndingsTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        Restart();
    }
    // A fresh script with ticks counting and the screen full of what play left behind.
    void Restart() {
        scripted::Reset();
        InstallTickHandler();
        KeyScreens.clear();
        scripted::SetKeyObserver(RecordScreen);
        for (int row = 0; row < 25; ++row) FillRect(0, row, 79, row, '#', 0x4C);
    }
    // The picture stands on the top rows; under a short one the rows down to 18 are blank.
    template <std::size_t N> void ExpectPicture(const std::array<Cell, N> &picture) {
        for (std::size_t i = 0; i < N; ++i) ASSERT_EQ(ScreenBuffer[i], picture[i]) << "cell " << i;
        for (std::size_t i = N; i < 19 * 80; ++i)
            ASSERT_EQ(ScreenBuffer[i], MakeCell(' ', 0x07)) << "cell " << i;
    }
};

TEST_F(EndingsTest, LamerTypesTheChatAndWaitsForAKey) {
    EXPECT_THROW(LamerEnding(), scripted::ScriptEnded);
    EXPECT_EQ(scripted::Now(), Chars(Chat, 4)); // one tick per character
    EXPECT_EQ(BottomRows(), Rows({"", "", Chat[0], Chat[1], Chat[2], Chat[3]}));
    ExpectPicture(LamerPicture);

    Restart();
    scripted::PressKeyAt(KeySpace, 5000);
    LamerEnding();
    EXPECT_EQ(scripted::Now(), 5000u);
    EXPECT_FALSE(KeyWaiting());
    EXPECT_EQ(BottomRows(), Rows({"", "", Chat[0], Chat[1], Chat[2], Chat[3]}));
}

TEST_F(EndingsTest, LamerIsEndedByTheKeyThatHurriedIt) {
    scripted::PressKeyAt(KeySpace, 10);
    LamerEnding(); // no second key is needed
    EXPECT_EQ(scripted::Now(), 10u);
    EXPECT_EQ(BottomRows(), Rows({"", "", Chat[0].substr(0, 10), Chat[1], Chat[2], Chat[3]}));
    ExpectPicture(LamerPicture);
}

struct SentenceCase {
    const char *Name;
    std::int32_t Money;
    std::int32_t Fame;
    bool Surrender;
};

class CaughtSentence : public EndingsTest, public testing::WithParamInterface<SentenceCase> {};

TEST_P(CaughtSentence, IsTheSurrenderOnlyWhenMoneyAndFameAreBothZero) {
    const SentenceCase &c = GetParam();
    Game.Money = c.Money;
    Game.Fame = c.Fame;
    // Without a key the first pause never ends.
    EXPECT_THROW(CaughtEnding(), scripted::ScriptEnded);
    if (c.Surrender) {
        EXPECT_EQ(BottomRows(), Rows({"", "", "", Surrender[0], Surrender[1], Surrender[2]}));
        EXPECT_EQ(scripted::Now(), Chars(Surrender, 3));
    } else {
        EXPECT_EQ(BottomRows(), Rows({"", "", "", "", Capture[0], Capture[1]}));
        EXPECT_EQ(scripted::Now(), Chars(Capture, 2));
    }
    ExpectPicture(CaughtPicture);
}

INSTANTIATE_TEST_SUITE_P(Endings, CaughtSentence,
                         testing::Values(SentenceCase{"money 0, fame 0", 0, 0, true},
                                         SentenceCase{"money 5, fame 0", 5, 0, false},
                                         SentenceCase{"money 0, fame 5", 0, 5, false},
                                         SentenceCase{"money 5, fame 5", 5, 5, false}),
                         CaseName);

TEST_F(EndingsTest, CaughtKeyInThePauseShowsTheRestAtOnceThenThePromptWaits) {
    Game.Money = 500;
    scripted::PressKeyAt(KeySpace, 3000);
    EXPECT_THROW(CaughtEnding(), scripted::ScriptEnded);
    EXPECT_EQ(scripted::Now(), 3000u); // nothing after the key took a tick
    EXPECT_FALSE(KeyWaiting());        // the key was discarded before the prompt
    // The key came in the pause after the capture; the quotes followed at once and the discard
    // took it before the prompt.
    EXPECT_EQ(BottomOf(KeyScreens.front()), Rows({"", "", "", "", Capture[0], Capture[1]}));
    EXPECT_EQ(BottomRows(), Rows({"", Q2, "", Q3, "", CaughtPrompt}));
    ExpectPicture(CaughtPicture);

    // A fresh key ends it.
    Restart();
    Game.Money = 500;
    scripted::PressKeyAt(KeySpace, 3000);
    scripted::PressKeyAt(KeySpace, 4000);
    CaughtEnding();
    EXPECT_EQ(scripted::Now(), 4000u);
    EXPECT_EQ(BottomRows(), Rows({"", Q2, "", Q3, "", CaughtPrompt}));

    // Two keys at once: the discard before the prompt looks for the second one after taking the
    // first and so shows the story's end, the first loyalty line and the blank row after the
    // prison paragraph included.
    Restart();
    Game.Money = 500;
    scripted::PressKeyAt(KeySpace, 3000);
    scripted::PressKeyAt(KeySpace, 3000);
    EXPECT_THROW(CaughtEnding(), scripted::ScriptEnded);
    ASSERT_EQ(KeyScreens.size(), 2u);
    EXPECT_EQ(BottomOf(KeyScreens[1]), Rows({"", Q1, "", Q2, "", Q3}));
    EXPECT_EQ(BottomRows(), Rows({"", Q2, "", Q3, "", CaughtPrompt}));
}

TEST_F(EndingsTest, CaughtKeyDuringTheSentenceAlsoEndsThePauses) {
    scripted::PressKeyAt(KeySpace, 10);
    EXPECT_THROW(CaughtEnding(), scripted::ScriptEnded);
    EXPECT_EQ(scripted::Now(), 10u);
    EXPECT_EQ(BottomRows(), Rows({"", Q2, "", Q3, "", CaughtPrompt}));
    ExpectPicture(CaughtPicture);
}

TEST_F(EndingsTest, MasterTypesTheWholeStoryThenPromptsAtOnce) {
    EXPECT_THROW(MasterEnding(), scripted::ScriptEnded);
    EXPECT_EQ(scripted::Now(), Chars(MasterStory, 9)); // the prompt took no ticks
    EXPECT_EQ(BottomRows(), Rows({V4, "", E1, E2, "", MasterPrompt}));
    ExpectPicture(MasterPicture);
}

TEST_F(EndingsTest, MasterKeyCutsTheTypedLineAndTheRestAppearsAtOnce) {
    // The key comes while the eighth character of E1 waits for its tick.
    const std::uint64_t atTick = Chars(MasterStory, 7) + 8;
    scripted::PressKeyAt(KeySpace, atTick);
    EXPECT_THROW(MasterEnding(), scripted::ScriptEnded); // the key was discarded: the prompt waits
    EXPECT_EQ(scripted::Now(), atTick);
    EXPECT_EQ(BottomRows(), Rows({V4, "", E1.substr(0, 8), E2, "", MasterPrompt}));
    ExpectPicture(MasterPicture);

    Restart();
    scripted::PressKeyAt(KeySpace, 100);
    scripted::PressKeyAt(KeySpace, 5000);
    MasterEnding();
    EXPECT_EQ(scripted::Now(), 5000u);
    EXPECT_EQ(BottomRows(), Rows({V4, "", E1, E2, "", MasterPrompt}));
    ExpectPicture(MasterPicture);
}

// Each line as it starts to be typed: the lines before it whole and the blank rows between the
// paragraphs where they stand at that moment. A key at tick t is seen right after the t-th
// character was typed, so it stops the screen there.
struct StoryCase {
    const char *Name; // the line that is about to be typed
    void (*Ending)();
    std::int32_t Money;
    std::uint64_t Tick;
    std::vector<std::string> Rows;
};

const std::vector<StoryCase> StoryCases{
    {"M1", MasterEnding, 500, 1, Rows({"", "", "", "", "", "I"})},
    {"M2", MasterEnding, 500, Chars(MasterStory, 1) + 1, Rows({"", "", "", "", M1, "h"})},
    {"M3", MasterEnding, 500, Chars(MasterStory, 2) + 1, Rows({"", "", "", M1, M2, "p"})},
    {"V1", MasterEnding, 500, Chars(MasterStory, 3) + 1, Rows({"", M1, M2, M3, "", "v"})},
    {"V2", MasterEnding, 500, Chars(MasterStory, 4) + 1, Rows({M1, M2, M3, "", V1, "v"})},
    {"V3", MasterEnding, 500, Chars(MasterStory, 5) + 1, Rows({M2, M3, "", V1, V2, "v"})},
    {"V4", MasterEnding, 500, Chars(MasterStory, 6) + 1, Rows({M3, "", V1, V2, V3, "v"})},
    {"E1", MasterEnding, 500, Chars(MasterStory, 7) + 1, Rows({V1, V2, V3, V4, "", "E"})},
    {"E2", MasterEnding, 500, Chars(MasterStory, 8) + 1, Rows({V2, V3, V4, "", E1, "s"})},
    {"S2", CaughtEnding, 0, Chars(Surrender, 1) + 1, Rows({"", "", "", "", Surrender[0], "p"})},
    {"S3", CaughtEnding, 0, Chars(Surrender, 2) + 1, Rows({"", "", "", Surrender[0], Surrender[1], "o"})},
    {"C2", CaughtEnding, 500, Chars(Capture, 1) + 1, Rows({"", "", "", "", Capture[0], "v"})},
    {"chat 4", LamerEnding, 500, Chars(Chat, 3) + 1, Rows({"", "", Chat[0], Chat[1], Chat[2], "("})},
};

class StoryLine : public EndingsTest, public testing::WithParamInterface<StoryCase> {};

TEST_P(StoryLine, AndTheBlankRowsStandWhereTheyAreWhenItIsTyped) {
    const StoryCase &c = GetParam();
    Game.Money = c.Money;
    scripted::PressKeyAt(KeySpace, c.Tick);
    try {
        c.Ending();
    } catch (const scripted::ScriptEnded &) {
        // the prompt of a story that discards the key waits for another
    }
    ASSERT_FALSE(KeyScreens.empty());
    EXPECT_EQ(BottomOf(KeyScreens.front()), c.Rows);
}

INSTANTIATE_TEST_SUITE_P(Endings, StoryLine, testing::ValuesIn(StoryCases), CaseName);

} // namespace
