// The record's text form, the ranking and the texts of the listing and the place line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/common/score_file.h"

namespace {

using scores::Ending;
using scores::LineStatus;
using scores::Record;

// UTC seconds, the time a Game gets by default. GoodLine spells the same instant as text, so the
// two must change together or FormatRecord(Game(73.5)) no longer equals GoodLine.
constexpr std::int64_t Nov2023 = 1700000000; // 2023-11-14T22:13:20Z

// The tests of this program read the hall of fame's English texts (--lang=en); the Finnish ones,
// the default, have a test of their own below.
[[maybe_unused]] const bool InEnglish = scores::UseLanguage("en");

// The braces fill Record by position: time, player, grade, money, two more integers, ending and an
// empty replay name. With grade 73.5 and the defaults, the result is the record that GoodLine
// describes.
Record Game(double grade, std::int64_t time = Nov2023, std::int32_t money = 12000) {
    return {time, "juha", grade, money, 150, 10, Ending::Master, {}};
}

// Nine tab-separated fields, numbered 0 to 8 as With() counts them: format number, UTC time,
// player, grade, money, two integers, ending, and "-" where no replay is kept. It is 54 characters
// long, and the tests that cut lines depend on that layout.
const std::string GoodLine = "2\t2023-11-14T22:13:20Z\tjuha\t73.5\t12000\t150\t10\tmaster\t-";

// GoodLine with field `i` replaced.
std::string With(std::size_t i, const std::string &value) {
    // Splitting on tabs gives nine fields. The last one is "-" and not empty, which matters
    // because getline would yield no field after a trailing tab.
    std::vector<std::string> f;
    std::stringstream in(GoodLine);
    for (std::string s; std::getline(in, s, '\t');) f.push_back(s);
    // at() throws for an index above 8, so a mistyped field number fails the test instead of
    // writing outside the vector.
    f.at(i) = value;
    std::string line = f[0];
    // The tabs are put back whatever the fields hold, so With(2, "") still has nine fields, with
    // an empty player between two tabs.
    for (std::size_t k = 1; k < f.size(); ++k) line += '\t' + f[k];
    return line;
}

TEST(ScoreTextTest, EachEndingHasItsWordAndAGameResultBecomesItsRecord) {
    // "lamer" for a quit, as files written before the surrender was told apart have it.
    EXPECT_EQ(scores::EndingWord(Ending::Quit), "lamer");
    EXPECT_EQ(scores::EndingWord(Ending::Caught), "caught");
    EXPECT_EQ(scores::EndingWord(Ending::Surrendered), "surrendered");
    EXPECT_EQ(scores::EndingWord(Ending::Master), "master");
    // A GameResult has the grade fourth, after its three integers, while a Record has it third,
    // before them. Distinct numbers (1200, 30, 4) make a swapped field show up.
    const GameResult result{1200, 30, 4, 4888.89, GameEnd::Surrendered};
    EXPECT_EQ(scores::RecordOf(result, Nov2023, "juha"),
              (Record{Nov2023, "juha", 4888.89, 1200, 30, 4, Ending::Surrendered, {}}));
}

TEST(ScoreTextTest, RecordLineIsReadableAndRoundTripsExactly) {
    EXPECT_EQ(scores::FormatRecord(Game(73.5)), GoodLine);

    constexpr auto I32 = std::numeric_limits<std::int32_t>();
    // The values sit at the edges of their types: 0.1 + 0.2 needs 17 significant digits to survive
    // as text, 5e-324 is the smallest positive double and 1.7976931348623157e308 the largest. The
    // times cover the second before the epoch, a leap day and the last second with a four-digit
    // year.
    const Record records[] = {
        {Nov2023, "juha", 0.1 + 0.2, 0, 0, 1, Ending::Caught, {}},
        {0, "a", 5e-324, I32.min(), I32.max(), -3, Ending::Quit, {}},
        {-1, "root", -2.5, -1, 0, 10, Ending::Master, {}},                           // 1969-12-31T23:59:59Z
        {951782400, "x.y-z_1", 1.7976931348623157e308, 1, 2, 3, Ending::Master, {}}, // 2000-02-29
        {253402300799, "b", 1e-300, 7, 8, 9, Ending::Caught, {}},                    // 9999-12-31T23:59:59Z
        {Nov2023, "c", 9.96, 500, 0, 1, Ending::Quit, {}},
        {Nov2023, "d", 0, 0, 0, 4, Ending::Surrendered, {}},
        {Nov2023, "e", 1, 2, 3, 4, Ending::Caught, "2023-11-14T221320Z-42-1.replay"},
    };
    for (const Record &r : records) {
        const std::string line = scores::FormatRecord(r);
        SCOPED_TRACE(line);
        Record back;
        ASSERT_EQ(scores::ParseRecord(line, back), LineStatus::Record);
        EXPECT_EQ(back, r); // == on the grade: not a digit lost
    }
    Record back;
    ASSERT_EQ(scores::ParseRecord(scores::FormatRecord({-1, "", 1, 0, 0, 0, Ending::Quit, {}}), back),
              LineStatus::Record);
    // 23 characters are the format digit, a tab, the 20 characters of the time and another tab.
    // The time -1 is one second before 1970.
    EXPECT_EQ(scores::FormatRecord(back).substr(0, 23), "2\t1969-12-31T23:59:59Z\t");
}

TEST(ScoreTextTest, EveryCutOfALineIsDamaged) {
    // Starts at 1 because an empty line is Blank, and stops short of the whole line, which is
    // good. The last cut, n = 53, leaves the final tab with nothing after it, so even an empty
    // replay field counts as damage.
    for (std::size_t n = 1; n < GoodLine.size(); ++n) {
        Record r;
        EXPECT_EQ(scores::ParseRecord(GoodLine.substr(0, n), r), LineStatus::Damaged)
            << GoodLine.substr(0, n);
    }
}

TEST(ScoreTextTest, GarbledAndNewerLinesAreTold) {
    struct Case {
        std::string Line;
        LineStatus Status;
    };
    // The format number decides first: above 2 a line is Newer whatever follows, even "3" alone,
    // while 1 and 2 must match their layout exactly. For format 1, substr(1, size - 3) takes 51 of
    // the 54 characters and so drops the closing tab and "-"; with them left on, the same line is
    // Damaged. Other pairs sit on both sides of a limit, such as names of 32 and 33 characters.
    const Case cases[] = {
        {"garbage", LineStatus::Damaged},
        {"0" + GoodLine.substr(1), LineStatus::Damaged},
        {"+1" + GoodLine.substr(1), LineStatus::Damaged},
        {" " + GoodLine, LineStatus::Damaged},
        {GoodLine + "\textra", LineStatus::Damaged},
        {GoodLine + "\t", LineStatus::Damaged},
        {With(1, "2023-02-29T22:13:20Z"), LineStatus::Damaged}, // not a leap year
        {With(1, "2023-11-14T24:00:00Z"), LineStatus::Damaged},
        {With(1, "2023-11-14 22:13:20"), LineStatus::Damaged},
        {With(1, "1700000000"), LineStatus::Damaged},
        {With(2, ""), LineStatus::Damaged},
        {With(2, "ju ha"), LineStatus::Damaged},
        {With(2, "\x1b[2Jjuha"), LineStatus::Damaged}, // would be sent to the terminal by --scores
        {With(2, std::string(33, 'a')), LineStatus::Damaged},
        {With(3, "nan"), LineStatus::Damaged},
        {With(3, "inf"), LineStatus::Damaged},
        {With(3, "1e999"), LineStatus::Damaged},
        {With(3, "73,5"), LineStatus::Damaged},
        {With(3, "0x10"), LineStatus::Damaged},
        {With(4, "2147483648"), LineStatus::Damaged},
        {With(5, "1.5"), LineStatus::Damaged},
        {With(6, ""), LineStatus::Damaged},
        {With(7, "Master"), LineStatus::Damaged},
        {With(8, ""), LineStatus::Damaged},
        {With(8, "../scores"), LineStatus::Damaged}, // a replay's name never leaves its folder
        {With(8, ".hidden"), LineStatus::Damaged},
        {With(8, "a/b.replay"), LineStatus::Damaged},
        {With(8, "x.replay"), LineStatus::Record},
        {"1" + GoodLine.substr(1, GoodLine.size() - 3), LineStatus::Record}, // format 1: no replay
        {"1" + GoodLine.substr(1), LineStatus::Damaged},
        {"3" + GoodLine.substr(1), LineStatus::Newer},
        {"10\twhatever a later format holds", LineStatus::Newer},
        {"3", LineStatus::Newer},
        {"", LineStatus::Blank},
        {"# a note", LineStatus::Blank},
        {GoodLine + "\r", LineStatus::Record},
        {With(2, std::string(32, 'a')), LineStatus::Record},
    };
    for (const Case &c : cases) {
        Record r;
        EXPECT_EQ(scores::ParseRecord(c.Line, r), c.Status) << c.Line;
    }
}

TEST(ScoreTextTest, NamesAreSanitizedForTheFileAndTheTerminal) {
    // Each unwanted byte becomes one underscore, so the two UTF-8 bytes of a single letter give
    // "j__ri". The cut at 32 is the longest name ParseRecord accepts.
    const std::pair<std::string, std::string> cases[] = {
        {"juha", "juha"},
        {"", "unknown"},
        {"a\tb\nc", "a_b_c"},
        {"\x1b[31mred", "_[31mred"},
        {"j\xc3\xbcri", "j__ri"},
        {"ju ha\x7f", "ju_ha_"},
        {std::string(40, 'n'), std::string(32, 'n')},
    };
    for (const auto &[in, out] : cases) EXPECT_EQ(scores::SanitizeName(in), out) << in;

    // The writer sanitizes too, so a dirty name cannot make a line the reader drops.
    Record r = Game(1);
    r.Player = "evil\tname\n";
    Record back;
    ASSERT_EQ(scores::ParseRecord(scores::FormatRecord(r), back), LineStatus::Record);
    EXPECT_EQ(back.Player, "evil_name_");
}

TEST(ScoreTextTest, OrdinalsAndThePlaceLine) {
    // The last digit picks the suffix unless the last two are 11, 12 or 13: 101 gives "101st" but
    // 111 gives "111th", and 1002, ending in 02, gives "1002nd".
    const std::pair<std::size_t, const char *> ordinals[] = {
        {1, "1st"},     {2, "2nd"},     {3, "3rd"},     {4, "4th"},     {10, "10th"},   {11, "11th"},
        {12, "12th"},   {13, "13th"},   {14, "14th"},   {21, "21st"},   {22, "22nd"},   {23, "23rd"},
        {100, "100th"}, {101, "101st"}, {111, "111th"}, {112, "112th"}, {113, "113th"}, {1002, "1002nd"},
    };
    for (const auto &[n, text] : ordinals) EXPECT_EQ(scores::Ordinal(n), text);

    EXPECT_EQ(scores::PlaceLine(3, 12, "zoltari"), "3rd of 12 games; zoltari --scores lists the best");
    EXPECT_EQ(scores::PlaceLine(1, 1, "zoltari-sdl"), "1st of 1 game; zoltari-sdl --scores lists the best");
}

// Feeds the records through their text form in vector order, so a record's index stands for its
// place in the file. The game to look for is set before the first line goes in, as the tally sees
// each line only once.
scores::Tally TallyOf(const std::vector<Record> &records, std::optional<Record> game = {}) {
    scores::Tally tally;
    tally.Game = std::move(game);
    for (const Record &r : records) scores::TallyLine(tally, scores::FormatRecord(r));
    return tally;
}

TEST(ScoreTextTest, RankedByGradeThenTheEarlierGame) {
    // Money serves as a label here to read the order back. The three games of grade 5 have times
    // 1, 3 and 5 and must come out in that order, after 9 and 7.25 and before -1.
    const std::vector<Record> inFile = {
        Game(5, 1, 300), Game(9, 2, 500), Game(5, 3, 100), Game(7.25, 4, 50), Game(5, 5, 100), Game(-1, 6, 0),
    };
    std::vector<std::int32_t> order;
    for (const Record &r : TallyOf(inFile).Best) order.push_back(r.Money);
    EXPECT_EQ(order, (std::vector<std::int32_t>{500, 50, 300, 100, 100, 0}));

    // The same grade and second twice: the one kept first ranks first.
    const std::vector<Record> tied = {Game(5, 1, 1), Game(5, 1, 2), Game(6, 1, 3), Game(5, 1, 1)};
    // Grade 6 ranks first, then money 1, then money 2, which makes tied[1] third. tied[0] also
    // equals the last record, and its place is that of the first copy, 2.
    EXPECT_EQ(TallyOf(tied, tied[1]).Place(), 3u);
    EXPECT_EQ(TallyOf(tied, tied[0]).Place(), 2u);
    EXPECT_EQ(TallyOf(tied, tied[2]).Place(), 1u);
    // Grade and time match kept records but the money does not. A game is found by its whole
    // record, so it has no place.
    EXPECT_EQ(TallyOf(tied, Game(5, 1, 99)).Place(), std::nullopt);
}

// One pass keeps what a full stable sort of every record would show, whatever the order.
TEST(ScoreTextTest, TallyMatchesAFullSort) {
    // A fixed seed gives the same sequence of draws in every run. The expected values come from
    // sorting the same records, so no particular draw matters.
    std::mt19937 draw(26);
    // 9, 10 and 11 lie around the ten records that Best holds. At 200 ties are certain, since 8
    // grades and 3 times make only 24 combinations.
    for (const std::size_t n : {0, 1, 9, 10, 11, 200}) {
        SCOPED_TRACE(n);
        std::vector<Record> records;
        // Few grades and times, so that many records tie; the money tells them apart.
        for (std::size_t i = 0; i < n; ++i)
            records.push_back(
                Game(static_cast<double>(draw() % 8), Nov2023 + draw() % 3, static_cast<int>(i)));
        std::vector<Record> sorted = records;
        // The stable sort keeps file order among records that RanksBefore does not tell apart, the
        // rule the tally has to reproduce in one pass.
        std::stable_sort(sorted.begin(), sorted.end(), scores::RanksBefore);

        // With no records the game cannot be found, which covers the case of an empty Place().
        const Record game = n > 0 ? records[draw() % n] : Game(1);
        const scores::Tally tally = TallyOf(records, game);
        EXPECT_EQ(tally.Count, n);
        EXPECT_EQ(tally.Best,
                  std::vector<Record>(sorted.begin(), sorted.begin() + std::min<std::size_t>(n, 10)));
        // Money is the record's index and so unique, which means find stops at the very record
        // drawn and not at one merely tied with it. Places count from 1, hence the + 1 below.
        const auto at = std::find(sorted.begin(), sorted.end(), game);
        EXPECT_EQ(tally.Place(),
                  at == sorted.end() ? std::nullopt : std::optional<std::size_t>(at - sorted.begin() + 1));
    }
}

TEST(ScoreTextTest, TallyCountsWhatItSkips) {
    scores::Tally tally;
    // The two good lines are counted; the comment and the empty line go into no counter. Cutting
    // at 30 ends the line inside the grade, after "73". The line one character over MaxLineLength
    // is damaged too, although it is all digits and starts like a format number.
    for (const std::string &line :
         {GoodLine, std::string("# a comment"), std::string(""), "3" + GoodLine.substr(1),
          GoodLine.substr(0, 30), std::string(scores::MaxLineLength + 1, '1'), GoodLine})
        scores::TallyLine(tally, line);
    EXPECT_EQ(tally.Count, 2u);
    EXPECT_EQ(tally.Newer, 1u);
    EXPECT_EQ(tally.Damaged, 2u);
}

TEST(ScoreTextTest, AnAppendedRecordAlwaysStartsALine) {
    // The flag says whether the store is empty or ends in a newline. If not, a newline goes first
    // to close the unfinished line; otherwise the new record would be glued to it and both would
    // be lost.
    EXPECT_EQ(scores::BytesToAppend(true, GoodLine), GoodLine + "\n");
    EXPECT_EQ(scores::BytesToAppend(false, GoodLine), "\n" + GoodLine + "\n");
    // What a store cut anywhere reads back as after the append: the old records and the new one.
    const std::string store = GoodLine + "\n" + With(3, "12");
    // Runs from an empty store to the whole one, so it passes cuts inside each record, just before
    // the newline and just after it.
    for (std::size_t cut = 0; cut <= store.size(); ++cut) {
        SCOPED_TRACE(cut);
        const std::string kept = store.substr(0, cut);
        const std::string text =
            kept + scores::BytesToAppend(kept.empty() || kept.back() == '\n', With(3, "99"));
        scores::Tally tally;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) scores::TallyLine(tally, line);
        ASSERT_FALSE(tally.Best.empty());
        // 99 beats both 73.5 and 12, so the new record is at the front if it was read at all.
        EXPECT_EQ(tally.Best.front().Grade, 99);
        // Below 54 the first record is cut and only the new one counts. From 54 it is whole even
        // without its newline, because the append supplies one: 2. Only at the full 107 characters
        // does the second record count as well: 3.
        EXPECT_EQ(tally.Count, (cut >= GoodLine.size() ? 2u : 1u) + (cut == store.size() ? 1u : 0u));
    }
}

