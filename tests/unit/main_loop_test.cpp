// The main loop: the police pressure of passing time, one key per pass with its command, the
// redraw after every key, and the end when money and fame are both gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "game/commands.h"
#include "game/random.h"
#include "tests/support.h"
#include "timer/tick_timer.h"

namespace {

// A cell that still has this attribute has not been written since SetUp, so Redrawn can tell stale
// cells from fresh ones. It works only as long as the panel and the menu do not use the same
// attribute themselves.
constexpr std::uint8_t SmudgeAttr = 0x4C;

// The state between two commands: taken each time the game is about to get a key.
struct Snapshot {
    ScreenSnapshot Screen;
    GameState State;
    // LastKey as it stood before the coming read, so in the second snapshot it is the key whose
    // command has just run.
    KeyCode Last;
    std::uint64_t Now;
};
std::vector<Snapshot> Snapshots;
// Runs as the key observer. Screen and state are stored by value, so what the loop does later
// cannot change a snapshot already taken. The values in the braces must follow the order of the
// fields.
void Record() { Snapshots.push_back({ScreenBuffer, Game, LastKey, scripted::Now()}); }

// The :: is needed: inside this function the plain name finds this overload and hides the one for
// a bare screen.
std::string RowOf(const Snapshot &s, int row) { return ::RowOf(s.Screen, row); }

// True when rows 0 to 18 were all drawn again since the smudge.
bool Redrawn(const ScreenSnapshot &screen) {
    // 19 * 80 is 1520 cells. The BottomArea is left out because a command that prints nothing
    // leaves its rows untouched.
    for (int i = 0; i < 19 * 80; ++i)
        if (CellAttr(screen[static_cast<std::size_t>(i)]) == SmudgeAttr) return false;
    return true;
}

// `lines` are the last rows of the BottomArea and the rows above them are blank.
void ExpectBottom(const Snapshot &s, const std::vector<std::string> &lines) {
    // Rows 19 to 24 hold six lines, so a longer list could never match.
    ASSERT_LE(lines.size(), 6u);
    EXPECT_EQ(BottomOf(s.Screen), Shown(lines));
}

class MainLoopTest : public GameTest {
  protected:
    // Some tests call this again in their body to start over. Snapshots is global and outlives a
    // test, so it has to be cleared here: AfterKey counts on finding exactly two.
    void SetUp() override {
        GameTest::SetUp();
        SetStartValues();
        InstallTickHandler();
        Snapshots.clear();
        scripted::SetKeyObserver(Record);
        // Something stale above the BottomArea; the BottomArea itself starts blank.
        for (int row = 0; row < 19; ++row) FillRect(0, row, 79, row, '#', SmudgeAttr);
        // Blank in a colour other than the smudge, so a row without a message reads as empty in
        // ExpectBottom.
        FillRect(0, 19, 79, 24, ' ', 0x07);
    }
    // The price of 150 is the loss named in the "6 dumps the ware" row. The ware starts protected,
    // which is why key 3 is refused while bugs remain.
    void HoldWare() {
        Game.HaveWare = true;
        Game.WareName = PString("Dark Mutants VII");
        Game.WarePrice = 150;
        Game.WareProtected = true;
    }
    // The key, then Esc; returns the state in which the Esc was about to be read.
    Snapshot AfterKey(KeyCode key) {
        // Two reads give two snapshots: one before the key, one after its command and the redraw
        // but before the Esc takes effect. That is why GameOver is still false in the state
        // returned.
        scripted::PressKey(key);
        scripted::PressKey(KeyEsc);
        MainLoop();
        // The count is off when the key itself ended the game, for example. The test is then
        // marked as failed, and the extra Record keeps back() from being called on an empty
        // vector.
        if (Snapshots.size() != 2) {
            ADD_FAILURE() << "the Esc after the key was not read";
            Record();
        }
        return Snapshots.back();
    }
};

// One key press: the state set before it, then the messages and values found when the following
// Esc is about to be read.
struct KeyCase {
    const char *Name;
    KeyCode Key;
    // before
    std::int32_t Money, Fame, Police;
    bool Ware;
    // Has no counterpart among the values after, because no key in the table may change it.
    std::int32_t Bugs;
    // the messages, oldest first, and the values after
    std::vector<std::string> Messages;
    std::int32_t MoneyAfter, FameAfter, PoliceAfter;
    bool WareAfter;
};

const std::string HintLine = Cp("oKay mIeS! tÄssäPä viNkkIsI..."_cp);
// Each hint line covers a range of the police distance, and the table tests both sides of each
// border: above 300 this line, 151 to 300 WarmLine, 101 to 150 CloseLine, 51 to 100 DoorLine, 1 to
// 50 LastLine.
const std::string FarLine = Cp("Polliisit ei ole lainkaan jäljilläsi."_cp);
const std::string WarmLine = "Polttaa... ei pahasti.";
const std::string CloseLine = Cp("Lähellä ovat, muuta jos pystyt!"_cp);
const std::string DoorLine = "APUAAAA! Ne on jo melkein ovella!";
const std::string LastLine = Cp("Yksikin VIRHE niin käy huonosti!"_cp);
// A move prints this and PriceLine as two messages, so they fill rows 23 and 24.
const std::string MovedLine = "Muutit uuteen majapaikkaan ja karistit polliisit";
const std::string PriceLine = Cp("Täydellisesti kintereiltäsi... hintana 2000 mk."_cp);

// clang-format off
const std::vector<KeyCase> KeyCases = {
    //                              key     money fame police ware bugs  messages  money fame police ware
    {"1 with a ware",               Key1,   500, 0, 3000, true, 0, {"Sinulla on jo Warea!"}, 500, 0, 3000, true},
    {"2 without a ware",            Key2,   500, 0, 3000, false, 0, {}, 500, 0, 3000, false},
    {"3 without a ware",            Key3,   500, 0, 3000, false, 5, {}, 500, 0, 3000, false},
    {"3 with no bugs",              Key3,   500, 0, 3000, true, 0, {}, 500, 0, 3000, true},
    {"4 without a ware",            Key4,   500, 0, 3000, false, 0, {}, 500, 0, 3000, false},
    {"5 without a ware",            Key5,   500, 0, 3000, false, 0, {}, 500, 0, 3000, false},
    {"6 without a ware",            Key6,   500, 0, 3000, false, 0, {}, 500, 0, 3000, false},
    {"6 dumps the ware",            Key6,   500, 0, 3000, true, 0,
     {"Dumppasit warezin. 150 markan tappio."}, 500, 0, 3000, false},
    {"7 with a ware",               Key7,   500, 10, 3000, true, 0, {}, 500, 10, 3000, true},
    {"7 without fame",              Key7,   500, 0, 3000, false, 0, {}, 500, 0, 3000, false},
    {"7 sells the fame",            Key7,   500, 10, 3000, false, 0,
     {"Myit fAMEsi ja sait 30 markkaa."}, 530, 0, 3000, false},
    {"7 sale stops at the top",     Key7,   500, 1000000000, 3000, false, 0,
     {"Myit fAMEsi ja sait 2147483647 markkaa."}, 2147483647, 0, 3000, false},
    {"8 with 599",                  Key8,   599, 0, 3000, false, 0,
     {"Sinulla ei ole tarpeeksi rahaa vinkin saamiseen!"}, 599, 0, 3000, false},
    {"8 far away",                  Key8,   1000, 0, 3000, false, 0, {HintLine, FarLine}, 400, 0, 3000, false},
    {"8 at 301",                    Key8,   1000, 0, 301, false, 0, {HintLine, FarLine}, 400, 0, 301, false},
    {"8 at 300",                    Key8,   1000, 0, 300, false, 0, {HintLine, WarmLine}, 400, 0, 300, false},
    {"8 at 151",                    Key8,   1000, 0, 151, false, 0, {HintLine, WarmLine}, 400, 0, 151, false},
    {"8 at 150",                    Key8,   1000, 0, 150, false, 0, {HintLine, CloseLine}, 400, 0, 150, false},
    {"8 at 101",                    Key8,   1000, 0, 101, false, 0, {HintLine, CloseLine}, 400, 0, 101, false},
    {"8 at 100",                    Key8,   1000, 0, 100, false, 0, {HintLine, DoorLine}, 400, 0, 100, false},
    {"8 at 51",                     Key8,   1000, 0, 51, false, 0, {HintLine, DoorLine}, 400, 0, 51, false},
    {"8 at 50",                     Key8,   1000, 0, 50, false, 0, {HintLine, LastLine}, 400, 0, 50, false},
    {"8 at 1",                      Key8,   1000, 0, 1, false, 0, {HintLine, LastLine}, 400, 0, 1, false},
    {"9 with 1999",                 Key9,   1999, 0, 40, false, 0,
     {"Sinulla ei ole tarpeeksi rahaa muuttoon!"}, 1999, 0, 40, false},
    {"9 with 2000",                 Key9,   2000, 5, 40, false, 0, {MovedLine, PriceLine}, 0, 5, 3000, false},
    {"9 lowers a far distance",     Key9,   5000, 0, 5000, true, 0, {MovedLine, PriceLine}, 3000, 0, 3000, true},
    {"letter a",                    0x611E, 1000, 0, 3000, false, 0,
     {"Tuntematon avain 0x611E. Win95 virhe 089!"}, 1000, 0, 3000, false},
    {"keypad 1",                    0x314F, 1000, 0, 3000, false, 0,
     {"Tuntematon avain 0x314F. Win95 virhe 089!"}, 1000, 0, 3000, false},
    {"keypad 8",                    0x3848, 1000, 0, 3000, false, 0,
     {"Tuntematon avain 0x3848. Win95 virhe 089!"}, 1000, 0, 3000, false},
    {"keypad 6 with a ware",        0x364D, 1000, 0, 3000, true, 0,
     {"Tuntematon avain 0x364D. Win95 virhe 089!"}, 1000, 0, 3000, true},
};
// clang-format on

class MainLoopKey : public MainLoopTest, public testing::WithParamInterface<KeyCase> {};

TEST_P(MainLoopKey, IsAnsweredAsTheTableSays) {
    // The start values are already in place from SetUp, and the case overwrites just the fields it
    // names.
    const KeyCase &c = GetParam();
    Game.Money = c.Money;
    Game.Fame = c.Fame;
    Game.PoliceDistance = c.Police;
    Game.Bugs = c.Bugs;
    if (c.Ware) HoldWare();
    const Snapshot s = AfterKey(c.Key);
    // Holds for unknown keys too: LastKey is set whether or not a command belongs to the key.
    EXPECT_EQ(s.Last, c.Key);
    ExpectBottom(s, c.Messages);
    // Fame sells at 3 a point: 10 points turn 500 into 530. For 1000000000 points the product
    // 3000000000 does not fit 32 bits, so both the message and the money stop at 2147483647.
    EXPECT_EQ(s.State.Money, c.MoneyAfter);
    EXPECT_EQ(s.State.Fame, c.FameAfter);
    // A move sets the distance to 3000 and does not add to it: 40 rises to 3000 and 5000 falls to
    // it.
    EXPECT_EQ(s.State.PoliceDistance, c.PoliceAfter);
    // Dumping costs the ware and nothing else: the message names a loss of 150, yet the money
    // stays at 500.
    EXPECT_EQ(s.State.HaveWare, c.WareAfter);
    EXPECT_EQ(s.State.Bugs, c.Bugs);
    EXPECT_FALSE(s.State.GameOver);
    // Redrawn whatever the key did, and showing the values the command left.
    EXPECT_TRUE(Redrawn(s.Screen));
    EXPECT_EQ(RowOf(s, 2), "  fAME....: " + std::to_string(c.FameAfter) + " pojoa");
    EXPECT_EQ(RowOf(s, 4), "  MoN3Y...: " + std::to_string(c.MoneyAfter) + " markkaa");
    EXPECT_EQ(RowOf(s, 10), Cp("Päävalikko - Mitä teet nyt?"_cp));
    // The first menu row depends on the ware, so after key 6 has dumped it the row offers key 1
    // again.
    EXPECT_EQ(RowOf(s, 11),
              Cp(c.WareAfter ? "[ 2 ] ∙∙∙ Kräkkää ohjelma"_cp : "[ 1 ] ∙∙∙ Supplaa ohjelma"_cp));
}

INSTANTIATE_TEST_SUITE_P(MainLoop, MainLoopKey, testing::ValuesIn(KeyCases), CaseName);

TEST_F(MainLoopTest, KeysTwoToFiveRunTheirCommandsWhenAWareIsHeld) {
    // Each command's first refusal is enough to show that it ran.
    HoldWare();
    // Undoes what HoldWare set, since cracking is refused only once the protection is gone.
    Game.WareProtected = false;
    EXPECT_EQ(RowOf(AfterKey(Key2), 24), Cp("Tätä ei tarvi enää kräkätä!"_cp));

    // Each key needs a fresh start: AfterKey would otherwise count the snapshots of the key
    // before.
    SetUp();
    HoldWare();
    // Bugs alone are not enough for the refusal: with none, key 3 prints nothing, as the table
    // shows.
    Game.Bugs = 5;
    EXPECT_EQ(RowOf(AfterKey(Key3), 24), "Murra ensin suojaus!");

    SetUp();
    HoldWare();
    const Snapshot sold = AfterKey(Key4);
    EXPECT_EQ(sold.State.WareHours, 1); // every sale attempt ages the ware
    const auto soldRows = BottomOf(sold.Screen);
    // Searched for in the whole area, because lines printed after it push it up from row 24.
    EXPECT_NE(std::find(soldRows.begin(), soldRows.end(), Cp("Myydään warezia..."_cp)), soldRows.end());

    SetUp();
    HoldWare();
    Game.UploadPaid = true;
    const auto upRows = BottomOf(AfterKey(Key5).Screen);
    EXPECT_NE(std::find(upRows.begin(), upRows.end(), Cp("yA lAAAmeR! sÄÄ sAiT jo rAAHHaaa!"_cp)),
              upRows.end());
}

TEST_F(MainLoopTest, KeyOneWithoutAWareVisitsTheShop) {
    scripted::PressKey(Key1);
    scripted::PressKey(KeyEsc); // leaves the shop
    scripted::PressKey(KeyEsc); // ends the game
    MainLoop();
    // The three reads are the menu, the shop and the menu again. The third proves that the Esc in
    // the shop left only the shop and did not end the game.
    ASSERT_EQ(Snapshots.size(), 3u);
    EXPECT_EQ(RowOf(Snapshots[1], 10), "Tervetuloa VivuDirin MultimediaCDROMinternetpelikauppaan!");
    const Snapshot &back = Snapshots[2];
    EXPECT_EQ(RowOf(back, 23), Cp("Myyjä: ...Ja Tervetuloa Uudelleen Koko Perheen Kanssa!"_cp));
    // The farewell stands on row 23 because an empty line follows it.
    EXPECT_EQ(RowOf(back, 24), "");
    EXPECT_TRUE(Redrawn(back.Screen));
    EXPECT_EQ(RowOf(back, 10), Cp("Päävalikko - Mitä teet nyt?"_cp));
    EXPECT_TRUE(Game.GameOver);
}

TEST_F(MainLoopTest, EscEndsThePassAfterTheRedraw) {
    scripted::PressKey(KeyEsc);
    scripted::PressKey(Key8); // never read
    MainLoop();
    EXPECT_TRUE(Game.GameOver);
    EXPECT_EQ(LastKey, KeyEsc);
    EXPECT_EQ(Snapshots.size(), 1u);
    EXPECT_TRUE(KeyWaiting());
    // Looks at the live screen: the only snapshot was taken before the Esc was read, and so before
    // this redraw.
    EXPECT_TRUE(Redrawn(ScreenBuffer));
    EXPECT_EQ(RowTrimmed(2), "  fAME....: 0 pojoa");
    EXPECT_EQ(Game.PoliceDistance, 3000);
    EXPECT_EQ(Game.Money, 500);
}

// A step comes when the count exceeds 200 and sets it back to 0, so one step takes 201 ticks. Esc
// at 2010 gives ten steps, 3000 to 2990, with nothing left over.
struct PressureCase {
    const char *Name;
    std::int32_t CountBefore; // TickCount when the loop starts
    std::uint64_t EscAt;
    std::int32_t Police;
    // What remains after the last step: for Esc at 401 the step at 201 leaves 200, one tick short
    // of the next.
    std::int32_t TicksLeft;
};

// Without any ticks, a count already at 201 brings one step and starts again from 0.
const std::vector<PressureCase> PressureCases{
    {"Esc at once", 0, 0, 3000, 0},         {"Esc at tick 200", 0, 200, 3000, 200},
    {"Esc at tick 201", 0, 201, 2999, 0},   {"Esc at tick 401", 0, 401, 2999, 200},
    {"Esc at tick 402", 0, 402, 2998, 0},   {"Esc at tick 2010", 0, 2010, 2990, 0},
    {"count already 201", 201, 0, 2999, 0}, {"count already 200", 200, 0, 3000, 200},
};

class MainLoopPressure : public MainLoopTest, public testing::WithParamInterface<PressureCase> {};

TEST_P(MainLoopPressure, StepsAfterMoreThanTwoHundredTicks) {
    const PressureCase &c = GetParam();
    TickCount = c.CountBefore;
    scripted::PressKeyAt(KeyEsc, c.EscAt);
    MainLoop();
    EXPECT_EQ(Game.PoliceDistance, c.Police);
    EXPECT_EQ(TickCount, c.TicksLeft);
    // The Esc is taken at the tick it arrives, so a step due at that same tick has already been
    // counted.
    EXPECT_EQ(scripted::Now(), c.EscAt);
}

INSTANTIATE_TEST_SUITE_P(MainLoop, MainLoopPressure, testing::ValuesIn(PressureCases), CaseName);

TEST_F(MainLoopTest, NoMoneyAndNoFameEndsTheGameWithoutAKey) {
    Game.Money = 0;
    Game.Fame = 0;
    // No key is scripted, so the loop has to end by itself before it waits for one.
    MainLoop();
    EXPECT_TRUE(Game.GameOver);
    // Giving up sets the distance to 0 at once, without 3000 pressure steps.
    EXPECT_EQ(Game.PoliceDistance, 0);
    EXPECT_EQ(scripted::Now(), 0u);
    EXPECT_TRUE(Snapshots.empty());
    // Nothing was redrawn: no key came.
    EXPECT_FALSE(Redrawn(ScreenBuffer));
}

struct GoingOnCase {
    const char *Name;
    std::int32_t Money, Fame;
};

class MainLoopGoingOn : public MainLoopTest, public testing::WithParamInterface<GoingOnCase> {};

TEST_P(MainLoopGoingOn, EitherMoneyOrFameKeepsThePlayerGoing) {
    Game.Money = GetParam().Money;
    Game.Fame = GetParam().Fame;
    // 100 ticks are too few for a pressure step, so a distance still at 3000 also shows that the
    // surrender did not happen.
    scripted::PressKeyAt(KeyEsc, 100);
    MainLoop();
    EXPECT_EQ(scripted::Now(), 100u); // ended by the Esc, not before
    EXPECT_EQ(Game.PoliceDistance, 3000);
}

INSTANTIATE_TEST_SUITE_P(MainLoop, MainLoopGoingOn,
                         testing::Values(GoingOnCase{"fame alone", 0, 5}, GoingOnCase{"money alone", 5, 0}),
                         CaseName);

TEST_F(MainLoopTest, HintForTheLastMoneyEndsTheGameInTheSamePass) {
    // Exactly the price of a hint: 600 - 600 leaves 0, and with no fame the check after the
    // command ends the game.
    Game.Money = 600;
    Game.Fame = 0;
    scripted::PressKey(Key8);
    scripted::PressKey(KeyEsc);
    MainLoop();
    EXPECT_EQ(Snapshots.size(), 1u); // the Esc is never read
    EXPECT_EQ(Game.Money, 0);
    EXPECT_EQ(Game.PoliceDistance, 0);
    EXPECT_TRUE(Game.GameOver);
    // The hint was chosen while the distance was still 3000. It drops to 0 only afterwards, so the
    // line says the police are far away.
    EXPECT_EQ(RowTrimmed(24), Cp("Polliisit ei ole lainkaan jäljilläsi."_cp));
    EXPECT_EQ(RowTrimmed(4), "  MoN3Y...: 0 markkaa");
}

TEST_F(MainLoopTest, MoveInTheSamePassRescuesACaughtPlayer) {
    // At tick 201 the step takes the distance from 1 to 0, which ends the game, but the same pass
    // still handles the waiting key 9. The move puts the distance back to 3000 and leaves 2500 -
    // 2000 = 500. GameOver stays set.
    Game.PoliceDistance = 1;
    Game.Money = 2500;
    Game.Skill = 3;
    ForceDraws({9}); // the pressure step's draw: no feeling message
    scripted::PressKeyAt(Key9, 201);
    MainLoop();
    EXPECT_TRUE(Game.GameOver);
    EXPECT_EQ(Game.PoliceDistance, 3000);
    EXPECT_EQ(Game.Money, 500);
    EXPECT_EQ(RowTrimmed(24), Cp("Täydellisesti kintereiltäsi... hintana 2000 mk."_cp));
}

TEST_F(MainLoopTest, PoliceCatchThePlayerWhileWaiting) {
    Game.PoliceDistance = 2;
    // One draw for each pressure step, at ticks 201 and 402. The second step brings the distance
    // from 2 to 0 and the loop ends with no key at all.
    ForceDraws({9, 9});
    MainLoop();
    EXPECT_TRUE(Game.GameOver);
    EXPECT_EQ(Game.PoliceDistance, 0);
    EXPECT_EQ(scripted::Now(), 402u);
}

} // namespace
