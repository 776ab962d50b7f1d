// The three endings: a picture over the upper rows and a story typed into the BottomArea one
// character per tick; a key hurries the rest out, and each ending ends on a key.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "../support.h"
#include "screen/keyboard.h"
#include "timer/tick_timer.h"
#include "ui/endings.h"
#include "ui/pictures.h"

namespace {

constexpr KeyCode KeySpace = 0x3920;

std::string Cp(std::string_view s) { return std::string(s); }

const std::vector<std::string> Chat = {
    Cp("(190) PeeL0      : onX taala 11-13 vee ikäsiä tyttöjä??\?!"_cp),
    "(34 ) c0derel    : meilla on nyt oma gruuppi: SiSTA",
    "(1  ) ):poh:(    ! olokaapa ny kunnolla!",
    "(67 ) minaitte   : YUADSFSADFFAAAAAAAAAAAAAAAAAAAHHH!!!!",
};
const std::vector<std::string> Surrender = {
    "Sinulta loppuivat kaikki rahat ja koska fAMEkin oli nollassa,",
    Cp("päätit antautua polliisille. Sait 5 vuoden vankilatuomion"_cp),
    "ohjelmien rikollisesta kopioimisesta.",
};
const std::vector<std::string> Capture = {
    "Poliisit tulivat ja saivat sinut kiinni. Sait 10 vuoden",
    "vankilatuomion ohjelmien rikollisesta kopioimisesta.",
};
const std::string Q1 = Cp("\"Minä palvelen ja kunnioitan yhteiskuntaa ja sen Suurta Johtajaa.\""_cp);
const std::string Q2 = Cp("\"Sillä hän on Maailman Herra ja Johtaa Meidät Valoon.\""_cp);
const std::string Q3 = Cp("\"Elämäni Sinulle Hurmo!!\""_cp);
const std::string CaughtPrompt = Cp("<Öhm.. no jos nyt painasit jotain>"_cp);
const std::vector<std::string> MasterStory = {
    Cp("Istut yksin huoneessasi ja yhtäkkiä tulee aivan valoisaa, jopa"_cp),
    Cp("huonekalut alkavat hohtaa valoa! Jyrisevä ja mahtava ääni alkaa"_cp),
    Cp("puhua sinulle Kielillä:"_cp),
    "vOiCE: You have already gained the highest level of experience",
    "vOiCE: and becomed The Master Of Cracking! As a reward for your",
    "vOiCE: hard work for The UnderGround Society, You gain The Goddish",
    "vOiCE: Level Of Experience, That No Mortal Has Reached Before!",
    Cp("Elät elämäsi onnellisena loppuun jumalaisena olentona, jolle minkään"_cp),
    "suojauksen purkaminen ei ole mahdotonta, vaan napinpainallus.",
};
const std::string MasterPrompt = "vOiCE: Please press <aNY KeY> to continue.";

std::uint64_t Chars(const std::vector<std::string> &lines, std::size_t count) {
    std::uint64_t n = 0;
    for (std::size_t i = 0; i < count; ++i) n += lines[i].size();
    return n;
}

using Screen = std::array<Cell, 80 * 25>;

// The BottomArea's rows, trailing blanks removed.
std::vector<std::string> BottomOf(const Screen &screen) {
    std::vector<std::string> rows;
    for (int row = 19; row < 25; ++row) {
        std::string text;
        for (int col = 0; col < 80; ++col)
            text += static_cast<char>(CellChar(screen[static_cast<std::size_t>(row * 80 + col)]));
        while (!text.empty() && text.back() == ' ') text.pop_back();
        rows.push_back(text);
    }
    return rows;
}
std::vector<std::string> Bottom() { return BottomOf(ScreenBuffer); }

// The screen when the game last took a key.
Screen LastKeyScreen{};
void RecordScreen() { LastKeyScreen = ScreenBuffer; }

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
        LastKeyScreen.fill(0);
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
    EXPECT_EQ(Bottom(), (std::vector<std::string>{"", "", Chat[0], Chat[1], Chat[2], Chat[3]}));
    ExpectPicture(LamerPicture);

    Restart();
    scripted::PressKeyAt(KeySpace, 5000);
    LamerEnding();
    EXPECT_EQ(scripted::Now(), 5000u);
    EXPECT_FALSE(KeyWaiting());
    EXPECT_EQ(Bottom(), (std::vector<std::string>{"", "", Chat[0], Chat[1], Chat[2], Chat[3]}));
}

TEST_F(EndingsTest, LamerIsEndedByTheKeyThatHurriedIt) {
    scripted::PressKeyAt(KeySpace, 10);
    LamerEnding(); // no second key is needed
    EXPECT_EQ(scripted::Now(), 10u);
    EXPECT_EQ(Bottom(), (std::vector<std::string>{"", "", Chat[0].substr(0, 10), Chat[1], Chat[2], Chat[3]}));
    ExpectPicture(LamerPicture);
}