TEST(ScoreTextTest, ControlCharactersInAPathAreEscaped) {
    // Newline, tab and escape have short forms, and other control bytes, carriage return included,
    // become \x with two capital hex digits. A backslash is doubled so that it cannot be taken for
    // the start of an escape, while printable UTF-8 letters pass unchanged. The case with a zero
    // byte gives its length, since a plain literal would end there.
    const struct {
        std::string In, Out;
    } cases[] = {
        {"/home/juha/.local/share", "/home/juha/.local/share"},
        {"/a\nb", "/a\\nb"},
        {"/x\x1b]0;owned\x07/y", "/x\\e]0;owned\\x07/y"},
        {"/x\x1b[2J\r\t\x7f", "/x\\e[2J\\x0D\\t\\x7F"},
        {"/käyttäjä/\\", "/käyttäjä/\\\\"},
        {"/\xc2\x9b"
         "2J",
         "/\\xC2\\x9B2J"},            // the C1 CSI, written in UTF-8
        {"/\xff\xc3", "/\\xFF\\xC3"}, // not UTF-8
        {std::string("/a\0b", 4), "/a\\x00b"},
    };
    for (const auto &c : cases) {
        // Traces the escaped text, as the input holds raw control bytes.
        SCOPED_TRACE(c.Out);
        EXPECT_EQ(scores::Printable(c.In), c.Out);
    }
}

