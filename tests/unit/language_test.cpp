// Whole games in Finnish and in English, one to each ending: the Finnish frames are those the game
// showed before it had a catalogue, the English ones hold no Finnish word and nothing but English
// texts and numbers, and both languages play the same game to the same score.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "game/lifecycle.h"
#include "generated/catalogues.h"
#include "screen/keyboard.h"
#include "tests/support.h"

namespace {

constexpr KeyCode KeySpace = 0x3920;
constexpr KeyCode KeyA = 0x611E;

using Screen = std::array<Cell, ScreenCells>;

struct Frame {
    Screen Cells;
    GameState State;
};
std::vector<Frame> Frames; // at each key the game reads
std::vector<Screen> Shown; // every frame shown, each once in a row
void (*AtTitle)() = nullptr;

// Every key the game reads: the screen then, and the state behind it.
void Record() {
    Frames.push_back({{}, Game});
    std::copy_n(ScreenBuffer.begin(), ScreenCells, Frames.back().Cells.begin());
    if (Frames.size() == 1 && AtTitle) AtTitle();
}

void RecordShown(const Cell *cells) {
    if (!Shown.empty() && std::equal(Shown.back().begin(), Shown.back().end(), cells)) return;
    Shown.emplace_back();
    std::copy_n(cells, ScreenCells, Shown.back().begin());
}

struct Key {
    KeyCode Code;
    std::uint64_t Gap; // ticks after the key before it
};

struct GameCase {
    const char *Name;
    std::uint64_t Seed;
    void (*Setup)(); // at the title's key
    std::vector<Key> Keys;
    GameEnd End;
    std::uint64_t FinnishDigest; // of the frames, as the game showed them before its catalogue
};

// Keys for an ending's last prompt, after the longest story with its pauses (a key any sooner
// would hurry the story out unseen).
std::vector<Key> WithEndingKeys(std::vector<Key> keys) {
    for (int i = 0; i < 3; ++i) keys.push_back({KeySpace, 20000000});
    return keys;
}

// Much of the game: the shop and its refusals, cracking, fixing, selling, uploading twice,
// dumping, selling fame, hints and moving with and without the money, an unknown key.
const std::vector<Key> Tour = {
    {KeySpace, 1}, {Key1, 5},  {KeyA, 40}, {Key9, 30}, {Key1, 30}, {Key2, 10}, {Key2, 10},
    {Key3, 10},    {Key4, 10}, {Key8, 10}, {Key9, 10}, {KeyA, 10}, {Key1, 10}, {Key1, 25},
    {Key2, 10},    {Key3, 10}, {Key2, 10}, {Key3, 10}, {Key5, 10}, {Key5, 10}, {Key6, 10},
    {Key1, 10},    {Key3, 30}, {Key2, 10}, {Key4, 10}, {Key7, 10}, {Key8, 10}, {Key9, 10},
    {Key1, 10},    {Key4, 30}, {Key5, 10}, {Key3, 10}, {Key5, 10}, {Key4, 10}, {Key7, 10},
};

std::vector<Key> Then(std::vector<Key> keys, std::initializer_list<Key> more) {
    keys.insert(keys.end(), more);
    return keys;
}

const std::vector<GameCase> Games = {
    {"quit as a lamer", 7, [] {}, WithEndingKeys(Then(Tour, {{KeyEsc, 10}})), GameEnd::Quit,
     0x63a21e307502d9fb},
    {"master at the top skill", 11, [] { Game.Skill = 10; }, WithEndingKeys(Then(Tour, {{KeyEsc, 10}})),
     GameEnd::Master, 0x3581ee7447f51cec},
    // A long visit to the shop for the seller's chatter, then hints as the police close in.
    {"caught by the police", 3,
     [] {
         Game.Money = 9000;
         Game.PoliceDistance = 400;
     },
     WithEndingKeys({{KeySpace, 1},
                     {Key1, 5},
                     {KeyEsc, 600},
                     {Key8, 10},
                     {Key8, 30200},
                     {Key8, 24200},
                     {Key8, 11100},
                     {Key8, 9100}}),
     GameEnd::Caught, 0x0c9c3950ecf82cf1},
    // A refusal at the shop for want of money, then the last markka spent.
    {"surrendered with nothing left", 5,
     [] {
         Game.Money = Game.Stock[0].Price;
         Game.Stock[1].Price = static_cast<std::int16_t>(Game.Money + 50);
     },
     WithEndingKeys({{KeySpace, 1}, {Key1, 5}, {Key2, 30}, {Key1, 30}}), GameEnd::Surrendered,
     0x8612f5cc7bda2bb4},
};

std::string NameOf(const GameCase &c) { return c.Name; }

struct Played {
    GameResult Result;
    std::vector<Frame> Frames;
    std::vector<Screen> Shown;
};

Played Play(const GameCase &c, const char *language) {
    ZeroProgramState();
    scripted::Reset(c.Seed);
    scripted::SetLanguage(language);
    ReadScreenGeometry();
    Frames.clear();
    Shown.clear();
    AtTitle = c.Setup;
    scripted::SetKeyObserver(Record);
    scripted::SetPresentObserver(RecordShown);
    std::uint64_t at = 0;
    for (const Key &key : c.Keys) scripted::PressKeyAt(key.Code, at += key.Gap);
    Played played;
    played.Result = RunGame();
    played.Frames = Frames;
    played.Shown = Shown;
    scripted::SetKeyObserver(nullptr);
    scripted::SetPresentObserver(nullptr);
    AtTitle = nullptr;
    ZeroProgramState(); // the language too, for the tests after
    return played;
}

// FNV-1a over every cell of every frame, those at the keys and those shown.
std::uint64_t Digest(const Played &played) {
    std::uint64_t h = 0xcbf29ce484222325;
    auto add = [&](const Screen &screen) {
        for (Cell cell : screen) {
            h = (h ^ (cell & 0xFF)) * 0x100000001b3;
            h = (h ^ (cell >> 8)) * 0x100000001b3;
        }
    };
    for (const Frame &f : played.Frames) add(f.Cells);
    for (const Screen &s : played.Shown) add(s);
    return h;
}

const texts::generated::Catalogue &English() {
    for (const auto &c : texts::generated::Catalogues)
        if (c.Code == "en") return c;
    throw "no English catalogue";
}

bool IsLetter(unsigned char c) {
    return std::isalpha(c) || c == 0x84 || c == 0x94 || c == 0x8E || c == 0x99 || c == 0x86 || c == 0x8F;
}
unsigned char Lower(unsigned char c) {
    if (c == 0x8E) return 0x84;
    if (c == 0x99) return 0x94;
    if (c == 0x8F) return 0x86;
    return static_cast<unsigned char>(std::tolower(c));
}

// The words of a text, in lower case, of three letters or more.
std::set<std::string> WordsOf(std::string_view text) {
    std::set<std::string> words;
    std::string word;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const unsigned char c =
            i < text.size() ? static_cast<unsigned char>(text[i]) : static_cast<unsigned char>(' ');
        if (IsLetter(c)) {
            word += static_cast<char>(Lower(c));
            continue;
        }
        if (word.size() >= 3) words.insert(word);
        word.clear();
    }
    return words;
}

