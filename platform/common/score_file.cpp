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

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "screen/number_format.h"

namespace scores {

namespace {

// In GameEnd's order. A quit is written "lamer", after the ending it tells, as from the start.
constexpr std::array<std::string_view, 4> EndingWords = {"lamer", "caught", "surrendered", "master"};
static_assert(EndingWords.size() == static_cast<std::size_t>(Ending::Master) + 1);

constexpr std::size_t FieldCount = 8;
constexpr std::size_t ShownGames = 10;
// No record comes near this; a longer line is garbage and is not kept in memory whole.
constexpr std::size_t MaxLineLength = 4096;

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
    return {when, std::move(player), result.Grade, result.Money, result.Fame, result.Skill, result.End};
}

std::string SanitizeName(std::string_view name) {
    std::string out;
    for (char c : name.substr(0, MaxPlayerLength)) out += c > ' ' && c < 0x7f ? c : '_';
    return out.empty() ? std::string("unknown") : out;
}

std::string FormatRecord(const Record &r) {
    std::string line = std::to_string(FormatVersion);
    for (const std::string &field :
         {FormatUtc(r.Time), SanitizeName(r.Player), ShortestDouble(r.Grade), std::to_string(r.Money),
          std::to_string(r.Fame), std::to_string(r.Skill), std::string(EndingWord(r.End))}) {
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
    if (f.size() != FieldCount) return LineStatus::Damaged;
    Record r;
    if (!ParseUtc(f[1], r.Time) || !CleanName(f[2])) return LineStatus::Damaged;
    r.Player = std::string(f[2]);
    if (!ParseGrade(f[3], r.Grade) || !std::isfinite(r.Grade)) return LineStatus::Damaged;
    if (!ParseWhole(f[4], r.Money) || !ParseWhole(f[5], r.Fame) || !ParseWhole(f[6], r.Skill))
        return LineStatus::Damaged;
    const auto word = std::find(EndingWords.begin(), EndingWords.end(), f[7]);
    if (word == EndingWords.end()) return LineStatus::Damaged;
    r.End = static_cast<Ending>(word - EndingWords.begin());
    out = std::move(r);
    return LineStatus::Record;
}

// ---- Ranking and texts ----

bool RanksBefore(const Record &a, const Record &b) {
    if (a.Grade != b.Grade) return a.Grade > b.Grade;
    return a.Time < b.Time;
}

std::vector<Record> Ranked(std::vector<Record> records) {
    std::stable_sort(records.begin(), records.end(), RanksBefore);
    return records;
}

std::optional<std::size_t> PlaceOf(const std::vector<Record> &records, const Record &game) {
    const std::vector<Record> ranked = Ranked(records);
    const auto it = std::find(ranked.begin(), ranked.end(), game);
    if (it == ranked.end()) return std::nullopt;
    return static_cast<std::size_t>(it - ranked.begin()) + 1;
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
    return Ordinal(place) + " of " + std::to_string(count) + (count == 1 ? " game; " : " games; ") +
           std::string(programName) + " --scores lists the best";
}

namespace {

// "YYYY-MM-DD HH:MM" in local time.
std::string LocalDate(std::int64_t t) {
    const auto tt = static_cast<std::time_t>(t);
    std::tm tm{};
    char buf[32];
    if (localtime_r(&tt, &tm) == nullptr || std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &tm) == 0)
        return FormatUtc(t);
    return buf;
}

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

std::string FormatTable(const std::vector<Record> &records, std::string_view path) {
    const std::vector<Record> ranked = Ranked(records);
    std::vector<std::vector<std::string>> rows = {
        {"#", "Grade", "Date", "Player", "Money", "Fame", "Skill", "Ending"}};
    for (std::size_t i = 0; i < ranked.size() && i < ShownGames; ++i) {
        const Record &r = ranked[i];
        rows.push_back({std::to_string(i + 1), OneDecimal(r.Grade), LocalDate(r.Time), r.Player,
                        std::to_string(r.Money), std::to_string(r.Fame), std::to_string(r.Skill),
                        std::string(EndingWord(r.End))});
    }
    std::string out = "The best games by grade (of equal grades the earlier game first)\n\n";
    out += AlignRows(rows, {true, true, false, false, true, true, true, false});
    out += '\n' + std::to_string(ranked.size()) + (ranked.size() == 1 ? " game" : " games") + " kept in " +
           std::string(path) + '\n';
    return out;
}

// ---- The file ----

namespace {

// Only an absolute value counts (the XDG rule); a relative one would follow the current directory.
std::optional<std::string> AbsoluteEnv(const char *name) {
    const char *v = std::getenv(name);
    if (v == nullptr || v[0] != '/') return std::nullopt;
    return std::string(v);
}

std::optional<std::string> HomeDir() {
    if (auto home = AbsoluteEnv("HOME")) return home;
    const passwd *pw = getpwuid(getuid());
    if (pw != nullptr && pw->pw_dir != nullptr && pw->pw_dir[0] == '/') return std::string(pw->pw_dir);
    return std::nullopt;
}

// mkdir 0700 for each missing level. Returns "" or "path: reason".
std::string MakeDirs(const std::string &dir) {
    for (std::size_t pos = dir.find('/', 1);; pos = dir.find('/', pos + 1)) {
        const std::string level = dir.substr(0, pos);
        if (!level.empty() && level.back() != '/' && mkdir(level.c_str(), 0700) != 0 && errno != EEXIST)
            return level + ": " + ErrnoText(errno);
        if (pos == std::string::npos) return "";
    }
}

std::string OpenError(const std::string &path, int err) {
    // O_NOFOLLOW says ELOOP for a symlink; O_NONBLOCK on a FIFO without a reader says ENXIO.
    if (err == ELOOP) return path + ": is a symbolic link; refused";
    if (err == ENXIO || err == EISDIR) return path + ": not a regular file";
    return path + ": " + ErrnoText(err);
}

// Opens the score file and makes sure it is a regular file. Returns the fd, or -1 with `error`
// (left empty when the file does not exist and `missingOk`).
int OpenRegular(const std::string &path, int flags, bool missingOk, std::string &error) {
    // O_NONBLOCK so a FIFO planted in its place cannot hang the open; cleared again below.
    const int fd = open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0) {
        if (!(missingOk && errno == ENOENT)) error = OpenError(path, errno);
        return -1;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = path + ": not a regular file";
        close(fd);
        return -1;
    }
    const int fl = fcntl(fd, F_GETFL);
    if (fl >= 0) fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    return fd;
}

void LockFile(int fd, int how) {
    // Without a lock (ENOLCK on some network file systems) the single O_APPEND write still goes
    // in whole; only two first games at once could both write the header line.
    while (flock(fd, how) != 0 && errno == EINTR) {
    }
}

struct LineReader {
    const std::string &Path;
    const WarningSink &Warn;
    std::vector<Record> &Records;
    std::size_t LineNo = 0;

    void Take(std::string_view line, bool tooLong) {
        ++LineNo;
        Record r;
        const LineStatus status = tooLong ? LineStatus::Damaged : ParseRecord(line, r);
        if (status == LineStatus::Record) Records.push_back(std::move(r));
        if (!Warn || status == LineStatus::Record || status == LineStatus::Blank) return;
        const std::string where = Path + ":" + std::to_string(LineNo) + ": ";
        Warn(where + (status == LineStatus::Newer ? "skipped a record from a newer version of the game"
                                                  : "skipped a damaged record"));
    }
};

} // namespace

std::optional<std::string> ScoreFilePath() {
    std::optional<std::string> base = AbsoluteEnv("XDG_DATA_HOME");
    if (!base) {
        const std::optional<std::string> home = HomeDir();
        if (!home) return std::nullopt;
        base = *home + "/.local/share";
    }
    while (base->size() > 1 && base->back() == '/') base->pop_back();
    return *base + "/zoltari/scores";
}

std::string LoginName() {
    const passwd *pw = getpwuid(getuid());
    if (pw != nullptr && pw->pw_name != nullptr && pw->pw_name[0] != '\0') return SanitizeName(pw->pw_name);
    for (const char *var : {"LOGNAME", "USER"}) {
        const char *v = std::getenv(var);
        if (v != nullptr && v[0] != '\0') return SanitizeName(v);
    }
    return SanitizeName("");
}

ReadResult ReadScoresFrom(const std::string &path, const WarningSink &warn) {
    ReadResult result;
    result.Path = path;
    const int fd = OpenRegular(path, O_RDONLY, true, result.Error);
    if (fd < 0) return result;
    LockFile(fd, LOCK_SH);

    LineReader reader{path, warn, result.Records};
    std::string line;
    bool tooLong = false;
    char buf[65536];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            result.Error = path + ": " + ErrnoText(errno);
            break;
        }
        if (n == 0) {
            if (!line.empty() || tooLong) reader.Take(line, tooLong); // the last line, unterminated
            break;
        }
        for (std::string_view chunk(buf, static_cast<std::size_t>(n)); !chunk.empty();) {
            const std::size_t nl = chunk.find('\n');
            const std::string_view part = chunk.substr(0, nl);
            if (!tooLong) line.append(part);
            if (line.size() > MaxLineLength) {
                tooLong = true;
                line.clear();
            }
            if (nl == std::string_view::npos) break;
            reader.Take(line, tooLong);
            line.clear();
            tooLong = false;
            chunk.remove_prefix(nl + 1);
        }
    }
    close(fd);
    return result;
}

