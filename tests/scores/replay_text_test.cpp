// A replay's text: what the writer writes reads back the same, and whatever else a file may hold
// (cut, garbled, later, hostile) is refused with its line and reason.
#include <gtest/gtest.h>

#include <string>

#include "platform/common/replay.h"

namespace {

using replay::Parse;

const std::string Header = "zoltari-replay 1 version=1.00 frontend=zoltari seed=42\n";

TEST(ReplayTextTest, WhatIsWrittenReadsBackTheSame) {
    // The two ends of the 32-bit range; the lower one is written as a subtraction because
    // 2147483648 does not fit an int. 0.1 + 0.2 is not the double nearest to 0.3, so a writer that
    // rounds the grade to a few digits fails here.
    const GameResult result{-2147483647 - 1, 2147483647, 10, 0.1 + 0.2, GameEnd::Surrendered};
    // The largest seed, 2 to the 64th less 1.
    std::string text = replay::HeaderLine("1.00", "zoltari-sdl", 18446744073709551615u) + "\n";
    // The fields are tick, key and a number within the tick. Two keys may share tick 18 because
    // that number rises from 0 to 3.
    const replay::Key keys[] = {
        {0, 0x0000, 0}, {18, 0x782d, 0}, {18, 0x1b01, 3}, {replay::MaxTick, 0xffff, 0}};
    for (const replay::Key &key : keys) text += replay::KeyLine(key) + "\n";
    // The end may fall on the same tick as the last key.
    text += replay::EndLine({replay::MaxTick, result}) + "\n";

    const replay::Parsed parsed = Parse(text);
    // The game is dereferenced next, so a refusal must stop the test here, with its reason shown.
    ASSERT_TRUE(parsed.Game) << parsed.Error;
    const replay::Replay &game = *parsed.Game;
    EXPECT_EQ(game.Version, "1.00");
    EXPECT_EQ(game.FrontEnd, "zoltari-sdl");
    EXPECT_EQ(game.Seed, 18446744073709551615u);
    EXPECT_EQ(game.Keys, std::vector<replay::Key>(std::begin(keys), std::end(keys)));
    ASSERT_TRUE(game.Ended);
    EXPECT_TRUE(replay::SameResult(game.Ended->Result, result)); // the grade to its last bit
    EXPECT_EQ(game.Ended->Result.Grade, 0.1 + 0.2);
    EXPECT_EQ(game.LastTick(), replay::MaxTick);
    // The number within the tick is written as a plus sign and a figure, and left out when it is
    // 0; the key is four lower-case hex digits.
    EXPECT_EQ(replay::KeyLine({183, 0x3102}), "183 3102");
    EXPECT_EQ(replay::KeyLine({183, 0x3102, 2}), "183+2 3102");
    // The order is tick, ending, then the result's numbers in the order of its fields. A game that
    // was quit is written with the word lamer.
    EXPECT_EQ(replay::EndLine({1022, {12345, 67, 8, 0.5, GameEnd::Quit}}), "end 1022 lamer 12345 67 8 0.5");
}

TEST(ReplayTextTest, ACutOffReplayHasNoEndAndItsLastKeyIsItsLastTick) {
    // Complete key lines without an end line are still a replay: a missing end is no damage, while
    // a line cut before its newline is.
    const replay::Parsed parsed = Parse(Header + "18 782d\n40 3102\n");
    ASSERT_TRUE(parsed.Game) << parsed.Error;
    EXPECT_FALSE(parsed.Game->Ended);
    EXPECT_EQ(parsed.Game->LastTick(), 40u);
    EXPECT_TRUE(Parse(Header).Game); // no key yet: a game cut off on its title
}

TEST(ReplayTextTest, DamagedTextIsRefusedWithItsLineAndReason) {
    // Both messages are compared whole, so a change of wording in either language has to be made
    // here too.
    struct Case {
        std::string Text;
        std::string Error;
        std::string Finnish; // as the page tells its Finnish player
    };
    const std::string key = "18 782d\n";
    // Several cases sit one step past a limit: 18446744073709551616 is one more than a 64-bit seed
    // holds, and 2147483648 one more than a 32-bit number. Keys are ordered by tick and then by
    // the number after the plus, so 18+1 after 18+2 goes back. The text with a NUL is given its
    // length, 9, since a plain C string would end at the NUL. The overlong text of bare newlines
    // must be refused for its size, before its first line is looked at.
    const Case cases[] = {
        {"", "empty", "tyhjä"},
        {"zoltari-replay 1 version=1.00 frontend=zoltari seed=42",
         "line 1: cut off in the middle (no newline)", "rivi 1: katkeaa kesken (ei rivinvaihtoa)"},
        {Header + "18 78", "line 2: cut off in the middle (no newline)",
         "rivi 2: katkeaa kesken (ei rivinvaihtoa)"},
        {"GIF89a\n", "line 1: not a replay of this game", "rivi 1: ei tämän pelin uusinta"},
        {"zoltari-replay 2 version=9 frontend=x seed=1\n",
         "line 1: a replay of format 2 from a newer version (this one reads format 1)",
         "rivi 1: muodon 2 uusinta uudemmasta versiosta (tämä lukee muotoa 1)"},
        {"zoltari-replay 0 version=1 frontend=x seed=1\n", "line 1: no format number",
         "rivi 1: ei muodon numeroa"},
        {"zoltari-replay 1 version=1.00 seed=42\n",
         "line 1: the first line is not 'zoltari-replay 1 version=V frontend=F seed=N'",
         "rivi 1: ensimmäinen rivi ei ole 'zoltari-replay 1 version=V frontend=F seed=N'"},
        {"zoltari-replay 1 version=1.00 frontend=zoltari seed=-1\n",
         "line 1: not a seed: the first line's seed=", "rivi 1: ei siemenlukua: ensimmäisen rivin seed="},
        {"zoltari-replay 1 version=1.00 frontend=zoltari seed=18446744073709551616\n",
         "line 1: not a seed: the first line's seed=", "rivi 1: ei siemenlukua: ensimmäisen rivin seed="},
        {"zoltari-replay 1 version=\x1b[2J frontend=zoltari seed=1\n", "line 1: a control character",
         "rivi 1: ohjausmerkki"},
        {Header + "18 782d extra\n", "line 2: not 'tick key' nor 'end ...'",
         "rivi 2: ei 'tikki näppäin' eikä 'end ...'"},
        {Header + "18 782\n", "line 2: not 'tick key' nor 'end ...'",
         "rivi 2: ei 'tikki näppäin' eikä 'end ...'"},
        {Header + "18 +782\n", "line 2: not 'tick key' nor 'end ...'",
         "rivi 2: ei 'tikki näppäin' eikä 'end ...'"},
        {Header + "-1 782d\n", "line 2: not 'tick key' nor 'end ...'",
         "rivi 2: ei 'tikki näppäin' eikä 'end ...'"},
        {Header + "0x12 782d\n", "line 2: not 'tick key' nor 'end ...'",
         "rivi 2: ei 'tikki näppäin' eikä 'end ...'"},
        {Header + "\n", "line 2: not 'tick key' nor 'end ...'", "rivi 2: ei 'tikki näppäin' eikä 'end ...'"},
        {Header + "16777217 782d\n", "line 2: a tick beyond any game",
         "rivi 2: tikki, johon mikään peli ei ylety"},
        {Header + "18+0 782d\n", "line 2: not 'tick key' nor 'end ...'",
         "rivi 2: ei 'tikki näppäin' eikä 'end ...'"},
        {Header + "18+ 782d\n", "line 2: not 'tick key' nor 'end ...'",
         "rivi 2: ei 'tikki näppäin' eikä 'end ...'"},
        {Header + "18+-1 782d\n", "line 2: not 'tick key' nor 'end ...'",
         "rivi 2: ei 'tikki näppäin' eikä 'end ...'"},
        {Header + "18+1001 782d\n", "line 2: more looks at the keyboard than any tick holds",
         "rivi 2: enemmän näppäimistön katsomisia kuin yhteen tikkiin mahtuu"},
        {Header + "18+2 782d\n18+1 782d\n", "line 3: a tick that goes back",
         "rivi 3: tikki, joka menee taaksepäin"},
        {Header + "40 782d\n39 782d\n", "line 3: a tick that goes back",
         "rivi 3: tikki, joka menee taaksepäin"},
        {Header + key + "end 30 lamer 1 2 3 0\n" + key, "line 4: more after the game's end",
         "rivi 4: jatkuu pelin lopun jälkeen"},
        {Header + "40 782d\nend 39 lamer 1 2 3 0\n", "line 3: the end comes before a key",
         "rivi 3: loppu tulee ennen näppäintä"},
        {Header + "end 30 winner 1 2 3 0\n", "line 2: an unknown ending 'winner'",
         "rivi 2: tuntematon loppu 'winner'"},
        {Header + "end 30 lamer 1 2 3 nan\n", "line 2: a garbled end", "rivi 2: sotkeutunut loppu"},
        {Header + "end 30 lamer 2147483648 2 3 0\n", "line 2: a garbled end", "rivi 2: sotkeutunut loppu"},
        {Header + "end 30 lamer 1 2 3\n", "line 2: a garbled end", "rivi 2: sotkeutunut loppu"},
        {Header + std::string("18 782d\0\n", 9), "line 2: a control character", "rivi 2: ohjausmerkki"},
        {Header + std::string("18\t782d\n"), "line 2: a control character", "rivi 2: ohjausmerkki"},
        {std::string(replay::MaxBytes + 1, '\n'), "longer than any replay (8388609 bytes)",
         "pidempi kuin yksikään uusinta (8388609 tavua)"},
    };
    for (const Case &c : cases) {
        // Keeps the trace short for the case that is longer than MaxBytes.
        SCOPED_TRACE(c.Text.substr(0, 80));
        const replay::Parsed parsed = Parse(c.Text);
        EXPECT_FALSE(parsed.Game);
        EXPECT_EQ(parsed.Error, c.Error);
        // Parse words its error in the language in force when it is called, so the same text is
        // parsed a second time.
        ASSERT_TRUE(replay::UseLanguage("fi"));
        EXPECT_EQ(Parse(c.Text).Error, c.Finnish);
        // The next case expects English first; without this its first message would come in
        // Finnish.
        ASSERT_TRUE(replay::UseLanguage("en"));
    }
    // An unknown language is refused and the one in force stays, as the English message on the
    // next line shows.
    EXPECT_FALSE(replay::UseLanguage("sv"));
    EXPECT_EQ(Parse("").Error, "empty");
    // A copy through a DOS editor still reads.
    EXPECT_TRUE(Parse("zoltari-replay 1 version=1.00 frontend=zoltari seed=42\r\n18 782d\r\n").Game);
}

} // namespace