// Empty lines inside the text are kept, but the newline at the end adds no extra element. The line
// numbers used by the table tests rely on both.
std::vector<std::string> Lines(const std::string &text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string s; std::getline(in, s);) lines.push_back(s);
    return lines;
}

TEST(ScoreTextTest, TableShowsTheTenBestAligned) {
    // The rows show local time, so the zone is pinned to UTC and tzset makes the C library take it
    // up. The games run from 22:13 to 22:24, which lets every row be checked for the same hour.
    setenv("TZ", "UTC0", 1);
    tzset();
    std::vector<Record> records;
    // Grades go up by 1.25 from 0, and the last game is then set to 9.96. Sorted, they run 12.5,
    // 11.25, 10, 9.96, 8.75 and so on down to 2.5; 1.25 and 0 fall outside the ten. Money starts
    // at -3000, so the column also meets a zero and negative amounts.
    for (int i = 0; i < 12; ++i) records.push_back(Game(i * 1.25, Nov2023 + i * 60, i * 1000 - 3000));
    records[3].Player = std::string(32, 'p');
    records[11].Grade = 9.96;

    const std::vector<std::string> lines = Lines(scores::FormatTable(records, "/h/scores"));
    // Title at 0, headings at 2, the ten games at 3 to 12 and the total at 14.
    ASSERT_EQ(lines.size(), 15u);
    EXPECT_EQ(lines[0], "The best games by grade (of equal grades the earlier game first)");
    EXPECT_EQ(lines[14], "12 games kept in /h/scores");
    const std::string &head = lines[2];
    EXPECT_EQ(head.substr(0, 10), " #  Grade ");

    // Halves round up as on the final score screen; 9.96 shows as 10.0 but ranks below 10.
    const std::vector<std::string> expectGrade = {"12.5", "11.3", "10.0", "10.0", "8.8",
                                                  "7.5",  "6.3",  "5.0",  "3.8",  "2.5"};
    // Grade and Money are aligned right, so the end of the heading is where the numbers must end.
    // Ending is aligned left, so its start is used.
    const std::size_t gradeEnd = head.find("Grade") + 5;
    const std::size_t moneyEnd = head.find("Money") + 5;
    const std::size_t endingAt = head.find("Ending");
    for (std::size_t k = 0; k < 10; ++k) {
        const std::string &row = lines[3 + k];
        SCOPED_TRACE(row);
        EXPECT_EQ(row.substr(0, 2), (k < 9 ? " " : "") + std::to_string(k + 1));
        // Counts back from the end of the heading: with "Grade" ending at 9, "8.8" must begin at 6
        // and be followed by two spaces.
        EXPECT_EQ(row.substr(gradeEnd - expectGrade[k].size(), expectGrade[k].size() + 2),
                  expectGrade[k] + "  ");
        EXPECT_EQ(row[moneyEnd], ' ');
        EXPECT_NE(row[moneyEnd - 1], ' ');
        // Taking the rest of the row also shows that nothing, not even a space, follows the
        // ending.
        EXPECT_EQ(row.substr(endingAt), "master");
        EXPECT_NE(row.find("2023-11-14 22:"), std::string::npos);
    }
    EXPECT_NE(lines[3 + 8].find(std::string(32, 'p')), std::string::npos); // the 3.75 game is 9th

    EXPECT_EQ(Lines(scores::FormatTable(std::vector<Record>{Game(1)}, "/h/s")).back(), "1 game kept in /h/s");
}