ReadResult ReadScores(const WarningSink &warn) {
    const std::optional<std::string> path = ScoreFilePath();
    if (!path) {
        ReadResult r;
        r.Error = "no home directory found";
        return r;
    }
    return ReadScoresFrom(*path, warn);
}

std::string AppendLine(int fd, std::string_view line) {
    LockFile(fd, LOCK_EX);
    struct stat st {};
    if (fstat(fd, &st) != 0) return ErrnoText(errno);
    const bool regular = S_ISREG(st.st_mode);

    std::string text;
    if (st.st_size == 0) {
        text = std::string(FileHeader) + '\n';
    } else {
        // A line cut by an earlier crash or a full disk must not swallow this record.
        char last = 0;
        if (pread(fd, &last, 1, st.st_size - 1) != 1 || last != '\n') text = "\n";
    }
    text.append(line);
    text += '\n';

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
        return ErrnoText(err);
    }
    return "";
}

std::string AppendScore(const Record &record, std::string_view programName) {
    const std::string prefix = std::string(programName) + ": the result could not be kept: ";
    const std::string line = FormatRecord(record);
    Record check;
    // Never write a line the reader would skip (a grade that is not a number, a time past 9999).
    if (ParseRecord(line, check) != LineStatus::Record) return prefix + "the record is not valid";

    const std::optional<std::string> path = ScoreFilePath();
    if (!path) return prefix + "no home directory found";
    const std::string made = MakeDirs(path->substr(0, path->rfind('/')));
    if (!made.empty()) return prefix + made;

    std::string error;
    const int fd = OpenRegular(*path, O_RDWR | O_APPEND | O_CREAT, false, error);
    if (fd < 0) return prefix + error;
    const std::string reason = AppendLine(fd, line);
    close(fd);
    return reason.empty() ? "" : prefix + *path + ": " + reason;
}

KeptGame KeepGame(const Record &record, std::string_view programName, const WarningSink &warn) {
    KeptGame kept;
    kept.Error = AppendScore(record, programName);
    if (!kept.Error.empty()) return kept;
    const ReadResult all = ReadScores(warn);
    if (!all.Error.empty()) return kept;
    if (const auto place = PlaceOf(all.Records, record))
        kept.PlaceLine = PlaceLine(*place, all.Records.size(), programName);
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
    if (all.Records.empty()) {
        std::fputs("No games kept yet.\n", out);
        return 0;
    }
    std::fputs(FormatTable(all.Records, all.Path).c_str(), out);
    return 0;
}

int PrintScores(const char *programName) { return WriteScores(programName, stdout, stderr); }

} // namespace scores