// The words of the Finnish texts that no English text has.
const std::set<std::string> &FinnishWords() {
    static const std::set<std::string> finnish = [] {
        std::set<std::string> english, words;
        for (std::string_view text : English().Texts) english.merge(WordsOf(text));
        for (std::string_view text : texts::generated::Originals)
            for (const std::string &w : WordsOf(text))
                if (!english.contains(w)) words.insert(w);
        return words;
    }();
    return finnish;
}

std::string RowOfFrame(const Screen &screen, int row) {
    std::string s;
    for (int col = 0; col < 80; ++col) s += static_cast<char>(CellChar(screen[row * 80 + col]));
    return s;
}

// The row with every English text taken out (the longest first; those under three characters
// only as whole words) and four-digit hexadecimal numbers too: what letters are left came from
// somewhere else.
std::string Unexplained(std::string row) {
    static const std::vector<std::string_view> texts = [] {
        std::vector<std::string_view> all;
        for (std::string_view text : English().Texts)
            if (!text.empty()) all.push_back(text); // an untranslated text explains nothing
        std::sort(all.begin(), all.end(), [](auto a, auto b) { return a.size() > b.size(); });
        return all;
    }();
    auto letterAt = [&](std::size_t i) {
        return i < row.size() && IsLetter(static_cast<unsigned char>(row[i]));
    };
    auto erase = [&](std::size_t at, std::size_t n) { row.replace(at, n, std::string(n, ' ')); };
    for (std::string_view text : texts) {
        const bool wholeWord = text.size() < 3;
        for (std::size_t at = row.find(text); at != std::string::npos; at = row.find(text, at + 1))
            if (!wholeWord || ((at == 0 || !letterAt(at - 1)) && !letterAt(at + text.size())))
                erase(at, text.size());
    }
    for (std::size_t at = 0; at + 4 <= row.size(); ++at)
        if (std::all_of(row.begin() + at, row.begin() + at + 4, [](char c) { return std::isxdigit(c); }))
            erase(at, 4);
    std::string left;
    for (char c : row)
        if (IsLetter(static_cast<unsigned char>(c))) left += c;
    return left;
}

