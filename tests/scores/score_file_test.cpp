// The score file: where it lives, appends that are whole or nothing, damaged lines skipped, and
// the places where a result cannot be kept.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <pwd.h>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/common/score_file.h"

namespace {

namespace fs = std::filesystem;
using scores::Ending;
using scores::Record;

// Tests the score file against a real file system, with the environment pointed at a fresh
// directory in /tmp for each test. Most tests append games through AppendScore or KeepGame, then
// compare the file's bytes, the records read back and the warnings gathered by the fixture's sink.
// Others put an obstacle in the way first, such as a link, a full disk, a size limit or a held
// lock, and check both the message and that the games already kept are unchanged. Limits that
// cannot be lifted again are set in a child process.
constexpr std::int64_t Nov2023 = 1700000000;
// AppendScore puts this before the path and the reason; an empty return means the game was kept.
const std::string Refused = "zoltari: the result could not be kept: ";

// Name, ending and the other numbers are fixed, so records made here differ in grade, money and
// time alone. The same arguments give equal records.
Record Game(double grade, std::int32_t money, std::int64_t time = Nov2023) {
    return {time, "juha", grade, money, 150, 7, Ending::Caught, {}};
}

// A missing file reads as an empty string, so a test that compares contents needs a non-empty
// expectation to prove that the file exists.
std::string Slurp(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces whatever the file held. The directory must be there already, as none is made here.
void Spill(const std::string &path, const std::string &text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

class ScoreFileTest : public testing::Test {
  protected:
    std::string Dir;
    std::vector<std::string> Mounts;
    std::vector<std::string> Warnings;
    // Warnings are kept in the order they arrive, which the damaged-line test relies on.
    scores::WarningSink Sink = [this](const std::string &w) { Warnings.push_back(w); };

    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/zoltari-scores-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        Dir = tmpl;
        // Neither directory exists yet. Tests that plant something at the score file's place must
        // make the directories themselves.
        setenv("XDG_DATA_HOME", (Dir + "/data").c_str(), 1);
        setenv("HOME", (Dir + "/home").c_str(), 1);
        // Fixes the time zone, so local times do not depend on the machine's setting.
        setenv("TZ", "UTC0", 1);
        tzset();
    }

    void TearDown() override {
        // The latest mount goes first, and before the files are removed. MNT_DETACH takes a mount
        // out of the tree even while something still has it open.
        for (auto m = Mounts.rbegin(); m != Mounts.rend(); ++m) umount2(m->c_str(), MNT_DETACH);
        // Dir is empty when mkdtemp failed; there is nothing to clean up then.
        if (Dir.empty()) return;
        std::error_code ec;
        for (const auto &e : fs::recursive_directory_iterator(Dir, ec))
            if (e.is_directory(ec) && !e.is_symlink(ec)) fs::permissions(e.path(), fs::perms::owner_all, ec);
        fs::remove_all(Dir, ec);
    }

    // Holds for the XDG_DATA_HOME that SetUp sets; a test that changes the variable works out its
    // own path.
    std::string File() const { return Dir + "/data/zoltari/scores"; }

    // A tmpfs at `at`; false when this process may not mount (not root, or no mount namespace).
    bool MountTmpfs(const std::string &at, const char *options, unsigned long flags = 0) {
        fs::create_directories(at);
        if (mount("tmpfs", at.c_str(), "tmpfs", flags, options) != 0) return false;
        // Recorded after the mount has succeeded, so TearDown does not unmount a place that was
        // never mounted.
        Mounts.push_back(at);
        return true;
    }
};

TEST_F(ScoreFileTest, AppendedGamesAreWrittenInOrderAndReadBackRanked) {
    // Three directory levels are missing here, and the first append has to make them all.
    setenv("XDG_DATA_HOME", (Dir + "/data/deep").c_str(), 1);
    const std::string path = Dir + "/data/deep/zoltari/scores";
    ASSERT_EQ(scores::ScoreFilePath(), path);

    // The grades are 2.5, about 0.3 and 40, so the ranking is third, first, second, while the file
    // keeps the order of appending.
    const std::vector<Record> games = {Game(2.5, -300),
                                       {Nov2023 + 60, "anna", 0.1 + 0.2, 99999, 0, 10, Ending::Master, {}},
                                       Game(40, 1, Nov2023 + 120)};
    for (const Record &g : games) ASSERT_EQ(scores::AppendScore(g, "zoltari"), "");

    const scores::ReadResult got = scores::ReadScores(Sink);
    EXPECT_EQ(got.Error, "");
    EXPECT_EQ(got.Path, path);
    EXPECT_EQ(got.Scores.Count, 3u);
    EXPECT_EQ(got.Scores.Best, (std::vector<Record>{games[2], games[0], games[1]}));
    EXPECT_TRUE(Warnings.empty());

    // The header stands once and the records follow as they were added; ranking happens on reading
    // and does not touch the file.
    std::string expected = std::string(scores::FileHeader) + "\n";
    for (const Record &g : games) expected += scores::FormatRecord(g) + "\n";
    EXPECT_EQ(Slurp(path), expected);

    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mask drops the file type bits, which st_mode holds as well. Only the owner may read or
    // write the scores, and the directories made for them are closed to others too.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    for (const std::string d : {"/data", "/data/deep", "/data/deep/zoltari"}) {
        ASSERT_EQ(stat((Dir + d).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u) << d;
    }
}

TEST_F(ScoreFileTest, WhereTheFileIs) {
    const passwd *pw = getpwuid(getuid());
    ASSERT_NE(pw, nullptr);
    // Copied at once, because getpwuid returns a pointer to storage that a later call may
    // overwrite.
    const std::string pwHome = std::string(pw->pw_dir) + "/.local/share/zoltari/scores";
    struct Case {
        const char *Xdg;
        const char *Home;
        std::string Path;
    };
    // The first absolute path wins: XDG_DATA_HOME, then HOME, then the home directory in the
    // user's account. Relative and empty values count as unset, and extra slashes at the end are
    // dropped.
    const Case cases[] = {
        {"/x/data", "/h", "/x/data/zoltari/scores"},
        {"/x/data//", "/h", "/x/data/zoltari/scores"},
        {"data", "/h", "/h/.local/share/zoltari/scores"}, // relative: ignored
        {"", "/h", "/h/.local/share/zoltari/scores"},
        {nullptr, "/h", "/h/.local/share/zoltari/scores"},
        {nullptr, "h", pwHome},
        {"./x", "", pwHome},
        {nullptr, nullptr, pwHome},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.Xdg ? c.Xdg : "(unset)") + " " + (c.Home ? c.Home : "(unset)"));
        // setenv needs a string, so a null entry stands for a variable that is not set at all.
        c.Xdg ? setenv("XDG_DATA_HOME", c.Xdg, 1) : unsetenv("XDG_DATA_HOME");
        c.Home ? setenv("HOME", c.Home, 1) : unsetenv("HOME");
        EXPECT_EQ(scores::ScoreFilePath(), c.Path);
    }
}