TEST_F(EndingsTest, CaughtTellsSurrenderOnlyWhenMoneyAndFameAreBothZero) {
    struct Case {
        std::int32_t Money;
        std::int32_t Fame;
        bool Surrender;
    };
    for (Case c : {Case{0, 0, true}, Case{5, 0, false}, Case{0, 5, false}, Case{5, 5, false}}) {
        SCOPED_TRACE(testing::Message() << "money " << c.Money << ", fame " << c.Fame);
        Restart();
        Game.Money = c.Money;
        Game.Fame = c.Fame;
        // Without a key the first pause never ends.
        EXPECT_THROW(CaughtEnding(), scripted::ScriptEnded);
        if (c.Surrender) {
            EXPECT_EQ(Bottom(),
                      (std::vector<std::string>{"", "", "", Surrender[0], Surrender[1], Surrender[2]}));
            EXPECT_EQ(scripted::Now(), Chars(Surrender, 3));
        } else {
            EXPECT_EQ(Bottom(), (std::vector<std::string>{"", "", "", "", Capture[0], Capture[1]}));
            EXPECT_EQ(scripted::Now(), Chars(Capture, 2));
        }
        ExpectPicture(CaughtPicture);
    }
}

TEST_F(EndingsTest, CaughtKeyInThePauseShowsTheRestAtOnceThenThePromptWaits) {
    Game.Money = 500;
    scripted::PressKeyAt(KeySpace, 3000);
    EXPECT_THROW(CaughtEnding(), scripted::ScriptEnded);
    EXPECT_EQ(scripted::Now(), 3000u); // nothing after the key took a tick
    EXPECT_FALSE(KeyWaiting());        // the key was discarded before the prompt
    // The key came in the pause after the capture; the quotes followed at once and the discard
    // took it before the prompt.
    EXPECT_EQ(BottomOf(LastKeyScreen), (std::vector<std::string>{"", "", "", "", Capture[0], Capture[1]}));
    EXPECT_EQ(Bottom(), (std::vector<std::string>{"", Q2, "", Q3, "", CaughtPrompt}));
    ExpectPicture(CaughtPicture);

    // A fresh key ends it.
    Restart();
    Game.Money = 500;
    scripted::PressKeyAt(KeySpace, 3000);
    scripted::PressKeyAt(KeySpace, 4000);
    CaughtEnding();
    EXPECT_EQ(scripted::Now(), 4000u);
    EXPECT_EQ(Bottom(), (std::vector<std::string>{"", Q2, "", Q3, "", CaughtPrompt}));
}

TEST_F(EndingsTest, CaughtKeyDuringTheSentenceAlsoEndsThePauses) {
    scripted::PressKeyAt(KeySpace, 10);
    EXPECT_THROW(CaughtEnding(), scripted::ScriptEnded);
    EXPECT_EQ(scripted::Now(), 10u);
    EXPECT_EQ(Bottom(), (std::vector<std::string>{"", Q2, "", Q3, "", CaughtPrompt}));
    ExpectPicture(CaughtPicture);
}

TEST_F(EndingsTest, MasterTypesTheWholeStoryThenPromptsAtOnce) {
    EXPECT_THROW(MasterEnding(), scripted::ScriptEnded);
    EXPECT_EQ(scripted::Now(), Chars(MasterStory, 9)); // the prompt took no ticks
    EXPECT_EQ(Bottom(), (std::vector<std::string>{MasterStory[6], "", MasterStory[7], MasterStory[8], "",
                                                  MasterPrompt}));
    ExpectPicture(MasterPicture);
}

TEST_F(EndingsTest, MasterKeyCutsTheTypedLineAndTheRestAppearsAtOnce) {
    // The key comes while the eighth character of E1 waits for its tick.
    const std::uint64_t atTick = Chars(MasterStory, 7) + 8;
    scripted::PressKeyAt(KeySpace, atTick);
    EXPECT_THROW(MasterEnding(), scripted::ScriptEnded); // the key was discarded: the prompt waits
    EXPECT_EQ(scripted::Now(), atTick);
    EXPECT_EQ(Bottom(), (std::vector<std::string>{MasterStory[6], "", MasterStory[7].substr(0, 8),
                                                  MasterStory[8], "", MasterPrompt}));
    ExpectPicture(MasterPicture);

    Restart();
    scripted::PressKeyAt(KeySpace, 100);
    scripted::PressKeyAt(KeySpace, 5000);
    MasterEnding();
    EXPECT_EQ(scripted::Now(), 5000u);
    EXPECT_EQ(Bottom(), (std::vector<std::string>{MasterStory[6], "", MasterStory[7], MasterStory[8], "",
                                                  MasterPrompt}));
    ExpectPicture(MasterPicture);
}

} // namespace
