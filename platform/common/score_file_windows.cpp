/*
 * Gives the score code its file access on Win32, together with UTF-8 console output and the login
 * name. OpenScoreFile builds the path from DataHome, checks the folder and passes on to OpenPath,
 * which OpenRegular uses as well and which wraps the Win32 handle in a C descriptor. The calls
 * with POSIX names turn that descriptor back into its handle through HandleOf, and because the
 * handle is overlapped, reads and writes have to go through Overlapped. Strings are UTF-8 outside
 * and become UTF-16 at the system call. Opening reports failure as -1 with a text in `error`, the
 * later POSIX-style calls as -1 with errno.
 */
#include "platform/common/score_file_windows.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <knownfolders.h>
#include <lmcons.h>
#include <shlobj.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <utility>

#include "platform/common/score_file.h"

namespace scores {

void PutUtf8(const std::string &text, std::FILE *out) {
    const HANDLE console = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(out)));
    DWORD mode = 0;
    // GetConsoleMode fails for a file or a pipe, which is how redirected output is told from a
    // console and given the plain bytes.
    if (console == INVALID_HANDLE_VALUE || !GetConsoleMode(console, &mode)) {
        std::fputs(text.c_str(), out);
        return;
    }
    const int size = static_cast<int>(text.size());
    std::wstring wide(
        static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0)), L' ');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), static_cast<int>(wide.size()));
    // WriteConsoleW bypasses the C stream's buffer, so whatever is still buffered has to go out
    // first or it would appear after this text.
    std::fflush(out);
    DWORD written = 0;
    WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
}
namespace {

constexpr wchar_t GameDir[] = L"zoltari";
constexpr wchar_t FileName[] = L"scores";

std::wstring Wide(const std::string &utf8) {
    // MultiByteToWideChar rejects a length of 0, so the empty string is answered here. Otherwise
    // the first call only measures and the second fills: the two bytes of "é" give n = 1. As the
    // length is passed, no terminating null is counted.
    if (utf8.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

std::string Utf8(const std::wstring &wide) {
    if (wide.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr,
                        nullptr);
    return out;
}

// The system's own words for an error, without the closing full stop and line break.
std::string ErrorText(DWORD error) {
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address
    // here, hence the cast of a pointer to a pointer below. The words are copied before LocalFree.
    // "Access is denied." with its line break comes out as "Access is denied", and a code without
    // a text as, say, "error 5".
    wchar_t *text = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, error, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    std::wstring words = n > 0 && text != nullptr ? std::wstring(text, n) : std::wstring();
    LocalFree(text);
    while (!words.empty() &&
           (words.back() == L'\n' || words.back() == L'\r' || words.back() == L'.' || words.back() == L' '))
        words.pop_back();
    return words.empty() ? "error " + std::to_string(error) : Utf8(words);
}

std::string Failure(const std::string &path, const std::string &reason) {
    return Printable(path) + ": " + reason;
}

// The handle is only borrowed: the descriptor still owns it, so it must not be closed on its own.
HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// The attributes of an open handle; false when they cannot be read.
bool Attributes(HANDLE h, DWORD &attributes) {
    // Asked of the handle and not of the path, so the answer describes the very object that was
    // opened.
    FILE_ATTRIBUTE_TAG_INFO info{};
    if (!GetFileInformationByHandleEx(h, FileAttributeTagInfo, &info, sizeof info)) return false;
    attributes = info.FileAttributes;
    return true;
}

// Owns one handle and closes it on every return path. Empty is INVALID_HANDLE_VALUE, which is what
// CreateFileW returns on failure, not null. Copying is deleted because two owners would close the
// same handle twice.
class Handle {
  public:
    explicit Handle(HANDLE h) : Value(h) {}
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    ~Handle() {
        if (Value != INVALID_HANDLE_VALUE) CloseHandle(Value);
    }
    HANDLE Get() const { return Value; }
    HANDLE Release() { return std::exchange(Value, INVALID_HANDLE_VALUE); }

  private:
    HANDLE Value;
};

// Opens `path` itself, never what a reparse point in its place leads to; overlapped, so that a
// lock can be waited for with a time limit. Every read and write goes through the calls below.
int OpenPath(const std::string &path, int flags, bool missingOk, std::string &error) {
    const bool writing = (flags & (O_RDWR | O_WRONLY)) != 0;
    Handle h(CreateFileW(
        Wide(path).c_str(), GENERIC_READ | (writing ? GENERIC_WRITE : 0), FILE_SHARE_READ | FILE_SHARE_WRITE,
        nullptr, (flags & O_CREAT) != 0 ? OPEN_ALWAYS : OPEN_EXISTING,
        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_OVERLAPPED, nullptr));
    if (h.Get() == INVALID_HANDLE_VALUE) {
        // Saved first, since GetFileAttributesW may overwrite the last error. The attributes are
        // wanted because CreateFileW without FILE_FLAG_BACKUP_SEMANTICS cannot open a directory
        // and would report a misleading access error for one.
        const DWORD err = GetLastError();
        const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
        // An accepted absence returns -1 but leaves `error` as it was, which is how a caller can
        // tell it from a real failure.
        if (missingOk && (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND)) return -1;
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            error = Failure(path, "not a regular file");
        else
            error = Failure(path, ErrorText(err));
        return -1;
    }
    DWORD attributes = 0;
    // A name can also open a device or a pipe; only a disk object that is not a directory gets
    // past this test.
    if (GetFileType(h.Get()) != FILE_TYPE_DISK || !Attributes(h.Get(), attributes) ||
        (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        error = Failure(path, "not a regular file");
        return -1;
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        error = Failure(path, "is a symbolic link; refused");
        return -1;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h.Get()),
                                   _O_BINARY | (writing ? _O_RDWR | _O_APPEND : _O_RDONLY));
    if (fd < 0) {
        error = Failure(path, "cannot make a file descriptor");
        return -1;
    }
    // From here the descriptor owns the handle and closing the descriptor closes it. Until
    // _open_osfhandle has succeeded `h` keeps it, so the error returns above do not leak it.
    h.Release();
    return fd;
}

// One overlapped operation on a handle opened by OpenPath, waited for.
template <class Start> bool Overlapped(HANDLE h, std::uint64_t offset, DWORD &done, Start start) {
    // This can live on the stack because the function does not return before the operation is
    // over. With no event set, the wait is on the file handle itself, so two operations must not
    // run on one handle at once. On false, GetLastError still holds the reason, which pread and
    // write read.
    OVERLAPPED ov{};
    // The 64-bit offset is split in two halves: 0x100000005 becomes Offset 5 and OffsetHigh 1.
    ov.Offset = static_cast<DWORD>(offset);
    ov.OffsetHigh = static_cast<DWORD>(offset >> 32);
    done = 0;
    if (start(ov)) return GetOverlappedResult(h, &ov, &done, TRUE) != 0;
    if (GetLastError() != ERROR_IO_PENDING) return false;
    return GetOverlappedResult(h, &ov, &done, TRUE) != 0;
}

} // namespace

std::optional<std::string> DataHome() {
    wchar_t *folder = nullptr;
    std::optional<std::string> home;
    if (SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &folder) == S_OK && folder != nullptr)
        home = Utf8(folder);
    CoTaskMemFree(folder);
    while (home && home->size() > 3 && (home->back() == '\\' || home->back() == '/')) home->pop_back();
    return home;
}

// The directory and the display path are not used here: `name` must be a usable path by itself,
// and it is also what the messages show.
int OpenRegular(int, const char *name, const std::string &, int flags, bool missingOk, std::string &error) {
    return OpenPath(name, flags, missingOk, error);
}

// %LOCALAPPDATA%\zoltari\scores: the folder zoltari is made when missing, refused when it is a
// reparse point, and held open without sharing its deletion while the file is opened, so that
// it cannot be swapped for a link meanwhile.
int OpenScoreFile(bool create, std::string &path, std::string &error) {
    const std::optional<std::string> home = DataHome();
    if (!home) {
        error = "no local application data folder found";
        return -1;
    }
    // Shown with forward slashes, which Windows takes too: the messages double a backslash.
    std::string base = *home;
    std::replace(base.begin(), base.end(), '\\', '/');
    const std::wstring dir = Wide(base) + L"/" + GameDir;
    const std::string dirPath = Utf8(dir);
    path = Utf8(dir + L"/" + FileName);
    // ERROR_ALREADY_EXISTS is also what a plain file of that name gives; the directory test
    // further down catches that case.
    if (create && !CreateDirectoryW(dir.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        error = Failure(dirPath, ErrorText(GetLastError()));
        return -1;
    }
    // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a directory at all, and
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself, so that its attributes can give it away.
    const Handle held(CreateFileW(dir.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (held.Get() == INVALID_HANDLE_VALUE) {
        const DWORD err = GetLastError();
        // When only reading, an absent folder means that no scores exist yet: -1 is returned with
        // `error` untouched.
        if (create || (err != ERROR_FILE_NOT_FOUND && err != ERROR_PATH_NOT_FOUND))
            error = Failure(dirPath, ErrorText(err));
        return -1;
    }
    DWORD attributes = 0;
    if (!Attributes(held.Get(), attributes) || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        error = Failure(dirPath, "is a symbolic link; refused");
        return -1;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        error = Failure(dirPath, "not a directory");
        return -1;
    }
    return OpenPath(path, create ? O_RDWR | O_APPEND | O_CREAT : O_RDONLY, !create, error);
}

// Waits at most LockWaitSeconds for another program's lock; true also where the file system
// has no locks, as on POSIX.
bool LockFile(int fd, int how) {
    const HANDLE h = HandleOf(fd);
    // On the heap: a wait that could not be cancelled may still complete into it afterwards.
    auto *ov = new OVERLAPPED{};
    // A manual-reset event, so that it stays signalled after the wait below. The lock has an event
    // of its own because the wait needs a time limit, which Overlapped does not offer.
    ov->hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (ov->hEvent == nullptr) {
        delete ov;
        return false;
    }
    const DWORD flags = how == LOCK_EX ? LOCKFILE_EXCLUSIVE_LOCK : 0;
    bool locked = true, over = true;
    // Only a pending request enters this block. A lock granted at once and any other error both
    // leave `locked` and `over` true. The range starts at offset 0 and has the greatest length, so
    // it covers the whole file.
    if (!LockFileEx(h, flags, 0, MAXDWORD, MAXDWORD, ov) && GetLastError() == ERROR_IO_PENDING) {
        DWORD unused = 0;
        if (WaitForSingleObject(ov->hEvent, LockWaitSeconds * 1000) == WAIT_OBJECT_0)
            locked = GetOverlappedResult(h, ov, &unused, FALSE) != 0;
        else if (CancelIoEx(h, ov))
            locked = GetOverlappedResult(h, ov, &unused, TRUE) != 0; // taken just before the cancel counts
        else
            locked = over = false; // Wine cannot cancel the wait: closing the file ends it
    }
    // While the request may still finish, the system can write to `ov` and signal its event, so
    // both are deliberately left allocated when `over` is false.
    if (over) {
        CloseHandle(ov->hEvent);
        delete ov;
    }
    return locked;
}

ssize_t pread(int fd, void *buf, std::size_t count, off_t offset) {
    const HANDLE h = HandleOf(fd);
    // A DWORD cannot hold every size_t, so one call moves at most 1 GiB: a request for 3 GiB comes
    // back short, and the caller has to go on from there.
    const DWORD n = static_cast<DWORD>(std::min<std::size_t>(count, 1u << 30));
    DWORD done = 0;
    if (Overlapped(h, static_cast<std::uint64_t>(offset), done,
                   [&](OVERLAPPED &ov) { return ReadFile(h, buf, n, nullptr, &ov) != 0; }))
        return static_cast<ssize_t>(done);
    // An overlapped read at or past the end fails with this error, where POSIX callers expect 0
    // bytes.
    if (GetLastError() == ERROR_HANDLE_EOF) return 0;
    errno = EIO;
    return -1;
}

ssize_t write(int fd, const void *buf, std::size_t count) {
    const HANDLE h = HandleOf(fd);
    const DWORD n = static_cast<DWORD>(std::min<std::size_t>(count, 1u << 30));
    DWORD done = 0;
    // An offset of all ones writes at the end of the file.
    if (Overlapped(h, ~std::uint64_t{0}, done,
                   [&](OVERLAPPED &ov) { return WriteFile(h, buf, n, nullptr, &ov) != 0; }))
        return static_cast<ssize_t>(done);
    // A full disk keeps an error of its own, so that strerror can name it; the rest becomes EIO.
    errno = GetLastError() == ERROR_DISK_FULL || GetLastError() == ERROR_HANDLE_DISK_FULL ? ENOSPC : EIO;
    return -1;
}

// FlushFileBuffers needs write access, so a descriptor opened read-only fails here with EIO.
int fsync(int fd) {
    if (FlushFileBuffers(HandleOf(fd))) return 0;
    errno = EIO;
    return -1;
}

int ftruncate(int fd, off_t length) {
    // Sets the length directly, without a file pointer, which an overlapped handle does not
    // maintain.
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = length;
    if (SetFileInformationByHandle(HandleOf(fd), FileEndOfFileInfo, &end, sizeof end)) return 0;
    errno = EIO;
    return -1;
}

std::string SystemLoginName() {
    wchar_t name[UNLEN + 1];
    DWORD size = UNLEN + 1;
    // On success `size` counts the terminating null: a four-letter name gives 5, and 1 means an
    // empty name, which falls through to the environment.
    if (GetUserNameW(name, &size) && size > 1) return Utf8(std::wstring(name, size - 1));
    const char *v = std::getenv("USERNAME");
    return v != nullptr ? v : "";
}

} // namespace scores