// The password file is read by hand: the static executable cannot ask NSS.
TEST_F(ScoreFileTest, AccountsAreReadFromThePasswordFile) {
    const std::string file = Dir + "/passwd";
    // Besides good entries this holds an NIS line, one with a field too few, one with an id that
    // is not a number, one with a field too many, and a last line without a newline. A bad line
    // must not stop the search from reaching the ones after it.
    Spill(file, "root:x:0:0:root:/root:/bin/bash\n"
                "+nis::::::\n"
                "short:x:7:7:/nowhere\n"
                "odd:x:7x:7::/odd:/bin/sh\n"
                "hundred:x:100:100::/home/hundred:/bin/sh\n"
                "ten:x:10:10:Ten,,,:/home/ten:/bin/sh\n"
                "extra:x:11:11::/home/extra:/bin/sh:more\n"
                "last:x:4000000000:1::/home/last:/bin/sh");
    struct Case {
        // User ids are unsigned: 4000000000 does not fit a signed 32-bit number.
        uid_t Uid;
        std::optional<std::string> Name, Home;
    };
    const Case cases[] = {
        {0, "root", "/root"},
        {10, "ten", "/home/ten"},            // not the 100 that starts with it
        {100, "hundred", "/home/hundred"},   //
        {7, std::nullopt, std::nullopt},     // too few fields, or an id that is not a number
        {11, std::nullopt, std::nullopt},    // too many fields
        {4000000000u, "last", "/home/last"}, // the last line, with no newline
        {12, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Uid);
        const std::optional<scores::Account> a = scores::AccountOf(c.Uid, file.c_str());
        EXPECT_EQ(a ? std::optional(a->Name) : std::nullopt, c.Name);
        EXPECT_EQ(a ? std::optional(a->Home) : std::nullopt, c.Home);
    }
    // A password file that cannot be opened gives no account, the same answer as an unknown id.
    EXPECT_FALSE(scores::AccountOf(0, (Dir + "/missing").c_str()));

    // This machine's own file says what NSS says, where the user is in it.
    const passwd *pw = getpwuid(getuid());
    ASSERT_NE(pw, nullptr);
    const std::optional<scores::Account> me = scores::AccountOf(getuid());
    ASSERT_TRUE(me);
    EXPECT_EQ(me->Name, pw->pw_name);
    EXPECT_EQ(me->Home, pw->pw_dir);
}

