/*
 * Turns a recorded game into lines of text and reads such text back. The text is a header with the
 * format, version, front end and seed, then a line for each key, then an end line with the result
 * if the game ended. TextOf joins the line writers; Parse takes the lines in that order and gives
 * up at the first fault. Its reasons come from the table that UseLanguage last chose, so the
 * language must be set before parsing. The writers check nothing: values beyond Parse's limits are
 * written but not read back.
 */
#include "platform/common/replay.h"

#include <charconv>

#include "platform/common/score_file.h"

namespace replay {
namespace {

// Both FirstLine texts below quote this word and a format number, so a change to either must be
// made there too.
constexpr std::string_view Magic = "zoltari-replay";

// Why a text is not a replay. Where a number goes, the text is cut there.
struct Reasons {
    std::string_view Code;
    // The tables below fill these fields by position, and all have one type, so the compiler does
    // not notice a swap. A new field must go in at the same place in both languages.
    std::string_view TooLong, Bytes, Empty, Line, CutOff, Control, AfterEnd, EndBeforeKey, NotKeyNorEnd,
        TickBeyond, TooManyPolls, TickBack, NotReplay, NoFormat, Format, Newer, Reads, FirstLine, Garbled,
        NoSeed, GarbledEnd, UnknownEnding;
};
constexpr Reasons English{
    "en",
    "longer than any replay (",
    " bytes)",
    "empty",
    "line ",
    "cut off in the middle (no newline)",
    "a control character",
    "more after the game's end",
    "the end comes before a key",
    "not 'tick key' nor 'end ...'",
    "a tick beyond any game",
    "more looks at the keyboard than any tick holds",
    "a tick that goes back",
    "not a replay of this game",
    "no format number",
    "a replay of format ",
    " from a newer version (this one reads format ",
    ")",
    "the first line is not 'zoltari-replay 1 version=V frontend=F seed=N'",
    "a garbled version or front end",
    "not a seed: the first line's seed=",
    "a garbled end",
    "an unknown ending '",
};
constexpr Reasons Finnish{
    "fi",
    "pidempi kuin yksikään uusinta (",
    " tavua)",
    "tyhjä",
    "rivi ",
    "katkeaa kesken (ei rivinvaihtoa)",
    "ohjausmerkki",
    "jatkuu pelin lopun jälkeen",
    "loppu tulee ennen näppäintä",
    "ei 'tikki näppäin' eikä 'end ...'",
    "tikki, johon mikään peli ei ylety",
    "enemmän näppäimistön katsomisia kuin yhteen tikkiin mahtuu",
    "tikki, joka menee taaksepäin",
    "ei tämän pelin uusinta",
    "ei muodon numeroa",
    "muodon ",
    " uusinta uudemmasta versiosta (tämä lukee muotoa ",
    ")",
    "ensimmäinen rivi ei ole 'zoltari-replay 1 version=V frontend=F seed=N'",
    "sotkeutunut versio tai käyttöliittymä",
    "ei siemenlukua: ensimmäisen rivin seed=",
    "sotkeutunut loppu",
    "tuntematon loppu '",
};
// Never null: it starts at English, and only UseLanguage moves it.
const Reasons *Told = &English;

// True only if the whole text is one unsigned number that fits T: "", "+5", "-5", "12x" and an
// overflow all fail. After "12x" `out` already holds 12, so it must not be used when this returns
// false.
template <class T> bool Whole(std::string_view s, T &out, int base = 10) {
    if (s.empty() || s[0] == '+' || s[0] == '-') return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out, base);
    return ec == std::errc() && end == s.data() + s.size();
}

// Printable ASCII without blanks: a version or a front end's name.
bool CleanWord(std::string_view s) {
    if (s.empty() || s.size() > MaxNameLength) return false;
    // Bytes from 0x80 up fail either way: where char is signed they are negative and so below the
    // blank, elsewhere they are above 0x7f.
    for (char c : s)
        if (c <= ' ' || c >= 0x7f) return false;
    return true;
}

// Splits at each single blank, so "a  b" gives "a", "" and "b", and stray blanks upset the
// callers' word counts. An empty line gives one empty word, so w[0] always exists. The words are
// views into the line.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    for (std::size_t at = 0; at <= line.size();) {
        const std::size_t space = line.find(' ', at);
        words.push_back(line.substr(at, space - at));
        if (space == std::string_view::npos) break;
        at = space + 1;
    }
    return words;
}

// An empty value, as in "seed=", is accepted here; CleanWord or Whole then refuses it.
bool Field(std::string_view word, std::string_view name, std::string_view &value) {
    if (!word.starts_with(name) || word.size() <= name.size() || word[name.size()] != '=') return false;
    value = word.substr(name.size() + 1);
    return true;
}

