#include "platform/common/score_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <system_error>

#if defined(_WIN32)
#include "platform/common/score_file_windows.h"
#else
#include <fcntl.h>
#include <langinfo.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#endif

#include "platform/utf8.h"
#include "screen/number_format.h"

namespace scores {

namespace {

// In GameEnd's order. A quit is written "lamer", after the ending it tells, as from the start.
constexpr std::array<std::string_view, 4> EndingWords = {"lamer", "caught", "surrendered", "master"};
static_assert(EndingWords.size() == static_cast<std::size_t>(Ending::Master) + 1);

constexpr std::size_t FieldCount = 9; // format 1 had the first 8

// What the hall of fame says, in the game's language and in English. The file keeps its own
// words (EndingWords) whatever the language.
struct Words {
    std::string_view Code;
    std::array<std::string_view, 4> Endings; // in GameEnd's order
    std::array<std::string_view, 8> Columns;
    std::string_view Heading;
    std::string_view OneKept, ManyKept; // "N game(s) kept in WHERE", the number first
    std::string_view NoneKept;
    std::string_view Place, Of, OneGame, ManyGames,
        Lists; // "3rd of 12 games; zoltari --scores lists the best"
};

constexpr Words Finnish{
    "fi",
    {"lameri", "kiinni", "antautui", "mestari"},
    {"#", "Arvosana", "Aika", "Pelaaja", "Rahat", "Maine", "Taidot", "Loppu"},
    "Parhaat pelit arvosanan mukaan (samalla arvosanalla aiempi peli ensin)",
    " peli tallessa: ",
    " peliä tallessa: ",
    "Yhtään peliä ei ole vielä tallessa.",
    ". sija",
    " ",
    " pelistä; ",
    " pelistä; ",
    " --scores näyttää parhaat",
};
constexpr Words English{
    "en",
    {"lamer", "caught", "surrendered", "master"},
    {"#", "Grade", "Date", "Player", "Money", "Fame", "Skill", "Ending"},
    "The best games by grade (of equal grades the earlier game first)",
    " game kept in ",
    " games kept in ",
    "No games kept yet.",
    "",
    " of ",
    " game; ",
    " games; ",
    " --scores lists the best",
};

const Words *Chosen = &Finnish;

// ---- Calendar (proleptic Gregorian, UTC), so the text form needs no time zone ----

constexpr std::int64_t DaysFromCivil(std::int64_t y, std::int64_t m, std::int64_t d) {
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

struct Civil {
    std::int64_t Year, Month, Day;
};

constexpr Civil CivilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
    return {yoe + era * 400 + (m <= 2 ? 1 : 0), m, d};
}

static_assert(DaysFromCivil(1970, 1, 1) == 0);
static_assert(DaysFromCivil(2000, 3, 1) == 11017);
static_assert(CivilFromDays(11016).Month == 2 && CivilFromDays(11016).Day == 29);

constexpr std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - (a % b < 0 ? 1 : 0); }

std::string FormatUtc(std::int64_t t) {
    const std::int64_t days = FloorDiv(t, 86400);
    const std::int64_t secs = t - days * 86400;
    const Civil c = CivilFromDays(days);
    char buf[160]; // room for any six 64-bit numbers, so the compiler sees no truncation
    std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lldZ",
                  static_cast<long long>(c.Year), static_cast<long long>(c.Month),
                  static_cast<long long>(c.Day), static_cast<long long>(secs / 3600),
                  static_cast<long long>(secs / 60 % 60), static_cast<long long>(secs % 60));
    return buf;
}