TEST_F(ScoreFileTest, TheLoginNameIsLognameThenUserThenThePasswordFile) {
    const passwd *pw = getpwuid(getuid());
    ASSERT_NE(pw, nullptr);
    struct Case {
        const char *Logname, *User;
        std::string Name;
    };
    // An empty variable is passed over like an unset one. The name from the account is compared
    // after SanitizeName, since the system's name may hold characters that it changes.
    const Case cases[] = {
        {"juha", "pekka", "juha"},
        {"", "pekka", "pekka"},
        {nullptr, "pekka", "pekka"},
        {nullptr, nullptr, scores::SanitizeName(pw->pw_name)},
        {"", "", scores::SanitizeName(pw->pw_name)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.Logname ? c.Logname : "(unset)") + " " + (c.User ? c.User : "(unset)"));
        c.Logname ? setenv("LOGNAME", c.Logname, 1) : unsetenv("LOGNAME");
        c.User ? setenv("USER", c.User, 1) : unsetenv("USER");
        EXPECT_EQ(scores::LoginName(), c.Name);
    }
}

TEST_F(ScoreFileTest, RelativeXdgDataHomeCreatesNothingHere) {
    // From inside Dir a relative path taken at its word would make Dir/rel, which is looked for
    // below.
    ASSERT_EQ(chdir(Dir.c_str()), 0);
    setenv("XDG_DATA_HOME", "rel", 1);
    const std::string kept = scores::AppendScore(Game(1, 1), "zoltari");
    // Leaves the directory before any check on the result, so that TearDown does not delete the
    // one the process stands in.
    EXPECT_EQ(chdir("/"), 0);
    EXPECT_EQ(kept, "");
    EXPECT_FALSE(fs::exists(Dir + "/rel"));
    // With the relative value ignored, the game goes under HOME instead.
    EXPECT_TRUE(fs::is_regular_file(Dir + "/home/.local/share/zoltari/scores"));
}

TEST_F(ScoreFileTest, KeepGameNamesThePlace) {
    // The place counts every game in the file: grade 9 takes first place from grade 5, and the
    // total grows by one with each call. The program's name is used in the hint at the end of the
    // line.
    EXPECT_EQ(scores::KeepGame(Game(5, 1), "zoltari", Sink).PlaceLine,
              "1st of 1 game; zoltari --scores lists the best");
    EXPECT_EQ(scores::KeepGame(Game(9, 2), "zoltari", Sink).PlaceLine,
              "1st of 2 games; zoltari --scores lists the best");
    // Same grade and second as the first game: the later one ranks below it.
    EXPECT_EQ(scores::KeepGame(Game(5, 3), "zoltari-sdl", Sink).PlaceLine,
              "3rd of 3 games; zoltari-sdl --scores lists the best");
    EXPECT_TRUE(Warnings.empty());
}

TEST_F(ScoreFileTest, DamagedLinesAreSkippedAndNeverRewritten) {
    fs::create_directories(Dir + "/data/zoltari");
    const Record a = Game(1, 1), b = Game(2, 2), c = Game(3, 3), d = Game(4, 4);
    const std::string good = scores::FormatRecord(a);
    // The numbers at the right are the file's line numbers, which the expected warnings repeat.
    // The first character of a record is its format number, so replacing it with 3 or 4 makes a
    // newer record.
    const std::string before = std::string(scores::FileHeader) + "\n" + // 1
                               good + "\n" +                            // 2
                               good.substr(0, good.size() - 9) + "\n" + // 3 cut
                               scores::FormatRecord(b) + "\n" +         // 4
                               "\x01\x02 not a record\n" +              // 5
                               "3" + good.substr(1) + "\tnew field\n" + // 6 newer
                               "4" + good.substr(1) + "\n" +            // 7 newer
                               std::string(100000, 'x') + "\n" +        // 8 too long
                               "\n" +                                   // 9 blank
                               scores::FormatRecord(c) + "\n" +         // 10
                               good.substr(0, 20);                      // 11 cut, last
    Spill(File(), before);

    const std::string at = File() + ":";
    const std::vector<std::string> expected = {
        at + "3: skipped a damaged record",
        at + "5: skipped a damaged record",
        at + "8: skipped a damaged record",
        at + "11: skipped a damaged record",
        File() + ": 2 records from a newer version of the game skipped (this one reads format 2)",
    };
    scores::ReadResult got = scores::ReadScoresFrom(File(), Sink);
    EXPECT_EQ(got.Error, "");
    EXPECT_EQ(got.Scores.Best, (std::vector<Record>{c, b, a}));
    EXPECT_EQ(got.Scores.Damaged, 4u);
    EXPECT_EQ(got.Scores.Newer, 2u);
    EXPECT_EQ(Warnings, expected);

    // The next game goes on a line of its own after the cut one; nothing before it changes.
    ASSERT_EQ(scores::AppendScore(d, "zoltari"), "");
    const std::string after = Slurp(File());
    // The old text does not end in a newline, so the append puts one first; without it the new
    // record would run on from the cut one and both would be lost.
    EXPECT_EQ(after, before + "\n" + scores::FormatRecord(d) + "\n");
    Warnings.clear();
    got = scores::ReadScoresFrom(File(), Sink);
    EXPECT_EQ(got.Scores.Best, (std::vector<Record>{d, c, b, a}));
    EXPECT_EQ(Warnings, expected);
}