TEST(ScoreTextTest, InFinnishTooAndTheEndingsTellASurrenderFromACapture) {
    // The language is shared by the whole program, so it stays Finnish for later calls until the
    // last line of this test sets English again for the tests that follow.
    ASSERT_TRUE(scores::UseLanguage("fi"));
    EXPECT_EQ(scores::PlaceLine(3, 12, "zoltari"), "3. sija 12 pelistä; zoltari --scores näyttää parhaat");
    EXPECT_EQ(scores::PlaceLine(1, 1, "zoltari-sdl"),
              "1. sija 1 pelistä; zoltari-sdl --scores näyttää parhaat");
    // The grades fall, so row k of the table is records[k] and can be matched with told[k]. The
    // last game keeps the ending Master that Game() gives it.
    std::vector<Record> records = {Game(3), Game(2), Game(1), Game(0.5)};
    records[0].End = Ending::Quit;
    records[1].End = Ending::Caught;
    records[2].End = Ending::Surrendered;
    const std::vector<std::string> lines = Lines(scores::FormatTable(records, "/h/s"));
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0], "Parhaat pelit arvosanan mukaan (samalla arvosanalla aiempi peli ensin)");
    // With four games the rank column is one character wide, not two as in the table of ten, so
    // the heading starts with "#" and no space.
    EXPECT_EQ(lines[2].substr(0, 11), "#  Arvosana");
    EXPECT_NE(lines[2].find("Loppu"), std::string::npos);
    const char *told[] = {"lameri", "kiinni", "antautui", "mestari"};
    for (std::size_t k = 0; k < 4; ++k)
        EXPECT_EQ(lines[3 + k].substr(lines[3 + k].size() - std::string(told[k]).size()), told[k])
            << lines[3 + k];
    EXPECT_EQ(lines[8], "4 peliä tallessa: /h/s");
    EXPECT_EQ(Lines(scores::FormatTable(std::vector<Record>{Game(1)}, "/h/s")).back(),
              "1 peli tallessa: /h/s");
    // The file keeps its own words in every language.
    EXPECT_EQ(scores::FormatRecord(Game(73.5)), GoodLine);
    // An unknown language is refused with false.
    EXPECT_FALSE(scores::UseLanguage("sv"));
    scores::UseLanguage("en");
}

} // namespace