// Exactly `digits` decimal digits.
bool Digits(std::string_view s, std::size_t pos, std::size_t digits, std::int64_t &out) {
    out = 0;
    for (std::size_t i = pos; i < pos + digits; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

constexpr bool IsLeap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

std::int64_t DaysInMonth(std::int64_t y, std::int64_t m) {
    constexpr std::array<std::int64_t, 12> Days = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : Days[static_cast<std::size_t>(m - 1)];
}

// "YYYY-MM-DDTHH:MM:SSZ", nothing else.
bool ParseUtc(std::string_view s, std::int64_t &out) {
    if (s.size() != 20 || s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' || s[16] != ':' ||
        s[19] != 'Z')
        return false;
    std::int64_t y, mo, d, h, mi, se;
    if (!Digits(s, 0, 4, y) || !Digits(s, 5, 2, mo) || !Digits(s, 8, 2, d) || !Digits(s, 11, 2, h) ||
        !Digits(s, 14, 2, mi) || !Digits(s, 17, 2, se))
        return false;
    if (mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo) || h > 23 || mi > 59 || se > 59) return false;
    out = DaysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + se;
    return true;
}

// ---- Fields ----

template <class T> bool ParseWhole(std::string_view s, T &out) {
    if (s.empty()) return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

// to_chars and from_chars ignore the locale: the terminal sets LC_ALL from the environment and a
// Finnish locale would write the grade with a comma.
#if defined(__cpp_lib_to_chars)

std::string ShortestDouble(double v) {
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

bool ParseGrade(std::string_view s, double &out) { return ParseWhole(s, out); }

#else

// A library without the floating-point charconv (Debian's emscripten has libc++ 14) on a C
// library whose decimal point is '.' in every locale (musl): to_chars's text from printf, and
// strtod over exactly what from_chars would take.

// The fewest digits that read back exactly, written as %f or %e, whichever is shorter (%f on a
// tie), as to_chars writes them.
std::string ShortestDouble(double v) {
    char sci[32];
    int decimals = 0;
    for (; decimals < 17; ++decimals) {
        std::snprintf(sci, sizeof sci, "%.*e", decimals, v);
        if (std::strtod(sci, nullptr) == v) break;
    }
    const int exponent = std::atoi(std::strchr(sci, 'e') + 1);
    char fixed[400]; // DBL_MAX has 309 digits
    std::snprintf(fixed, sizeof fixed, "%.*f", std::max(0, decimals - exponent), v);
    return std::strlen(fixed) <= std::strlen(sci) ? fixed : sci;
}

// [-][digits][.digits][e[+|-]digits], a digit before the exponent: no blank, '+', hex, inf or
// nan, which strtod would take.
bool DecimalText(std::string_view s) {
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t i = s.starts_with('-') ? 1 : 0, digits = 0;
    for (; i < s.size() && digit(s[i]); ++i) ++digits;
    if (i < s.size() && s[i] == '.')
        for (++i; i < s.size() && digit(s[i]); ++i) ++digits;
    if (digits == 0) return false;
    if (i == s.size()) return true;
    if (s[i] != 'e' && s[i] != 'E') return false;
    if (++i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (i == s.size()) return false;
    for (; i < s.size(); ++i)
        if (!digit(s[i])) return false;
    return true;
}

bool ParseGrade(std::string_view s, double &out) {
    if (!DecimalText(s)) return false;
    const double v = std::strtod(std::string(s).c_str(), nullptr);
    // Out of range as from_chars has it: past the largest double, or a value that is not 0 read
    // as 0. A subnormal one is in range, though strtod sets ERANGE for it.
    if (std::isinf(v) || (v == 0 && s.find_first_of("123456789") < s.find_first_of("eE"))) return false;
    out = v;
    return true;
}

#endif

// One decimal, rounded as the final score screen rounds it.
std::string OneDecimal(double v) {
    const PString s = RealToStr(v, 1, 1);
    return std::string(s.View());
}

bool CleanName(std::string_view s) {
    if (s.empty() || s.size() > MaxPlayerLength) return false;
    return std::all_of(s.begin(), s.end(), [](char c) { return c > ' ' && c < 0x7f; });
}

std::vector<std::string_view> SplitTabs(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        if (tab == std::string_view::npos) {
            fields.push_back(line.substr(start));
            return fields;
        }
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
}

std::string ErrnoText(int err) { return std::strerror(err); }

} // namespace

// ---- The text form ----

std::string_view EndingWord(Ending ending) {
    const auto i = static_cast<std::size_t>(ending);
    return i < EndingWords.size() ? EndingWords[i] : std::string_view("?");
}

Record RecordOf(const GameResult &result, std::int64_t when, std::string player) {
    return {when, std::move(player), result.Grade, result.Money, result.Fame, result.Skill, result.End, {}};
}

std::string SanitizeName(std::string_view name) {
    std::string out;
    for (char c : name.substr(0, MaxPlayerLength)) out += c > ' ' && c < 0x7f ? c : '_';
    return out.empty() ? std::string("unknown") : out;
}

std::optional<Ending> EndingOfWord(std::string_view word) {
    const auto found = std::find(EndingWords.begin(), EndingWords.end(), word);
    if (found == EndingWords.end()) return std::nullopt;
    return static_cast<Ending>(found - EndingWords.begin());
}

std::string GradeText(double grade) { return ShortestDouble(grade); }
bool ParseGradeText(std::string_view text, double &grade) {
    return ParseGrade(text, grade) && std::isfinite(grade);
}

bool CleanReplayName(std::string_view name) {
    if (name.empty() || name.size() > 64 || name[0] == '.') return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
               c == '-' || c == '_';
    });
}

std::string FormatRecord(const Record &r) {
    std::string line = std::to_string(FormatVersion);
    for (const std::string &field :
         {FormatUtc(r.Time), SanitizeName(r.Player), ShortestDouble(r.Grade), std::to_string(r.Money),
          std::to_string(r.Fame), std::to_string(r.Skill), std::string(EndingWord(r.End)),
          CleanReplayName(r.Replay) ? r.Replay : std::string("-")}) {
        line += '\t';
        line += field;
    }
    return line;
}

LineStatus ParseRecord(std::string_view line, Record &out) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1); // a copy through a DOS editor
    if (line.empty() || line[0] == '#') return LineStatus::Blank;

    const std::size_t tab = line.find('\t');
    unsigned version = 0;
    if (!ParseWhole(line.substr(0, tab), version) || version == 0) return LineStatus::Damaged;
    if (version > FormatVersion) return LineStatus::Newer;

    const std::vector<std::string_view> f = SplitTabs(line);
    if (f.size() != (version == 1 ? FieldCount - 1 : FieldCount)) return LineStatus::Damaged;
    Record r;
    if (!ParseUtc(f[1], r.Time) || !CleanName(f[2])) return LineStatus::Damaged;
    r.Player = std::string(f[2]);
    if (!ParseGrade(f[3], r.Grade) || !std::isfinite(r.Grade)) return LineStatus::Damaged;
    if (!ParseWhole(f[4], r.Money) || !ParseWhole(f[5], r.Fame) || !ParseWhole(f[6], r.Skill))
        return LineStatus::Damaged;
    const std::optional<Ending> end = EndingOfWord(f[7]);
    if (!end) return LineStatus::Damaged;
    r.End = *end;
    if (version >= 2 && f[8] != "-") {
        if (!CleanReplayName(f[8])) return LineStatus::Damaged;
        r.Replay = std::string(f[8]);
    }
    out = std::move(r);
    return LineStatus::Record;
}