TEST_F(ScoreFileTest, HundredGamesEndingAtOnceAreAllKept) {
    constexpr int Games = 100;
    int start[2];
    // The pipe is a starting gate: the children wait on its read end until its last write end is
    // closed.
    ASSERT_EQ(pipe(start), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < Games; ++i) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // A child that kept its copy of the write end open would hold the gate shut for itself
            // and the others.
            close(start[1]);
            char c;
            while (read(start[0], &c, 1) < 0 && errno == EINTR) {
            } // blocks until the parent lets them all go
            // _exit leaves without running exit handlers or flushing buffers copied from the
            // parent, so the child does not print the test program's output again. Each child's
            // money is its own number, by which the parent can tell the records apart.
            _exit(scores::AppendScore(Game(i * 0.5, i), "zoltari").empty() ? 0 : 1);
        }
        children.push_back(pid);
    }
    close(start[0]);
    // Closing the last write end makes all the waiting reads return 0 at once.
    close(start[1]);
    int kept = 0;
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        kept += WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 1 : 0;
    }
    EXPECT_EQ(kept, Games);

    const scores::ReadResult got = scores::ReadScores(Sink);
    EXPECT_TRUE(Warnings.empty());
    EXPECT_EQ(got.Scores.Count, std::size_t{Games});
    const std::string text = Slurp(File());
    // Lines that do not parse as records, such as the header, are left out. A hundred different
    // amounts among a hundred records mean that none was lost, doubled or mixed with another.
    std::set<std::int32_t> money;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (Record r; scores::ParseRecord(line, r) == scores::LineStatus::Record) money.insert(r.Money);
    EXPECT_EQ(money.size(), std::size_t{Games});
    // rfind gives the last place the header occurs, so 0 means there is no second one further
    // down, although many children may have found the file new.
    EXPECT_EQ(text.rfind(scores::FileHeader), 0u); // one header, at the start
}