// Fills the digits from the right, so 0x1B01 becomes "1b01" and leading zeros stay. Parse insists
// on four digits.
std::string Hex4(KeyCode key) {
    constexpr char Digits[] = "0123456789abcdef";
    std::string out(4, '0');
    for (int i = 3; i >= 0; --i, key = static_cast<KeyCode>(key >> 4)) out[i] = Digits[key & 0xF];
    return out;
}

std::string ParseHeader(std::string_view line, Replay &out) {
    const std::vector<std::string_view> w = Words(line);
    if (w.empty() || w[0] != Magic) return std::string(Told->NotReplay);
    unsigned format = 0;
    if (w.size() < 2 || !Whole(w[1], format) || format == 0) return std::string(Told->NoFormat);
    // Tested before the other fields, so a newer format with a different first line is still
    // reported as newer. Had this one read format 1, format 2 would give "a replay of format 2
    // from a newer version (this one reads format 1)".
    if (format > FormatVersion)
        return std::string(Told->Format) + std::to_string(format) + std::string(Told->Newer) +
               std::to_string(FormatVersion) + std::string(Told->Reads);
    std::string_view version, frontEnd, seed;
    if (w.size() != 5 || !Field(w[2], "version", version) || !Field(w[3], "frontend", frontEnd) ||
        !Field(w[4], "seed", seed))
        return std::string(Told->FirstLine);
    if (!CleanWord(version) || !CleanWord(frontEnd)) return std::string(Told->Garbled);
    if (!Whole(seed, out.Seed)) return std::string(Told->NoSeed);
    out.Version = std::string(version);
    out.FrontEnd = std::string(frontEnd);
    return "";
}

// Seven words: "end", tick, ending, money, fame, skill, grade. `end` may be partly filled when a
// reason is returned.
std::string ParseEnd(const std::vector<std::string_view> &w, End &end) {
    GameResult &r = end.Result;
    if (w.size() != 7 || !Whole(w[1], end.Tick) || end.Tick > MaxTick) return std::string(Told->GarbledEnd);
    const std::optional<GameEnd> ending = scores::EndingOfWord(w[2]);
    if (!ending) return std::string(Told->UnknownEnding) + scores::Printable(w[2]) + "'";
    r.End = *ending;
    auto whole32 = [](std::string_view s, std::int32_t &v) {
        // Whole takes no sign, so the minus is cut off and the magnitude read unsigned. The limit
        // is one higher for negatives, which lets -2147483648 through.
        const bool negative = s.starts_with('-');
        std::uint32_t magnitude = 0;
        if (!Whole(negative ? s.substr(1) : s, magnitude) ||
            magnitude > (negative ? 0x80000000u : 0x7fffffffu))
            return false;
        // Negating as unsigned avoids signed overflow: 5 becomes 0xFFFFFFFB, which converts to -5.
        v = negative ? static_cast<std::int32_t>(0u - magnitude) : static_cast<std::int32_t>(magnitude);
        return true;
    };
    if (!whole32(w[3], r.Money) || !whole32(w[4], r.Fame) || !whole32(w[5], r.Skill) ||
        !scores::ParseGradeText(w[6], r.Grade))
        return std::string(Told->GarbledEnd);
    return "";
}

} // namespace

// The last key has the highest tick because keys are kept in order; 0 when there is neither an end
// nor a key.
std::uint64_t Replay::LastTick() const {
    if (Ended) return Ended->Tick;
    return Keys.empty() ? 0 : Keys.back().Tick;
}

std::string HeaderLine(std::string_view version, std::string_view frontEnd, std::uint64_t seed) {
    return std::string(Magic) + " " + std::to_string(FormatVersion) + " version=" + std::string(version) +
           " frontend=" + std::string(frontEnd) + " seed=" + std::to_string(seed);
}

std::string KeyLine(const Key &key) {
    std::string line = std::to_string(key.Tick);
    // Poll 0 is left out, and Parse refuses a written "+0". Tick 120, poll 2 and code 0x1B01 give
    // "120+2 1b01".
    if (key.Poll > 0) {
        line += '+';
        line += std::to_string(key.Poll);
    }
    line += ' ';
    line += Hex4(key.Code);
    return line;
}

std::string EndLine(const End &end) {
    const GameResult &r = end.Result;
    return "end " + std::to_string(end.Tick) + " " + std::string(scores::EndingWord(r.End)) + " " +
           std::to_string(r.Money) + " " + std::to_string(r.Fame) + " " + std::to_string(r.Skill) + " " +
           scores::GradeText(r.Grade);
}