// ---- Ranking and texts ----

bool RanksBefore(const Record &a, const Record &b) {
    if (a.Grade != b.Grade) return a.Grade > b.Grade;
    return a.Time < b.Time;
}

std::optional<std::size_t> Tally::Place() const {
    if (!GameFound) return std::nullopt;
    return Ahead + 1;
}

void TallyRecord(Tally &tally, const Record &record) {
    if (tally.Each) tally.Each(record);
    ++tally.Count;
    if (tally.Game) {
        // As a stable sort would place it: after the better ones and the equal ones before it.
        if (!tally.GameFound && record == *tally.Game)
            tally.GameFound = true;
        else if (RanksBefore(record, *tally.Game) || (!tally.GameFound && !RanksBefore(*tally.Game, record)))
            ++tally.Ahead;
    }
    std::vector<Record> &best = tally.Best;
    const auto at = std::upper_bound(best.begin(), best.end(), record, RanksBefore);
    if (at - best.begin() >= static_cast<std::ptrdiff_t>(ShownGames)) return;
    best.insert(at, record);
    if (best.size() > ShownGames) best.pop_back();
}

void TallyLine(Tally &tally, std::string_view line) {
    if (line.size() > MaxLineLength) {
        ++tally.Damaged;
        return;
    }
    Record record;
    switch (ParseRecord(line, record)) {
    case LineStatus::Record:
        TallyRecord(tally, record);
        break;
    case LineStatus::Damaged:
        ++tally.Damaged;
        break;
    case LineStatus::Newer:
        ++tally.Newer;
        break;
    case LineStatus::Blank:
        break;
    }
}

std::string BytesToAppend(bool endsInNewline, std::string_view line) {
    std::string bytes = endsInNewline ? "" : "\n";
    bytes.append(line);
    bytes += '\n';
    return bytes;
}

std::string NewerLine(std::size_t newer) {
    if (newer == 0) return "";
    return std::to_string(newer) + (newer == 1 ? " record" : " records") +
           " from a newer version of the game skipped (this one reads format " +
           std::to_string(FormatVersion) + ")";
}