TEST_F(ScoreFileTest, NotARegularFileIsRefused) {
    fs::create_directories(Dir + "/data/zoltari");
    const std::string outside = Dir + "/outside";
    struct Case {
        const char *What;
        // Makes the obstacle at File(), where the previous case has just been removed.
        std::function<void()> Plant;
        std::string Reason;
    };
    // Both kinds of link are refused, whether or not the target exists. Opening a fifo for reading
    // normally waits for a writer, so this case also shows that the reader does not hang on one.
    const Case cases[] = {
        {"symlink",
         [&] {
             Spill(outside, "mine\n");
             fs::create_symlink(outside, File());
         },
         "is a symbolic link; refused"},
        {"dangling symlink", [&] { fs::create_symlink(Dir + "/nowhere", File()); },
         "is a symbolic link; refused"},
        {"directory", [&] { fs::create_directory(File()); }, "not a regular file"},
        {"fifo", [&] { ASSERT_EQ(mkfifo(File().c_str(), 0600), 0); }, "not a regular file"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        c.Plant();
        EXPECT_EQ(scores::AppendScore(Game(1, 1), "zoltari"), Refused + File() + ": " + c.Reason);
        EXPECT_EQ(scores::ReadScores(Sink).Error, File() + ": " + c.Reason);
        // Removes a link itself and not what it points to, so the check on the outside file below
        // still means something.
        fs::remove(File());
    }
    // Neither link was followed: the existing target keeps its text, and the missing one was not
    // created.
    EXPECT_EQ(Slurp(outside), "mine\n");
    EXPECT_FALSE(fs::exists(Dir + "/nowhere"));
}

TEST_F(ScoreFileTest, DirectoryThatCannotBeMade) {
    // A plain file stands where a directory is needed. The message names the directory that could
    // not be made, not the score file below it.
    Spill(Dir + "/file", "");
    setenv("XDG_DATA_HOME", (Dir + "/file/data").c_str(), 1);
    EXPECT_EQ(scores::AppendScore(Game(1, 1), "zoltari"),
              Refused + Dir + "/file/data: " + std::strerror(ENOTDIR));
}

TEST_F(ScoreFileTest, ReadOnlyPlaceKeepsTheOldGamesReadable) {
    const std::string data = Dir + "/data";
    const bool root = geteuid() == 0;
    // Root gets a file system of its own here, so that remounting it read-only touches nothing
    // else.
    if (root && !MountTmpfs(data, "mode=0700")) GTEST_SKIP() << "cannot mount a tmpfs here";
    ASSERT_EQ(scores::AppendScore(Game(1, 1), "zoltari"), "");

    int err = EACCES;
    if (root) {
        // Root passes permission bits by; only a read-only mount stops it.
        if (mount("tmpfs", data.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "mode=0700") != 0)
            GTEST_SKIP() << "cannot remount read-only";
        // A read-only mount gives a different error from missing permissions, so the expected
        // reason changes with the user.
        err = EROFS;
    } else {
        // The game is kept first and the rights are taken away afterwards: the file can be read
        // but not written, and nothing can be created beside it.
        ASSERT_EQ(chmod(File().c_str(), 0400), 0);
        ASSERT_EQ(chmod((data + "/zoltari").c_str(), 0500), 0);
    }
    EXPECT_EQ(scores::AppendScore(Game(2, 2), "zoltari"), Refused + File() + ": " + std::strerror(err));
    const scores::ReadResult got = scores::ReadScores(Sink);
    // Reading must get by without write access to the file or its directory.
    EXPECT_EQ(got.Error, "");
    EXPECT_EQ(got.Scores.Best, (std::vector<Record>{Game(1, 1)}));
}

TEST_F(ScoreFileTest, WriterReportsAFullDevice) {
    const int fd = open("/dev/full", O_RDWR | O_CLOEXEC);
    if (fd < 0) GTEST_SKIP() << "no /dev/full";
    // Writes to /dev/full fail with ENOSPC. AppendLine returns the bare reason; the path and the
    // opening words are added by AppendScore.
    EXPECT_EQ(scores::AppendLine(fd, scores::FormatRecord(Game(1, 1))), std::strerror(ENOSPC));
    close(fd);
}

TEST_F(ScoreFileTest, ShortWriteOnAFullDiskLeavesNoHalfLine) {
    const std::string data = Dir + "/data";
    // A small file system of its own, so that it can be filled quickly without filling the
    // machine's disk.
    if (!MountTmpfs(data, "size=64k,mode=0700")) GTEST_SKIP() << "cannot mount a tmpfs here";
    ASSERT_EQ(scores::AppendScore(Game(1, 1), "zoltari"), "");

    // Fill the file system with comment lines, then free all but a few bytes of the last page,
    // so the next record goes in only in part.
    const int fd = open(File().c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    const std::string filler = "#" + std::string(998, 'f') + "\n";
    // Ends at the first write that is short or fails, which is when the file system is full.
    while (write(fd, filler.data(), filler.size()) == static_cast<ssize_t>(filler.size())) {
    }
    struct stat st {};
    ASSERT_EQ(fstat(fd, &st), 0);
    // Cutting 30 bytes leaves that much room in a page the file already owns, while no new page
    // can be had.
    const off_t keep = st.st_size - 30;
    ASSERT_EQ(ftruncate(fd, keep), 0);
    close(fd);
    // Opened again without O_APPEND, because on Linux pwrite to a descriptor in append mode
    // ignores the offset and writes at the end.
    const int rw = open(File().c_str(), O_WRONLY);
    // Turns the last remaining byte into a newline, so the file ends in a whole line and the
    // append does not have to add a newline first.
    ASSERT_EQ(pwrite(rw, "\n", 1, keep - 1), 1);
    close(rw);
    const std::string before = Slurp(File());

    const std::string line = scores::FormatRecord(Game(2, 2));
    // The record has to be longer than the room left, or it would fit and the test would prove
    // nothing.
    ASSERT_GT(line.size(), 30u);
    EXPECT_EQ(scores::AppendScore(Game(2, 2), "zoltari"), Refused + File() + ": " + std::strerror(ENOSPC));
    // The bytes that did go in must have been taken out again: the file is the same to the last
    // byte.
    EXPECT_EQ(Slurp(File()), before);
    const scores::ReadResult got = scores::ReadScores(Sink);
    EXPECT_EQ(got.Scores.Best, (std::vector<Record>{Game(1, 1)}));
    EXPECT_TRUE(Warnings.empty());
}

struct Captured {
    int Status;
    std::string Out, Err;
};

// WriteScores wants C streams, so temporary files stand in for standard output and standard error
// and are read back after the call.
Captured RunWriteScores(const char *programName) {
    std::FILE *out = std::tmpfile();
    std::FILE *err = std::tmpfile();
    Captured c{scores::WriteScores(programName, out, err), "", ""};
    // The strings are paired by address, so the loop fills the fields of c itself and not copies.
    for (auto [f, s] : {std::pair{out, &c.Out}, std::pair{err, &c.Err}}) {
        std::rewind(f);
        // ch is an int so that EOF differs from a byte of 0xFF.
        for (int ch; (ch = std::fgetc(f)) != EOF;) *s += static_cast<char>(ch);
        std::fclose(f);
    }
    return c;
}

TEST_F(ScoreFileTest, ScoresListing) {
    // No score file yet is not an error: the listing says so and the status is 0.
    Captured c = RunWriteScores("zoltari");
    EXPECT_EQ(c.Status, 0);
    EXPECT_EQ(c.Out, "No games kept yet.\n");
    EXPECT_EQ(c.Err, "");

    std::vector<Record> games;
    for (int i = 0; i < 12; ++i) games.push_back(Game(i, i, Nov2023 + i));
    for (const Record &g : games) ASSERT_EQ(scores::AppendScore(g, "zoltari"), "");
    std::ofstream(File(), std::ios::app) << "junk\n";
    c = RunWriteScores("zoltari-sdl");
    // A damaged line is told on the error stream but does not spoil the listing or its status; a
    // file that cannot be read at all, as further down, gives status 1 and no listing.
    EXPECT_EQ(c.Status, 0);
    EXPECT_EQ(c.Out, scores::FormatTable(games, File()));
    EXPECT_EQ(c.Err, "zoltari-sdl: " + File() + ":14: skipped a damaged record\n");

    fs::remove(File());
    fs::create_directory(File());
    c = RunWriteScores("zoltari");
    EXPECT_EQ(c.Status, 1);
    EXPECT_EQ(c.Out, "");
    EXPECT_EQ(c.Err, "zoltari: cannot read the scores: " + File() + ": not a regular file\n");
}

TEST_F(ScoreFileTest, ScoresThatCannotBeWrittenOutFail) {
    ASSERT_EQ(scores::AppendScore(Game(1, 1), "zoltari"), "");
    // The table and the line for no games are both output that can fail to be written.
    for (const bool empty : {false, true}) {
        SCOPED_TRACE(empty ? "no games" : "a game");
        if (empty) fs::remove(File());
        std::FILE *full = std::fopen("/dev/full", "w");
        if (full == nullptr) GTEST_SKIP() << "no /dev/full";
        std::FILE *err = std::tmpfile();
        // A short text can sit in the stream's buffer without an error, so status 1 also shows
        // that the output was flushed before the status was settled.
        EXPECT_EQ(scores::WriteScores("zoltari", full, err), 1);
        std::fclose(full);
        std::rewind(err);
        char line[200] = "";
        EXPECT_NE(std::fgets(line, sizeof line, err), nullptr);
        EXPECT_EQ(line, "zoltari: write error: " + std::string(std::strerror(ENOSPC)) + "\n");
        std::fclose(err);
    }
}

// Runs `body` in a child process (for limits that would hold for the whole test program) and
// returns what it gave back; `status` is how the child ended.
std::string InChild(const std::function<std::string()> &body, int &status) {
    int out[2];
    if (pipe(out) != 0) return "no pipe";
    const pid_t pid = fork();
    if (pid == 0) {
        // The child has no use for the read end.
        close(out[0]);
        const std::string text = body();
        // The child leaves without running the test program's exit handlers. Its status is 0 when
        // the whole text went into the pipe.
        _exit(write(out[1], text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0 : 1);
    }
    // The parent must close its own write end, or its reads would never see the end of the child's
    // text.
    close(out[1]);
    std::string text;
    char buf[4096];
    // Reads until the end of the pipe; a read broken off by a signal is tried again and other
    // errors end the loop.
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) != 0;)
        if (n > 0)
            text.append(buf, static_cast<std::size_t>(n));
        else if (errno != EINTR)
            break;
    close(out[0]);
    // Waiting comes after reading: a child with more text than the pipe holds would block, and
    // waiting for it first would never end.
    waitpid(pid, &status, 0);
    return text;
}

std::string Disposition(int sig) {
    struct sigaction sa {};
    // With a null new action sigaction changes nothing and just reports the current one.
    sigaction(sig, nullptr, &sa);
    return sa.sa_handler == SIG_DFL ? "default" : "changed";
}

TEST_F(ScoreFileTest, AFileSizeLimitIsToldAndLeavesTheFileWhole) {
    ASSERT_EQ(scores::AppendScore(Game(1, 1), "zoltari"), "");
    const std::string before = Slurp(File());
    // The file at the limit already, and a limit that falls inside the new record.
    for (const std::size_t room : {0, 10}) {
        SCOPED_TRACE(room);
        int status = 0;
        const std::string got = InChild(
            [&] {
                // Sets the hard limit too, which an ordinary process cannot raise again.
                const rlimit limit{before.size() + room, before.size() + room};
                if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("no limit");
                return scores::AppendScore(Game(2, 2), "zoltari") + " | SIGXFSZ " + Disposition(SIGXFSZ);
            },
            status);
        // The default action of SIGXFSZ ends the process, so a write that did not guard against it
        // shows up here as a death by signal.
        ASSERT_TRUE(WIFEXITED(status)) << "died of signal " << WTERMSIG(status);
        EXPECT_EQ(got, Refused + File() + ": " + std::strerror(EFBIG) + " | SIGXFSZ default");
        EXPECT_EQ(Slurp(File()), before);
    }
}

TEST_F(ScoreFileTest, ALockHeldByAnotherProgramIsWaitedForAWhileOnly) {
    using namespace std::chrono;
    ASSERT_EQ(scores::AppendScore(Game(1, 1), "zoltari"), "");
    const std::string before = Slurp(File());
    // flock locks belong to the open file and not to the process, so the one taken here stands in
    // the way of AppendScore although both run in the same program.
    const int holder = open(File().c_str(), O_RDONLY | O_CLOEXEC); // another open file: another lock
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);

    // Also with SIGALRM blocked, as a program may have it; the mask and the handler are put back.
    sigset_t alarm, mask;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    // The wait must end on time even though the caller holds back SIGALRM, so a give-up that
    // depends on the caller's mask would hang here.
    pthread_sigmask(SIG_BLOCK, &alarm, nullptr);
    const std::string locked = File() + ": locked by another program; gave up after 3 seconds";
    auto start = steady_clock::now();
    EXPECT_EQ(scores::AppendScore(Game(2, 2), "zoltari"), Refused + locked);
    const auto waited = steady_clock::now() - start;
    // At least the 3 seconds named in the message, with up to 2 more for a slow machine.
    EXPECT_GE(waited, 3s);
    EXPECT_LT(waited, 5s);
    // A null set changes nothing and just fetches the mask, in which SIGALRM must still be blocked
    // as the caller left it.
    pthread_sigmask(SIG_SETMASK, nullptr, &mask);
    EXPECT_EQ(sigismember(&mask, SIGALRM), 1);
    pthread_sigmask(SIG_UNBLOCK, &alarm, nullptr);
    EXPECT_EQ(Disposition(SIGALRM), "default");

    // Reading waits for the lock as well and gives up with the same reason.
    Captured c = RunWriteScores("zoltari");
    EXPECT_EQ(c.Status, 1);
    EXPECT_EQ(c.Err, "zoltari: cannot read the scores: " + locked + "\n");
    EXPECT_EQ(Slurp(File()), before);

    // A lock let go within the wait: the game goes in, and its place is told.
    start = steady_clock::now();
    // Closing the only descriptor of that open file drops its lock, after 300 ms and so well
    // within the wait.
    std::thread release([holder] {
        std::this_thread::sleep_for(300ms);
        close(holder);
    });
    const scores::KeptGame kept = scores::KeepGame(Game(2, 2), "zoltari", Sink);
    release.join();
    // Well under 3 seconds: the waiting game goes on soon after the lock is free instead of
    // sitting out the full time.
    EXPECT_LT(steady_clock::now() - start, 2s);
    EXPECT_EQ(kept.Error, "");
    // Two games and not three, as the attempt that gave up left no record behind.
    EXPECT_EQ(kept.PlaceLine, "1st of 2 games; zoltari --scores lists the best");
}