std::string TextOf(const Replay &game) {
    std::string text = HeaderLine(game.Version, game.FrontEnd, game.Seed) + '\n';
    for (const Key &key : game.Keys) text += KeyLine(key) + '\n';
    // A game without an end still makes a text that Parse accepts, with Ended left empty.
    if (game.Ended) text += EndLine(*game.Ended) + '\n';
    return text;
}

Parsed Parse(std::string_view text) {
    Parsed parsed;
    if (text.size() > MaxBytes) {
        parsed.Error = std::string(Told->TooLong) + std::to_string(text.size()) + std::string(Told->Bytes);
        return parsed;
    }
    if (text.empty()) {
        parsed.Error = Told->Empty;
        return parsed;
    }
    Replay game;
    std::size_t number = 0;
    // Captures by reference, so the message names the line being read at the time of the call,
    // counted from 1.
    auto fail = [&](const std::string &why) {
        parsed.Error = std::string(Told->Line) + std::to_string(number) + ": " + why;
        return parsed;
    };
    for (std::size_t at = 0; at < text.size();) {
        ++number;
        const std::size_t nl = text.find('\n', at);
        // The last line needs its newline too; otherwise a line cut short in writing could pass
        // for a whole one.
        if (nl == std::string_view::npos) return fail(std::string(Told->CutOff));
        std::string_view line = text.substr(at, nl - at);
        at = nl + 1;
        if (line.ends_with('\r')) line.remove_suffix(1); // a copy through a DOS editor
        // The '\r' had to go before this test, which would refuse it. Without the cast, bytes from
        // 0x80 up would count as controls where char is signed.
        for (char c : line)
            if (static_cast<unsigned char>(c) < ' ' || c == 0x7f) return fail(std::string(Told->Control));
        if (number == 1) {
            if (std::string why = ParseHeader(line, game); !why.empty()) return fail(why);
            continue;
        }
        if (game.Ended) return fail(std::string(Told->AfterEnd));
        const std::vector<std::string_view> w = Words(line);
        if (w[0] == "end") {
            End end;
            if (std::string why = ParseEnd(w, end); !why.empty()) return fail(why);
            if (!game.Keys.empty() && end.Tick < game.Keys.back().Tick)
                return fail(std::string(Told->EndBeforeKey));
            game.Ended = end;
            continue;
        }
        Key key;
        // Without a '+', `plus` is npos and substr(0, plus) is the whole word.
        const std::size_t plus = w[0].find('+');
        const bool polled = plus != std::string_view::npos;
        if (w.size() != 2 || !Whole(w[0].substr(0, plus), key.Tick) ||
            (polled && (!Whole(w[0].substr(plus + 1), key.Poll) || key.Poll == 0)) || w[1].size() != 4 ||
            !Whole(w[1], key.Code, 16))
            return fail(std::string(Told->NotKeyNorEnd));
        if (key.Tick > MaxTick) return fail(std::string(Told->TickBeyond));
        if (key.Poll > MaxPoll) return fail(std::string(Told->TooManyPolls));
        // Polls must not go back within one tick but start afresh in the next: 5+2 then 6 is fine,
        // 5+2 then 5+1 is not. Two keys at the same tick and poll are allowed.
        if (!game.Keys.empty() && (key.Tick < game.Keys.back().Tick ||
                                   (key.Tick == game.Keys.back().Tick && key.Poll < game.Keys.back().Poll)))
            return fail(std::string(Told->TickBack));
        game.Keys.push_back(key);
    }
    // Handed over only after the last line has passed, so a failed parse gives no half-read game.
    parsed.Game = std::move(game);
    return parsed;
}

// An unknown code returns false and leaves the current language in place.
bool UseLanguage(std::string_view code) {
    for (const Reasons *r : {&English, &Finnish})
        if (r->Code == code) {
            Told = r;
            return true;
        }
    return false;
}

// Grades are compared as the end line writes them, so a difference lost in that text does not make
// a replay's result differ.
bool SameResult(const GameResult &a, const GameResult &b) {
    return a.Money == b.Money && a.Fame == b.Fame && a.Skill == b.Skill && a.End == b.End &&
           scores::GradeText(a.Grade) == scores::GradeText(b.Grade);
}

// These words are English whatever UseLanguage has chosen.
std::string ResultText(const GameResult &r) {
    return "money " + std::to_string(r.Money) + ", fame " + std::to_string(r.Fame) + ", skill " +
           std::to_string(r.Skill) + ", grade " + scores::GradeText(r.Grade) + ", " +
           std::string(scores::EndingWord(r.End));
}

} // namespace replay