std::string Printable(std::string_view text) {
    std::string out;
    char hex[8];
    while (!text.empty()) {
        const utf8::Decoded d = utf8::DecodeFirst(text);
        const auto byte = static_cast<unsigned char>(text[0]);
        // C1 controls (U+0080 to U+009F) are escape sequences too on many terminals.
        const bool control = d.Code < 0x20 || d.Code == 0x7f || (d.Code >= 0x80 && d.Code <= 0x9f);
        if (d.Length == 0 || d.Code == utf8::Invalid || control) {
            const char *named = byte == '\n' ? "\\n" : byte == '\t' ? "\\t" : byte == 0x1b ? "\\e" : nullptr;
            if (named == nullptr) std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            out += named != nullptr ? named : hex;
            text.remove_prefix(1);
            continue;
        }
        if (byte == '\\') out += '\\';
        out.append(text.substr(0, d.Length));
        text.remove_prefix(d.Length);
    }
    return out;
}

std::string Ordinal(std::size_t n) {
    const std::size_t tens = n % 100;
    const char *suffix = "th";
    if (tens < 11 || tens > 13) {
        switch (n % 10) {
        case 1:
            suffix = "st";
            break;
        case 2:
            suffix = "nd";
            break;
        case 3:
            suffix = "rd";
            break;
        default:
            break;
        }
    }
    return std::to_string(n) + suffix;
}

std::string PlaceLine(std::size_t place, std::size_t count, std::string_view programName) {
    const Words &w = *Chosen;
    const std::string placed = w.Code == "en" ? Ordinal(place) : std::to_string(place);
    return placed + std::string(w.Place) + std::string(w.Of) + std::to_string(count) +
           std::string(count == 1 ? w.OneGame : w.ManyGames) + std::string(programName) +
           std::string(w.Lists);
}

std::string ForOutput(std::string text) {
#if defined(_WIN32)
    return text; // the console front end writes its lines as UTF-16 itself
#else
    const char *codeset = nl_langinfo(CODESET);
    if (codeset != nullptr && std::string_view(codeset) == "UTF-8") return text;
    for (const char *name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char *value = std::getenv(name);
        if (value == nullptr || *value == '\0') continue;
        const std::string_view asked(value);
        if (asked.find("UTF-8") != std::string_view::npos || asked.find("utf8") != std::string_view::npos)
            return text;
        break;
    }
    // The Finnish letters as their ASCII stand-ins, as the terminal shows them.
    for (auto [from, to] : {std::pair{"\u00e4", "a"}, {"\u00f6", "o"}, {"\u00c4", "A"}, {"\u00d6", "O"}})
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at))
            text.replace(at, std::string_view(from).size(), to);
    return text;
#endif
}

bool UseLanguage(std::string_view code) {
    for (const Words *w : {&Finnish, &English})
        if (w->Code == code) {
            Chosen = w;
            return true;
        }
    return false;
}

std::string_view EndingName(Ending ending) {
    const auto i = static_cast<std::size_t>(ending);
    return i < Chosen->Endings.size() ? Chosen->Endings[i] : std::string_view("?");
}

namespace {

// "YYYY-MM-DD HH:MM" in local time.

// Columns separated by two blanks; the numbers right-aligned, the last column unpadded.
std::string AlignRows(const std::vector<std::vector<std::string>> &rows, const std::vector<bool> &right) {
    std::vector<std::size_t> width(right.size(), 0);
    for (const auto &row : rows)
        for (std::size_t c = 0; c < row.size(); ++c) width[c] = std::max(width[c], row[c].size());
    std::string out;
    for (const auto &row : rows) {
        std::string line;
        for (std::size_t c = 0; c < row.size(); ++c) {
            const std::string pad(width[c] - row[c].size(), ' ');
            if (c > 0) line += "  ";
            line += right[c] ? pad + row[c] : c + 1 < row.size() ? row[c] + pad : row[c];
        }
        out += line + '\n';
    }
    return out;
}

} // namespace

std::string LocalDate(std::int64_t t) {
    const auto tt = static_cast<std::time_t>(t);
    std::tm tm{};
    char buf[32];
    if (localtime_r(&tt, &tm) == nullptr || std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &tm) == 0)
        return FormatUtc(t);
    return buf;
}

std::string FormatTable(const Tally &tally, std::string_view where) {
    const Words &w = *Chosen;
    std::vector<std::vector<std::string>> rows = {{w.Columns.begin(), w.Columns.end()}};
    for (std::size_t i = 0; i < tally.Best.size(); ++i) {
        const Record &r = tally.Best[i];
        rows.push_back({std::to_string(i + 1), OneDecimal(r.Grade), LocalDate(r.Time), r.Player,
                        std::to_string(r.Money), std::to_string(r.Fame), std::to_string(r.Skill),
                        std::string(EndingName(r.End))});
    }
    std::string out = std::string(w.Heading) + "\n\n";
    out += AlignRows(rows, {true, true, false, false, true, true, true, false});
    out += '\n' + std::to_string(tally.Count) + std::string(tally.Count == 1 ? w.OneKept : w.ManyKept) +
           std::string(where) + '\n';
    return out;
}

