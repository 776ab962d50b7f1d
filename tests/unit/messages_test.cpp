// The MessageWindow (lists from its top row, colour by row parity), the scrolling BottomArea
// (a random colour per row), the typewriter and the waits of the story.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "game/random.h"
#include "screen/keyboard.h"
#include "tests/support.h"
#include "timer/tick_timer.h"
#include "ui/messages.h"

namespace {

constexpr KeyCode KeyA = 0x611E;

class MessagesTest : public GameTest {
  protected:
    // Rows 19 to 24 as "row 19 text" ... in distinct colours 0x21 to 0x26.
    void FillBottomRows() {
        for (int row = 19; row < 25; ++row) {
            FillRect(0, row, 79, row, ' ', static_cast<std::uint8_t>(0x20 + row - 18));
            // The text takes over the colour FillRect gave the row, so column 0 can be used to
            // check which row a colour came from.
            WriteText(0, row, "row " + std::to_string(row));
        }
    }
};

TEST_F(MessagesTest, ScrollBottomBlanksTheLastRowInColoursOneToSeven) {
    // The attribute is the draw plus one, so 0 to 6 become 1 to 7 and black on black, which would
    // hide the text, cannot come up.
    for (int draw = 0; draw < 7; ++draw) {
        SCOPED_TRACE(draw);
        ForceDraws({draw});
        ScrollBottom();
        for (int col = 0; col < 80; ++col)
            ASSERT_EQ(CellAt(col, 24), MakeCell(' ', static_cast<std::uint8_t>(draw + 1))) << col;
    }
    // The colour is drawn out of seven: a draw of 7 is refused by the random source.
    ForceDraws({7});
    EXPECT_THROW(ScrollBottom(), std::logic_error);
}

TEST_F(MessagesTest, ScrollBottomMovesRowsUpWithTheirColours) {
    for (int row = 0; row < 19; ++row) FillRect(0, row, 79, row, 'u', 0x5A);
    // Taken before the bottom rows are filled, which does not matter for the comparison below: it
    // covers rows 0 to 18 only.
    const auto before = ScreenBuffer;
    FillBottomRows();
    const auto bottom = ScreenBuffer;
    ForceDraws({3});
    ScrollBottom();
    // Whole cells are compared, so characters and colours must move together, each row taking what
    // stood one below it.
    for (int row = 19; row < 24; ++row)
        for (int col = 0; col < 80; ++col)
            ASSERT_EQ(CellAt(col, row), bottom[static_cast<std::size_t>((row + 1) * 80 + col)])
                << col << "," << row;
    EXPECT_EQ(RowTrimmed(19), "row 20");
    EXPECT_EQ(AttrAt(0, 19), 0x22);
    EXPECT_EQ(RowTrimmed(24), "");
    // The forced draw of 3 gives colour 4, out to the last column of the new row.
    EXPECT_EQ(AttrAt(79, 24), 4);
    for (int i = 0; i < 19 * 80; ++i)
        ASSERT_EQ(ScreenBuffer[static_cast<std::size_t>(i)], before[static_cast<std::size_t>(i)]) << i;
}

TEST_F(MessagesTest, SixMessagesFillTheAreaAndTheSeventhPushesTheFirstOut) {
    for (int i = 1; i <= 6; ++i) {
        ForceDraws({i});
        BottomMessage("Viesti " + std::to_string(i));
    }
    for (int i = 1; i <= 6; ++i) {
        // After six scrolls message i stands on row 18 + i, and its draw of i gave it the colour i
        // + 1.
        EXPECT_EQ(RowTrimmed(18 + i), "Viesti " + std::to_string(i));
        // the text is written in the colour of its row
        EXPECT_EQ(AttrAt(0, 18 + i), i + 1);
        EXPECT_EQ(AttrAt(79, 18 + i), i + 1);
    }
    ForceDraws({0});
    BottomMessage("Viesti 7");
    for (int i = 2; i <= 7; ++i) EXPECT_EQ(RowTrimmed(17 + i), "Viesti " + std::to_string(i));
    // Message 2 was written in colour 3 and keeps it on its way up to row 19.
    EXPECT_EQ(AttrAt(0, 19), 3);
    EXPECT_EQ(AttrAt(0, 24), 1);
    EXPECT_EQ(RowTrimmed(18), ""); // nothing moved above the area
}

TEST_F(MessagesTest, BottomMessageOfEightyCharactersFillsTheRow) {
    std::string text(80, 'm');
    // A different last character shows that column 79 is really written.
    text.back() = '!';
    BottomMessage(text);
    EXPECT_EQ(RowText(24), text);
    // Filling the last column must not cause a second scroll, which would move the text up to this
    // row.
    EXPECT_EQ(RowTrimmed(23), "");
}

TEST_F(MessagesTest, OverlongBottomTextsAreCutAtTheRowEnd) {
    FillBottomRows();
    const auto before = ScreenBuffer;
    // Four characters too many for a row. Row 24 is the last one on the screen, so an uncut tail
    // would run past the end of the buffer.
    const std::string longText = std::string(80, 'q') + "TAIL";
    BottomMessage(longText);
    EXPECT_EQ(RowText(24), std::string(80, 'q'));
    for (int row = 19; row < 24; ++row) EXPECT_EQ(RowTrimmed(row), "row " + std::to_string(row + 1));

    scripted::PressKey(KeyA); // typed at once
    TypeLine(longText);
    EXPECT_EQ(RowText(24), std::string(80, 'q'));
    // The first text, moved up by the scroll of the second: TypeLine scrolls even when it writes
    // the line at once.
    EXPECT_EQ(RowText(23), std::string(80, 'q'));
    for (int i = 0; i < 18 * 80; ++i)
        ASSERT_EQ(ScreenBuffer[static_cast<std::size_t>(i)], before[static_cast<std::size_t>(i)]) << i;
}

TEST_F(MessagesTest, ClearMessageWindowBlanksRowsTenToEighteen) {
    for (int row = 0; row < 25; ++row) FillRect(0, row, 79, row, 'z', 0x4F);
    // Any value but 0 will do, so that the reset can be seen.
    MessageRow = 5;
    ClearMessageWindow();
    EXPECT_EQ(MessageRow, 0);
    for (int row = 0; row < 25; ++row)
        for (int col = 0; col < 80; ++col) {
            Cell want = (row >= 10 && row <= 18) ? MakeCell(' ', 0x09) : MakeCell('z', 0x4F);
            ASSERT_EQ(CellAt(col, row), want) << col << "," << row;
        }
}

TEST_F(MessagesTest, MessageLinesTakeTheColourOfTheirRowParity) {
    ClearMessageWindow();
    // The text is the same four times, so only the row can decide the colour: 0x03 on even screen
    // rows, 0x04 on odd ones.
    MessageLine("sama");
    MessageLine("sama");
    MessageLine("sama");
    MessageLine("sama");
    EXPECT_EQ(MessageRow, 4);
    for (int row = 10; row <= 13; ++row) {
        EXPECT_EQ(RowTrimmed(row), "sama");
        EXPECT_EQ(AttrAt(0, row), row % 2 == 0 ? 0x03 : 0x04);
        EXPECT_EQ(AttrAt(3, row), row % 2 == 0 ? 0x03 : 0x04);
        EXPECT_EQ(AttrAt(4, row), 0x09); // the rest of the row keeps what it had
    }
}

TEST_F(MessagesTest, EmptyMessageLineWritesNothingButAdvances) {
    ClearMessageWindow();
    // Something visible on the row the empty line will pass over, to show that it is neither
    // blanked nor recoloured.
    FillRect(0, 11, 79, 11, 'k', 0x4A);
    MessageLine("eka");
    MessageLine("");
    EXPECT_EQ(MessageRow, 2);
    EXPECT_EQ(RowText(11), std::string(80, 'k'));
    EXPECT_EQ(AttrAt(0, 11), 0x4A);
    MessageLine("kolmas");
    EXPECT_EQ(RowTrimmed(12), "kolmas");
}

TEST_F(MessagesTest, TenthLineWrapsOverTheFirstAndLeavesItsTail) {
    ClearMessageWindow();
    MessageLine("ENSIMMAINEN RIVI");
    for (int i = 2; i <= 9; ++i) MessageLine("rivi " + std::to_string(i));
    // Nine lines use up rows 10 to 18, so the counter is back at 0 while the window still holds
    // its old text.
    EXPECT_EQ(MessageRow, 0);
    MessageLine("KYMP");
    // Four new characters replace "ENSI" and the rest of the old line stays. A caller that wants a
    // clean list has to clear the window first.
    EXPECT_EQ(RowTrimmed(10), "KYMPMMAINEN RIVI");
    EXPECT_EQ(RowTrimmed(18), "rivi 9");
    EXPECT_EQ(MessageRow, 1);
}

TEST_F(MessagesTest, NextMessageRowWrapsAfterTheLastWindowRow) {
    // The counter runs from 0 to 8, for the nine rows of the window.
    MessageRow = 7;
    NextMessageRow();
    EXPECT_EQ(MessageRow, 8);
    NextMessageRow();
    EXPECT_EQ(MessageRow, 0);
}

TEST_F(MessagesTest, LongMessageLineRunsOnIntoTheNextRow) {
    ClearMessageWindow();
    std::string line;
    // Neighbouring letters differ, so a line broken at the wrong column would not match.
    for (int i = 0; i < 110; ++i) line += static_cast<char>('a' + i % 26);
    MessageLine(line);
    // 110 characters fill this row and the first 30 columns of the next. Unlike the BottomArea,
    // the window does not cut a long line.
    EXPECT_EQ(RowText(10), line.substr(0, 80));
    EXPECT_EQ(RowTrimmed(11), line.substr(80));
    EXPECT_EQ(AttrAt(29, 11), 0x03); // the tail keeps the line's colour
    EXPECT_EQ(AttrAt(30, 11), 0x09);
    // The counter moved on by one row only, so this line lands on the tail and replaces its first
    // five characters: the old text goes on from position 80 + 5.
    MessageLine("12345");
    EXPECT_EQ(RowTrimmed(11), "12345" + line.substr(85));
    EXPECT_EQ(AttrAt(4, 11), 0x04);
    EXPECT_EQ(AttrAt(5, 11), 0x03);
}

class TypeLineTest : public MessagesTest {
  protected:
    void SetUp() override {
        MessagesTest::SetUp();
        // The typewriter and the waits count ticks, so without the handler only a key could end
        // them.
        InstallTickHandler();
    }
};

TEST_F(TypeLineTest, TypesOneCharacterPerTickInTheRowColour) {
    TickCount = 50; // every character waits for a fresh tick, whatever the count was
    ForceDraws({4});
    TypeLine("Kirjoituskone");
    // Thirteen characters, thirteen ticks.
    EXPECT_EQ(scripted::Now(), 13u);
    EXPECT_EQ(RowTrimmed(24), "Kirjoituskone");
    for (int col = 0; col < 80; ++col) ASSERT_EQ(AttrAt(col, 24), 5);
}

class TypeLineKey : public TypeLineTest, public testing::WithParamInterface<std::uint64_t> {};

// A key arriving while character k waits for its tick leaves exactly k characters.
TEST_P(TypeLineKey, CutsTheLineAfterTheCharacterAtWhichItIsSeen) {
    const std::string text = "ABCDEFGHIJ";
    // The tick at which the key arrives and the number of characters expected. At 10, the length
    // of the text, the whole line stands.
    const std::uint64_t k = GetParam();
    FillRect(0, 19, 79, 24, ' ', 0x07);
    scripted::PressKeyAt(KeyA, k);
    TypeLine(text);
    EXPECT_EQ(RowTrimmed(24), text.substr(0, k));
    EXPECT_EQ(scripted::Now(), k);
    EXPECT_TRUE(KeyWaiting()); // the key is left for the caller
    EXPECT_EQ(ReadKeyWord(), KeyA);
}

INSTANTIATE_TEST_SUITE_P(Messages, TypeLineKey, testing::Values(1u, 3u, 5u, 9u, 10u),
                         [](const testing::TestParamInfo<std::uint64_t> &p) {
                             // Test names may hold only letters, digits and underscores, so the
                             // number is joined without a space.
                             return "AtCharacter" + std::to_string(p.param);
                         });

// A key already there before the first character gives the whole line, while one that arrives
// during the typing cuts it short.
TEST_F(TypeLineTest, WaitingKeyWritesTheLineAtOnce) {
    scripted::PressKey(KeyA);
    ForceDraws({0});
    TypeLine("Heti kaikki");
    EXPECT_EQ(scripted::Now(), 0u);
    EXPECT_EQ(RowTrimmed(24), "Heti kaikki");
    EXPECT_EQ(AttrAt(0, 24), 1);
    // The same key speeds up this line as well, because TypeLine never reads it. The caller has to
    // take it away.
    TypeLine("Ja toinenkin");
    EXPECT_EQ(scripted::Now(), 0u);
    EXPECT_EQ(RowTrimmed(23), "Heti kaikki");
    EXPECT_EQ(RowTrimmed(24), "Ja toinenkin");
    EXPECT_EQ(ReadKeyWord(), KeyA);
    EXPECT_FALSE(KeyWaiting());
}

TEST_F(TypeLineTest, WaitTicksOrKeyEndsOnAKeyAndLeavesIt) {
    scripted::PressKey(KeyA);
    WaitTicksOrKey(650);
    EXPECT_EQ(scripted::Now(), 0u);
    EXPECT_TRUE(KeyWaiting());
    EXPECT_EQ(ReadKeyWord(), KeyA);

    // A leftover count, which the wait must set to 0 and not continue from.
    TickCount = 12345;
    scripted::PressKeyAt(Key1, 300);
    WaitTicksOrKey(200);
    EXPECT_EQ(scripted::Now(), 300u);
    EXPECT_EQ(TickCount, 300); // counted from 0 on entry
    EXPECT_EQ(ReadKeyWord(), Key1);
}

TEST_F(TypeLineTest, WaitTicksOrKeyLimitIsTenThousandTicksPerUnit) {
    // One unit is a reachable limit: it ends once the count exceeds 10000.
    WaitTicksOrKey(1);
    EXPECT_EQ(scripted::Now(), 10001u);
    // The story's pauses are beyond any count the 16-bit tick handler reaches: only a key ends them.
    EXPECT_THROW(WaitTicksOrKey(100), scripted::ScriptEnded);
    // The script has run out, so the clock and the tick handler are set up anew for the second
    // wait.
    scripted::Reset();
    InstallTickHandler();
    // Later than 65535, so the wait must also outlast the count running over.
    scripted::PressKeyAt(KeyA, 70000);
    WaitTicksOrKey(100);
    EXPECT_EQ(scripted::Now(), 70000u);
}

TEST_F(TypeLineTest, FlushKeysDiscardsOnlyWaitingKeys) {
    FlushKeys(); // nothing waiting: returns at once
    EXPECT_EQ(scripted::Now(), 0u);
    scripted::PressKey(Key1);
    scripted::PressKey(Key2);
    scripted::PressKey(KeyEsc);
    // Not yet waiting at tick 0, so the flush must leave it for the read below, which waits for
    // it.
    scripted::PressKeyAt(Key9, 50);
    FlushKeys();
    EXPECT_EQ(scripted::Now(), 0u);
    EXPECT_FALSE(KeyWaiting());
    EXPECT_EQ(ReadKeyWord(), Key9);
}

} // namespace