TEST_F(ScoreFileTest, ALinkPlantedForTheGamesDirectoryIsRefused) {
    const std::string elsewhere = Dir + "/elsewhere";
    fs::create_directories(elsewhere);
    fs::create_directories(Dir + "/data");
    // The link leads to a directory that could be written to, so a refusal here comes from its
    // being a link and not from any failure to open it.
    fs::create_directory_symlink(elsewhere, Dir + "/data/zoltari");
    // The message names the directory, not the score file inside it.
    const std::string refused = Dir + "/data/zoltari: is a symbolic link; refused";
    EXPECT_EQ(scores::AppendScore(Game(1, 1), "zoltari"), Refused + refused);
    EXPECT_EQ(scores::ReadScores(Sink).Error, refused);
    // Nothing was created through the link, not even an empty score file.
    EXPECT_TRUE(fs::is_empty(elsewhere));

    // A file where the directory goes is no directory either.
    fs::remove(Dir + "/data/zoltari");
    Spill(Dir + "/data/zoltari", "");
    EXPECT_EQ(scores::AppendScore(Game(1, 1), "zoltari"),
              Refused + Dir + "/data/zoltari: " + std::strerror(ENOTDIR));
}

TEST_F(ScoreFileTest, ControlCharactersInThePathAreEscapedInEveryMessage) {
    // A newline, escape and bell characters in a directory name, with terminal sequences that
    // would take effect if a message printed them raw.
    const std::string raw = "/da\nta\x1b]0;owned\x07\x1b[2J";
    // The same path as messages show it: \n and \e for the newline and the escape, and a hex form
    // for the bell. The strings here hold real backslashes.
    const std::string shown = Dir + "/da\\nta\\e]0;owned\\x07\\e[2J";
    setenv("XDG_DATA_HOME", (Dir + raw).c_str(), 1);
    // The raw name is the one used on disk; the escaping is for display alone.
    ASSERT_EQ(scores::AppendScore(Game(1, 1), "zoltari"), "");
    std::ofstream(Dir + raw + "/zoltari/scores", std::ios::app) << "junk\n";
    Captured c = RunWriteScores("zoltari");
    EXPECT_EQ(c.Status, 0);
    EXPECT_EQ(c.Err, "zoltari: " + shown + "/zoltari/scores:3: skipped a damaged record\n");
    // The listing on standard output shows the path in the same form as the error stream.
    EXPECT_NE(c.Out.find("1 game kept in " + shown + "/zoltari/scores\n"), std::string::npos) << c.Out;

    fs::remove_all(Dir + raw);
    Spill(Dir + raw, ""); // a file where the data home goes
    EXPECT_EQ(scores::AppendScore(Game(1, 1), "zoltari"), Refused + shown + ": " + std::strerror(ENOTDIR));
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// GCC announces its sanitizers with macros, Clang through __has_feature. The latter stands in an
// #if of its own because a compiler without it could not read the expression.
#define ZOLTARI_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ZOLTARI_SANITIZED 1
#endif
#endif

// The address space in use now, from /proc.
std::size_t AddressSpace() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0) return std::stoul(line.substr(7)) * 1024;
    return 0;
}