std::string FormatTable(const std::vector<Record> &records, std::string_view where) {
    Tally tally;
    for (const Record &r : records) TallyRecord(tally, r);
    return FormatTable(tally, where);
}

// ---- The file ----

namespace {

#if !defined(_WIN32)
// Only an absolute value counts (the XDG rule); a relative one would follow the current directory.
std::optional<std::string> AbsoluteEnv(const char *name) {
    const char *v = std::getenv(name);
    if (v == nullptr || v[0] != '/') return std::nullopt;
    return std::string(v);
}

std::optional<std::string> HomeDir() {
    if (auto home = AbsoluteEnv("HOME")) return home;
    const std::optional<Account> me = AccountOf(getuid());
    if (me && me->Home.starts_with('/')) return me->Home;
    return std::nullopt;
}

// $XDG_DATA_HOME or ~/.local/share, without trailing slashes.
std::optional<std::string> DataHome() {
    std::optional<std::string> base = AbsoluteEnv("XDG_DATA_HOME");
    if (!base) {
        const std::optional<std::string> home = HomeDir();
        if (!home) return std::nullopt;
        base = *home + "/.local/share";
    }
    while (base->size() > 1 && base->back() == '/') base->pop_back();
    return base;
}
#endif

constexpr char GameDir[] = "zoltari";
constexpr char FileName[] = "scores";

// "path: reason", the path escaped for the terminal.
std::string Failure(std::string_view path, std::string_view reason) {
    return Printable(path) + ": " + std::string(reason);
}

#if !defined(_WIN32)
// mkdir 0700 for each missing level of the data home, which is the user's own choice: links
// in it are followed. Returns "" or "path: reason".
std::string MakeDirs(const std::string &dir) {
    for (std::size_t pos = dir.find('/', 1);; pos = dir.find('/', pos + 1)) {
        const std::string level = dir.substr(0, pos);
        if (!level.empty() && level.back() != '/' && mkdir(level.c_str(), 0700) != 0 && errno != EEXIST)
            return Failure(level, ErrnoText(errno));
        if (pos == std::string::npos) return "";
    }
}

std::string OpenError(const std::string &path, int err) {
    // O_NOFOLLOW says ELOOP for a symlink; O_NONBLOCK on a FIFO without a reader says ENXIO.
    if (err == ELOOP) return Failure(path, "is a symbolic link; refused");
    if (err == ENXIO || err == EISDIR) return Failure(path, "not a regular file");
    return Failure(path, ErrnoText(err));
}

// Opens the score file `name` in `dir` (AT_FDCWD: `name` is a path) and makes sure it is a regular
// file. Returns the fd, or -1 with `error` (left empty when the file does not exist and
// `missingOk`); `path` is only for the messages.
int OpenRegular(int dir, const char *name, const std::string &path, int flags, bool missingOk,
                std::string &error) {
    // O_NONBLOCK so a FIFO planted in its place cannot hang the open; cleared again below.
    const int fd = openat(dir, name, flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0) {
        if (!(missingOk && errno == ENOENT)) error = OpenError(path, errno);
        return -1;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = Failure(path, "not a regular file");
        close(fd);
        return -1;
    }
    const int fl = fcntl(fd, F_GETFL);
    if (fl >= 0) fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    return fd;
}
#endif

class Fd {
  public:
    explicit Fd(int fd) : Value(fd) {}
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    ~Fd() {
        if (Value >= 0) close(Value);
    }
    int Get() const { return Value; }

  private:
    int Value;
};

#if !defined(_WIN32)
} // namespace

int OpenFolderIn(int parent, const char *name, const std::string &dirPath, bool create, std::string &error) {
    constexpr int DirFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int dirFd = openat(parent, name, DirFlags);
    if (dirFd < 0 && errno == ENOENT && create && (mkdirat(parent, name, 0700) == 0 || errno == EEXIST))
        dirFd = openat(parent, name, DirFlags);
    if (dirFd < 0) {
        // O_DIRECTORY answers ENOTDIR before O_NOFOLLOW answers ELOOP.
        struct stat st {};
        const int err =
            errno == ENOTDIR && fstatat(parent, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)
                ? ELOOP
                : errno;
        if (create || err != ENOENT)
            error = err == ELOOP ? OpenError(dirPath, err) : Failure(dirPath, ErrnoText(err));
        return -1;
    }
    return dirFd;
}

