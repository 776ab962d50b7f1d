/*
 * Keeps each game's replay as a file in a folder beside the scores, for systems with POSIX calls.
 * Start and Continue fill a Recording with a descriptor under an exclusive lock, Append writes
 * through it, and Close gives up descriptor and lock together. LatestCutOff relies on that lock to
 * pass over games in play, then on the file's tail and a full parse to find one without an end.
 * Failures come back as text or as an empty result, not as exceptions of this code's own.
 */
#include "platform/common/replay_file.h"

#if defined(_WIN32)
#include "platform/common/replay_file_windows.inc"
#else

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/common/replay.h"
#include "platform/common/score_file.h"

namespace replays {
namespace {

constexpr char Folder[] = "replays";
constexpr char Suffix[] = ".replay";

// Owns a descriptor for one scope. A negative value is allowed and is not closed, so the result of
// a failed open can be wrapped before it is tested. Copying is deleted because two owners would
// close the same number twice.
struct Fd {
    int Value;
    explicit Fd(int v) : Value(v) {}
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    ~Fd() {
        if (Value >= 0) close(Value);
    }
};

std::string Failure(std::string_view path, std::string_view why) {
    return scores::Printable(path) + ": " + std::string(why);
}

// The replays folder, opened (and made when `create`); -1 with `error`.
int OpenFolder(bool create, std::string &path, std::string &error) {
    // The data folder's descriptor closes on return; the one returned belongs to the caller. With
    // `create` false, a missing folder gives -1 and an empty `error`, so callers supply their own
    // message.
    std::string base;
    const Fd data(scores::OpenDataFolder(create, base, error));
    if (data.Value < 0) return -1;
    path = base + "/" + Folder;
    return scores::OpenFolderIn(data.Value, Folder, path, create, error);
}

// 2026-12-25T124530Z-4242-1.replay: the time sorts them, the process and a count keep two
// games of one second apart.
std::string NewName(int attempt) {
    // UTC with fixed-width fields makes the order of names the order of time, whatever the time
    // zone.
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H%M%SZ", &utc);
    return std::string(stamp) + "-" + std::to_string(getpid()) + "-" + std::to_string(attempt) + Suffix;
}

// A write may take only part: of 12 bytes with 5 taken, the loop goes on with the other 7. Zero
// counts as failure, since retrying it could loop without end.
bool WriteWhole(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Reads from the descriptor's current offset. After a read error Text may hold the part already
// read, so callers must look at Error first.
Loaded ReadAll(int fd, const std::string &path) {
    Loaded loaded;
    char buf[65536];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            loaded.Error = Failure(path, std::strerror(errno));
            return loaded;
        }
        if (n == 0) return loaded;
        // Tested before appending, so Text never grows past the limit; exactly MaxBytes still
        // passes.
        if (loaded.Text.size() + static_cast<std::size_t>(n) > replay::MaxBytes) {
            loaded.Error = Failure(path, "longer than any replay");
            loaded.Text.clear();
            return loaded;
        }
        loaded.Text.append(buf, static_cast<std::size_t>(n));
    }
}

// The last line is an end: the game ended for good (read from the tail alone, so that a folder
// of many games is looked through quickly).
bool EndsWithEnd(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || st.st_size < 2) return false;
    char tail[160];
    // A file of 1000 bytes is read from 840; one of 160 or fewer from 0.
    const off_t from =
        st.st_size > static_cast<off_t>(sizeof tail) ? st.st_size - static_cast<off_t>(sizeof tail) : 0;
    const ssize_t n = pread(fd, tail, static_cast<std::size_t>(st.st_size - from), from);
    if (n < 2 || tail[n - 1] != '\n') return false;
    // The final newline is dropped so that rfind finds the one before the last line: "240
    // 1b01\nend 1022 ..." leaves "end 1022 ...".
    const std::string_view text(tail, static_cast<std::size_t>(n - 1));
    const std::size_t nl = text.rfind('\n');
    return text.substr(nl == std::string_view::npos ? 0 : nl + 1).starts_with("end ");
}

} // namespace

std::optional<std::string> FolderPath() {
    const std::optional<std::string> scores = scores::ScoreFilePath();
    if (!scores) return std::nullopt;
    // Swaps the last part of the score file's path: ".../zoltari/scores" becomes
    // ".../zoltari/replays". Nothing is opened or made.
    return scores->substr(0, scores->rfind('/')) + "/" + Folder;
}