TEST_F(ScoreFileTest, AMillionGamesAreReadInLittleMemory) {
#ifdef ZOLTARI_SANITIZED
    GTEST_SKIP() << "a sanitizer reserves more address space than the limit";
#else
    // Without the size in use now, the limit below cannot be worked out.
    if (AddressSpace() == 0) GTEST_SKIP() << "no /proc/self/status";
    fs::create_directories(Dir + "/data/zoltari");
    {
        std::string chunk;
        // Ten thousand records with grades 0 to 49, written a hundred times over to make a
        // million. No header is written, and the records must still be read.
        for (int i = 0; i < 10000; ++i) chunk += scores::FormatRecord(Game(i % 50, i)) + "\n";
        // The stream is closed at the end of this block, so the whole file is on disk before the
        // child reads it.
        std::ofstream out(File(), std::ios::binary);
        for (int k = 0; k < 100; ++k) out << chunk;
    }
    int status = 0;
    const std::string got = InChild(
        [] {
            // Far less than the 160 MB a million records take in memory.
            const std::size_t room = AddressSpace() + 32 * 1024 * 1024;
            const rlimit limit{room, room};
            if (setrlimit(RLIMIT_AS, &limit) != 0) return std::string("no limit");
            std::FILE *devNull = std::fopen("/dev/null", "w");
            const int listed = scores::WriteScores("zoltari", devNull, stderr);
            std::fclose(devNull);
            // Grade 49.5 beats the best of the million, 49, so the place must be first. Finding it
            // takes a pass over the whole file under the same limit as the listing.
            const scores::KeptGame kept = scores::KeepGame(Game(49.5, 7), "zoltari", {});
            return std::to_string(listed) + " " + kept.Error + kept.PlaceLine;
        },
        status);
    ASSERT_TRUE(WIFEXITED(status)) << "died of signal " << WTERMSIG(status);
    // The 0 is the listing's status; the error between it and the place line is empty.
    EXPECT_EQ(got, "0 1st of 1000001 games; zoltari --scores lists the best");
#endif
}

} // namespace
