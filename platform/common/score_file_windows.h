// The hall of fame's file on Windows: the calls score_file.cpp makes of the system, under the
// names of their POSIX forms, so that the record's format, the ranking and the texts stay one
// code. The file is %LOCALAPPDATA%\zoltari\scores, opened without following a reparse point
// (a symbolic link or a junction) and only as a regular file on a disk; the lock is LockFileEx's.
#pragma once

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>

namespace scores {

inline constexpr int AT_FDCWD = -100; // OpenRegular's `dir`: the name is a path
inline constexpr int LOCK_SH = 1, LOCK_EX = 2;

// UTF-8 text on `out`: a console takes it as UTF-16 whatever its code page (the bytes would be
// read in the console's code page), anything else the bytes themselves.
void PutUtf8(const std::string &text, std::FILE *out);

// The local application data folder (FOLDERID_LocalAppData), in UTF-8.
std::optional<std::string> DataHome();

// As on POSIX (score_file.cpp): the fd is the C library's, on a handle opened for these calls.
int OpenRegular(int dir, const char *name, const std::string &path, int flags, bool missingOk,
                std::string &error);
int OpenScoreFile(bool create, std::string &path, std::string &error);
bool LockFile(int fd, int how);

ssize_t pread(int fd, void *buf, std::size_t count, off_t offset);
ssize_t write(int fd, const void *buf, std::size_t count); // at the end of the file
int fsync(int fd);
int ftruncate(int fd, off_t length);

// GetUserNameW's name in UTF-8, or %USERNAME%; "" when neither is there.
std::string SystemLoginName();

inline std::tm *localtime_r(const std::time_t *t, std::tm *out) {
    return localtime_s(out, t) == 0 ? out : nullptr;
}

} // namespace scores