// `rec` must not hold an open recording: it is overwritten without being closed.
std::string Start(Recording &rec, std::string_view header) {
    std::string folderPath, error;
    const Fd folder(OpenFolder(true, folderPath, error));
    if (folder.Value < 0) return error;
    for (int attempt = 1; attempt <= 100; ++attempt) {
        const std::string name = NewName(attempt);
        // O_EXCL makes the name check and the creation one step; a name already taken gives EEXIST
        // and the next count is tried.
        const int fd =
            openat(folder.Value, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return Failure(folderPath + "/" + name, std::strerror(errno));
        rec = Recording{fd, name, folderPath + "/" + name, false};
        flock(fd, LOCK_EX | LOCK_NB); // a new file: nobody else can hold it
        if (!Append(rec, header)) {
            // The reason is built first because unlinkat and Close may change errno. EIO stands in
            // when a write stopped without setting it. The file is then removed, so no replay
            // without its header stays behind.
            const std::string why = Failure(rec.Path, std::strerror(errno != 0 ? errno : EIO));
            unlinkat(folder.Value, name.c_str(), 0);
            Close(rec);
            return why;
        }
        return "";
    }
    return Failure(folderPath, "no free name for a replay");
}

std::string Continue(Recording &rec, const std::string &name) {
    std::string folderPath, error;
    const Fd folder(OpenFolder(false, folderPath, error));
    if (folder.Value < 0) return error.empty() ? Failure(KeptPath(name), "no such replay") : error;
    const std::string path = folderPath + "/" + name;
    // Without O_CREAT a missing replay is an error, and O_APPEND puts new keys after those already
    // there.
    const int fd = scores::OpenRegularIn(folder.Value, name.c_str(), path, O_WRONLY | O_APPEND, false, error);
    if (fd < 0) return error;
    // Does not wait: a lock held elsewhere is reported at once. The descriptor is a plain int
    // until `rec` takes it over, hence the close by hand.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return Failure(path, "another game is playing it");
    }
    rec = Recording{fd, name, path, false};
    return "";
}

bool Append(Recording &rec, std::string_view line) {
    // After a failed write the file may end in half a line, and another line would be joined to
    // it, so Failed stops all later ones.
    if (rec.Fd < 0 || rec.Failed) return false;
    std::string bytes(line);
    bytes += '\n';
    // Past a file-size limit the write fails (EFBIG) instead of the signal ending the game.
    struct sigaction ignore {
    }, old{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, &old);
    const bool done = WriteWhole(rec.Fd, bytes);
    // The signal's disposition belongs to the whole process, so the previous one is put back after
    // each line.
    sigaction(SIGXFSZ, &old, nullptr);
    if (!done) rec.Failed = true;
    return done;
}

void Close(Recording &rec) {
    if (rec.Fd >= 0) close(rec.Fd);
    // Makes a second Close harmless and IsOpen false.
    rec.Fd = -1;
}

Loaded Load(const std::string &path) {
    std::string error;
    // Whatever the player names, but never a FIFO that hangs the open or a device.
    const Fd fd(scores::OpenRegularIn(AT_FDCWD, path.c_str(), path, O_RDONLY, false, error));
    if (fd.Value < 0) return {"", error};
    return ReadAll(fd.Value, path);
}

std::string KeptPath(const std::string &name) {
    const std::optional<std::string> folder = FolderPath();
    // With no home found the text falls back to "replays/" and the name, enough for a message.
    return (folder ? *folder : std::string(Folder)) + "/" + name;
}

// Takes no lock, so a replay still being written can be read as far as it has got.
Loaded LoadKept(const std::string &name) {
    std::string folderPath, error;
    const Fd folder(OpenFolder(false, folderPath, error));
    if (folder.Value < 0) return {"", error.empty() ? Failure(KeptPath(name), "no such replay") : error};
    const std::string path = folderPath + "/" + name;
    const Fd fd(scores::OpenRegularIn(folder.Value, name.c_str(), path, O_RDONLY, false, error));
    if (fd.Value < 0) return {"", error};
    return ReadAll(fd.Value, path);
}

// Works in two passes: names and times are gathered first, then files are opened newest first
// until one qualifies, so older games are usually not read.
std::optional<CutOff> LatestCutOff() {
    std::string folderPath, error;
    const Fd folder(OpenFolder(false, folderPath, error));
    if (folder.Value < 0) return std::nullopt;
    // closedir closes the descriptor it was given, while `folder` is still needed for the opens
    // below; so the listing gets a duplicate.
    const int listing = dup(folder.Value);
    DIR *dir = listing < 0 ? nullptr : fdopendir(listing);
    if (dir == nullptr) {
        if (listing >= 0) close(listing);
        return std::nullopt;
    }
    std::vector<CutOff> candidates;
    while (const dirent *entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (!name.ends_with(Suffix) || !scores::CleanReplayName(name)) continue;
        struct stat st {};
        // Not following links lets S_ISREG turn away a link even when it points to a regular file.
        if (fstatat(folder.Value, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        candidates.push_back({name, static_cast<std::int64_t>(st.st_mtime)});
    }
    closedir(dir);
    // Newest first; of one second, the later name.
    std::sort(candidates.begin(), candidates.end(), [](const CutOff &a, const CutOff &b) {
        return a.Time != b.Time ? a.Time > b.Time : a.Name > b.Name;
    });
    for (const CutOff &c : candidates) {
        std::string why;
        const Fd fd(scores::OpenRegularIn(folder.Value, c.Name.c_str(), folderPath + "/" + c.Name, O_RDONLY,
                                          false, why));
        // The shared lock fails while a recording holds its exclusive one. It goes with `fd` at
        // the end of each round or on return, so Continue can then lock the file chosen.
        if (fd.Value < 0 || flock(fd.Value, LOCK_SH | LOCK_NB) != 0) continue; // playing now
        if (EndsWithEnd(fd.Value)) continue;
        // EndsWithEnd uses pread, which leaves the offset at 0, so this reads the whole file.
        const Loaded loaded = ReadAll(fd.Value, c.Name);
        if (!loaded.Error.empty()) continue;
        const replay::Parsed parsed = replay::Parse(loaded.Text);
        // A file Parse refuses, such as one whose last line was cut, is passed over and the next
        // older one tried.
        if (parsed.Game && !parsed.Game->Ended) return c;
    }
    return std::nullopt;
}

} // namespace replays

#endif