int OpenRegularIn(int dir, const char *name, const std::string &path, int flags, bool missingOk,
                  std::string &error) {
    return OpenRegular(dir, name, path, flags, missingOk, error);
}

namespace {

// Opens $DATA_HOME/zoltari level by level: the data home as given, then zoltari/ without
// following a link, so that another user who can write the data home cannot swap zoltari/ for a
// link to a place of theirs. `create` makes what is missing (0700). Returns the fd or -1 with
// `error`, left empty for a missing folder when not creating.
int OpenGameFolder(bool create, std::string &dirPath, std::string &error) {
    const std::optional<std::string> home = DataHome();
    if (!home) {
        error = "no home directory found";
        return -1;
    }
    dirPath = (*home == "/" ? "" : *home) + "/" + GameDir;
    if (create && !(error = MakeDirs(*home)).empty()) return -1;

    const Fd base(open(home->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (base.Get() < 0) {
        if (create || errno != ENOENT) error = Failure(*home, ErrnoText(errno));
        return -1;
    }
    return OpenFolderIn(base.Get(), GameDir, dirPath, create, error);
}

// Opens $DATA_HOME/zoltari/scores: the folder as above, then the file under it without
// following a link. Returns the fd or -1 with `error`, left empty for a missing file when not
// creating.
int OpenScoreFile(bool create, std::string &path, std::string &error) {
    std::string dirPath;
    const int dirFd = OpenGameFolder(create, dirPath, error);
    if (dirFd < 0) return -1;
    path = dirPath + "/" + FileName;
    const Fd dir(dirFd);
    return OpenRegular(dir.Get(), FileName, path, create ? O_RDWR | O_APPEND | O_CREAT : O_RDONLY, !create,
                       error);
}

#if defined(__linux__)
volatile sig_atomic_t LockWaitOver = 0;
extern "C" void OnLockWaitOver(int) { LockWaitOver = 1; }
#endif

// Takes the lock, waiting at most LockWaitSeconds for another program to let it go. False when
// it did not; true also without a lock at all (ENOLCK on some network file systems: the single
// O_APPEND write still goes in whole, only two first games at once could both write the header).
bool LockFile(int fd, int how) {
    if (flock(fd, how | LOCK_NB) == 0 || errno != EWOULDBLOCK) return true;
#if defined(__linux__)
    // A timer sends this thread SIGALRM at the deadline, and again every 10 ms after it in case the
    // first one came just before flock began to wait; flock blocks until the lock or a signal.
    struct sigaction wake {
    }, oldAction{};
    wake.sa_handler = OnLockWaitOver; // no SA_RESTART, so flock returns EINTR
    sigemptyset(&wake.sa_mask);
    sigset_t alarm, oldMask;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    sigevent event{};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = SIGALRM;
    event._sigev_un._tid = gettid();
    timer_t timer{};
    LockWaitOver = 0;
    if (sigaction(SIGALRM, &wake, &oldAction) != 0) return false;
    pthread_sigmask(SIG_UNBLOCK, &alarm, &oldMask);
    bool locked = false;
    if (timer_create(CLOCK_MONOTONIC, &event, &timer) == 0) {
        itimerspec when{};
        when.it_value.tv_sec = LockWaitSeconds;
        when.it_interval.tv_nsec = 10'000'000;
        timer_settime(timer, 0, &when, nullptr);
        while (!locked && LockWaitOver == 0) {
            if (flock(fd, how) == 0 || errno != EINTR) locked = true;
        }
        timer_delete(timer); // a signal it sent is taken before this returns, by the handler still set
    }
    pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
    sigaction(SIGALRM, &oldAction, nullptr);
    return locked;
#else
    while (flock(fd, how) != 0 && errno == EINTR) {
    }
    return true;
#endif
}
#endif

std::string LockedOut() {
    return "locked by another program; gave up after " + std::to_string(LockWaitSeconds) + " seconds";
}

// One pass over the open file `fd` from its start, line by line, into `result`.
void TallyFile(int fd, const WarningSink &warn, ReadResult &result) {
    Tally &tally = result.Scores;
    std::size_t lineNo = 0;
    auto take = [&](std::string_view line) {
        ++lineNo;
        const std::size_t damaged = tally.Damaged;
        TallyLine(tally, line);
        if (warn && tally.Damaged != damaged)
            warn(Printable(result.Path) + ":" + std::to_string(lineNo) + ": skipped a damaged record");
    };
    std::string line; // at most MaxLineLength + 1 bytes: a longer line counts as damaged all the same
    char buf[65536];
    for (off_t at = 0;;) {
        const ssize_t n = pread(fd, buf, sizeof buf, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            result.Error = Failure(result.Path, ErrnoText(errno));
            break;
        }
        if (n == 0) {
            if (!line.empty()) take(line); // the last line, unterminated
            break;
        }
        at += n;
        for (std::string_view chunk(buf, static_cast<std::size_t>(n)); !chunk.empty();) {
            const std::size_t nl = chunk.find('\n');
            const std::string_view part = chunk.substr(0, nl);
            line.append(part.substr(0, MaxLineLength + 1 - std::min(line.size(), MaxLineLength + 1)));
            if (nl == std::string_view::npos) break;
            take(line);
            line.clear();
            chunk.remove_prefix(nl + 1);
        }
    }
    if (warn && tally.Newer > 0) warn(Printable(result.Path) + ": " + NewerLine(tally.Newer));
}

ReadResult ReadOpen(int fd, std::string path, const WarningSink &warn, std::optional<Record> game,
                    std::function<void(const Record &)> each = {}) {
    ReadResult result;
    result.Path = std::move(path);
    result.Scores.Game = std::move(game);
    result.Scores.Each = std::move(each);
    if (fd < 0) return result;
    if (!LockFile(fd, LOCK_SH))
        result.Error = Failure(result.Path, LockedOut());
    else
        TallyFile(fd, warn, result);
    return result;
}

} // namespace

#if !defined(_WIN32)
int OpenDataFolder(bool create, std::string &dirPath, std::string &error) {
    return OpenGameFolder(create, dirPath, error);
}
#endif

std::optional<std::string> ScoreFilePath() {
    const std::optional<std::string> home = DataHome();
    if (!home) return std::nullopt;
    return (*home == "/" ? "" : *home) + "/" + GameDir + "/" + FileName;
}

// $LOGNAME, else $USER, else the password file's name for the user.
std::string LoginName() {
#if defined(_WIN32)
    return SanitizeName(SystemLoginName());
#else
    for (const char *var : {"LOGNAME", "USER"}) {
        const char *v = std::getenv(var);
        if (v != nullptr && v[0] != '\0') return SanitizeName(v);
    }
    const std::optional<Account> me = AccountOf(getuid());
    return SanitizeName(me ? me->Name : "");
#endif
}

#if !defined(_WIN32)

// name:password:uid:gid:gecos:home:shell; NIS's +/- lines name no user of this file.
std::optional<Account> AccountOf(uid_t uid, const char *passwdPath) {
    std::FILE *f = std::fopen(passwdPath, "re");
    if (f == nullptr) return std::nullopt;
    std::optional<Account> found;
    char *line = nullptr;
    std::size_t capacity = 0;
    while (!found && getline(&line, &capacity, f) > 0) {
        std::string_view rest(line);
        if (rest.ends_with('\n')) rest.remove_suffix(1);
        std::array<std::string_view, 7> field{};
        std::size_t n = 0;
        for (; n < field.size(); ++n) {
            const std::size_t colon = rest.find(':');
            field[n] = rest.substr(0, colon);
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
        if (n != field.size() - 1 || field[0].empty() || field[0][0] == '+' || field[0][0] == '-') continue;
        unsigned long long id = 0;
        const auto [end, ec] = std::from_chars(field[2].data(), field[2].data() + field[2].size(), id);
        if (ec != std::errc() || end != field[2].data() + field[2].size() || field[2].empty() || id != uid)
            continue;
        found = Account{std::string(field[0]), std::string(field[5])};
    }
    std::free(line);
    std::fclose(f);
    return found;
}
#endif

ReadResult ReadScoresFrom(const std::string &path, const WarningSink &warn, std::optional<Record> game) {
    std::string error;
    const Fd fd(OpenRegular(AT_FDCWD, path.c_str(), path, O_RDONLY, true, error));
    ReadResult result = ReadOpen(fd.Get(), path, warn, std::move(game));
    if (result.Error.empty()) result.Error = error;
    return result;
}

ReadResult ReadScores(const WarningSink &warn, std::function<void(const Record &)> each) {
    std::string path, error;
    const Fd fd(OpenScoreFile(false, path, error));
    ReadResult result = ReadOpen(fd.Get(), path, warn, std::nullopt, std::move(each));
    if (result.Error.empty()) result.Error = error;
    return result;
}

std::string AppendLine(int fd, std::string_view line) {
    if (!LockFile(fd, LOCK_EX)) return LockedOut();
    struct stat st {};
    if (fstat(fd, &st) != 0) return ErrnoText(errno);
    const bool regular = S_ISREG(st.st_mode);

    std::string text;
    if (st.st_size == 0) {
        text = std::string(FileHeader) + '\n' + BytesToAppend(true, line);
    } else {
        char last = 0;
        const bool endsInNewline = pread(fd, &last, 1, st.st_size - 1) == 1 && last == '\n';
        text = BytesToAppend(endsInNewline, line);
    }

#if !defined(_WIN32)
    // Past a file-size limit (ulimit -f) the write fails with EFBIG instead of the signal
    // killing the game with the record half in.
    struct sigaction ignore {
    }, oldXfsz{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, &oldXfsz);
#endif

    // One write normally; a short one (the disk filling up) is finished under the lock or undone.
    std::size_t done = 0;
    int err = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            err = n < 0 ? errno : EIO;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (err == 0 && fsync(fd) != 0 && errno != EINVAL) err = errno;
    if (err != 0) {
        // Take back the part that went in, so an error means the record is not in the file. Should
        // that fail too, the reader skips the cut line and the next append starts on a new line.
        [[maybe_unused]] const bool undone = !regular || done == 0 || ftruncate(fd, st.st_size) == 0;
    }
#if !defined(_WIN32)
    sigaction(SIGXFSZ, &oldXfsz, nullptr);
#endif
    return err != 0 ? ErrnoText(err) : "";
}

namespace {

// AppendScore's work on a file it leaves open (and locked, when the append went in) in `fd`.
std::string Append(const Record &record, std::string_view programName, int &fd, std::string &path) {
    const std::string prefix = std::string(programName) + ": the result could not be kept: ";
    const std::string line = FormatRecord(record);
    Record check;
    // Never write a line the reader would skip (a grade that is not a number, a time past 9999).
    if (ParseRecord(line, check) != LineStatus::Record) return prefix + "the record is not valid";

    std::string error;
    fd = OpenScoreFile(true, path, error);
    if (fd < 0) return prefix + error;
    const std::string reason = AppendLine(fd, line);
    return reason.empty() ? "" : prefix + Failure(path, reason);
}

} // namespace

std::string AppendScore(const Record &record, std::string_view programName) {
    int fd = -1;
    std::string path;
    const std::string error = Append(record, programName, fd, path);
    if (fd >= 0) close(fd);
    return error;
}

KeptGame KeepGame(const Record &record, std::string_view programName, const WarningSink &warn) {
    KeptGame kept;
    int fd = -1;
    std::string path;
    kept.Error = Append(record, programName, fd, path);
    const Fd file(fd);
    if (!kept.Error.empty()) return kept;
    // Still under the append's lock: the place is among exactly the games in the file now.
    ReadResult all;
    all.Path = path;
    all.Scores.Game = record;
    TallyFile(file.Get(), warn, all);
    if (const auto place = all.Scores.Place(); all.Error.empty() && place)
        kept.PlaceLine = PlaceLine(*place, all.Scores.Count, programName);
    return kept;
}

int WriteScores(const char *programName, std::FILE *out, std::FILE *err) {
    const WarningSink warn = [&](const std::string &w) {
        std::fprintf(err, "%s: %s\n", programName, w.c_str());
    };
    const ReadResult all = ReadScores(warn);
    if (!all.Error.empty()) {
        std::fprintf(err, "%s: cannot read the scores: %s\n", programName, all.Error.c_str());
        return 1;
    }
    errno = 0;
    const std::string listing =
        ForOutput(all.Scores.Count == 0 ? std::string(Chosen->NoneKept) + '\n'
                                        : FormatTable(all.Scores, Printable(all.Path)));
#if defined(_WIN32)
    PutUtf8(listing, out);
#else
    std::fputs(listing.c_str(), out);
#endif
    // As coreutils do: a listing that did not reach its reader (a full disk, a closed pipe) fails.
    if (std::fflush(out) != 0 || std::ferror(out) != 0) {
        const int why = errno;
        std::fprintf(err, "%s: write error: %s\n", programName, std::strerror(why != 0 ? why : EIO));
        return 1;
    }
    return 0;
}

int PrintScores(const char *programName) { return WriteScores(programName, stdout, stderr); }

} // namespace scores