// A story line being typed: the start of an English text.
bool IsTypedPart(std::string row) {
    while (!row.empty() && row.back() == ' ') row.pop_back();
    if (row.empty()) return false;
    for (std::string_view text : English().Texts)
        if (text.starts_with(row)) return true;
    return false;
}

class LanguageGame : public GameTest, public testing::WithParamInterface<GameCase> {};

TEST_P(LanguageGame, InFinnishShowsTheFramesItAlwaysHas) {
    const Played fi = Play(GetParam(), "fi");
    EXPECT_EQ(fi.Result.End, GetParam().End);
    EXPECT_EQ(Digest(fi), GetParam().FinnishDigest) << std::hex << Digest(fi);
}

TEST_P(LanguageGame, InEnglishPlaysTheSameGameToTheSameScore) {
    const Played fi = Play(GetParam(), "fi");
    const Played en = Play(GetParam(), "en");
    EXPECT_EQ(en.Result.End, GetParam().End);
    EXPECT_EQ(en.Result.Money, fi.Result.Money);
    EXPECT_EQ(en.Result.Fame, fi.Result.Fame);
    EXPECT_EQ(en.Result.Skill, fi.Result.Skill);
    EXPECT_EQ(en.Result.Grade, fi.Result.Grade);
    ASSERT_EQ(en.Frames.size(), fi.Frames.size());
    for (std::size_t i = 0; i < fi.Frames.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "frame " << i);
        const GameState &a = fi.Frames[i].State, &b = en.Frames[i].State;
        EXPECT_EQ(a.Money, b.Money);
        EXPECT_EQ(a.Fame, b.Fame);
        EXPECT_EQ(a.Skill, b.Skill);
        EXPECT_EQ(a.PoliceDistance, b.PoliceDistance);
        EXPECT_EQ(a.WareName, b.WareName);
        EXPECT_EQ(a.Bugs, b.Bugs);
        EXPECT_EQ(a.WareHours, b.WareHours);
        EXPECT_EQ(a.WareMinutes, b.WareMinutes);
    }
}

TEST_P(LanguageGame, InEnglishShowsNoFinnishWordAndOnlyEnglishTexts) {
    const Played en = Play(GetParam(), "en");
    ASSERT_GT(en.Shown.size(), 2u);
    const std::set<std::string> &finnish = FinnishWords();
    ASSERT_GT(finnish.size(), 100u);
    for (const std::string &line : scripted::StdoutLines())
        for (const std::string &word : WordsOf(line)) EXPECT_FALSE(finnish.contains(word)) << line;
    for (std::size_t i = 0; i < en.Shown.size(); ++i) {
        const Screen &f = en.Shown[i];
        // The title and the endings' pictures are art: their words are checked, their rows not; an
        // ending's story is told below its picture.
        const bool title = i == 0;
        const bool ending = RowOfFrame(f, 0).find("ZoLTaRi") == std::string::npos;
        for (int row = 0; row < 25; ++row) {
            SCOPED_TRACE(testing::Message()
                         << "frame " << i << ", row " << row << ": " << RowOfFrame(f, row));
            for (const std::string &word : WordsOf(RowOfFrame(f, row)))
                EXPECT_FALSE(finnish.contains(word)) << word;
            if (title || (ending && row < 19)) continue;
            const std::string text = RowOfFrame(f, row);
            if (row == 24 && IsTypedPart(text)) continue;
            EXPECT_EQ(Unexplained(text), "");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Language, LanguageGame, testing::ValuesIn(Games), CaseName);

// The other way round: the test above finds Finnish when there is some.
TEST(LanguageCheck, FindsAFinnishTextLeftUntranslated) {
    const std::string row = Cp("Sait rahaa 150.0 markkaa!"_cp);
    EXPECT_NE(Unexplained(row), "");
    EXPECT_TRUE(FinnishWords().contains("rahaa"));
    EXPECT_EQ(Unexplained(Cp("Unknown key 0x1E61. Win95 error 089!"_cp)), "");
}

} // namespace
