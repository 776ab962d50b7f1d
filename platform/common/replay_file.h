// The replays of the terminal and the window: one file a game in $XDG_DATA_HOME/zoltari/replays/,
// written a line at a time as the game goes, so that a crash or a hang-up keeps every key up to
// the last. A file stays locked while its game plays: only a game cut off can be continued.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace replays {

// The replays folder's path, for the messages; nothing when no home is found.
std::optional<std::string> FolderPath();

// A replay being written.
struct Recording {
    int Fd = -1;      // Linux
    std::string Name; // the file's name in the folder
    std::string Path;
    bool Failed = false;       // a write failed: the rest of the game goes unrecorded
    std::FILE *File = nullptr; // Windows
};

// A replay is being written.
inline bool IsOpen(const Recording &rec) { return rec.Fd >= 0 || rec.File != nullptr; }

// A new file for a game that starts now (its name from the time and the process), holding
// `header`, locked. Returns "" or "path: reason".
std::string Start(Recording &rec, std::string_view header);

// The cut-off replay `name` of the folder, opened to go on: "" or why not (another game has it,
// a link, not a regular file).
std::string Continue(Recording &rec, const std::string &name);

// Adds a line; false when it could not (then nothing more is written).
bool Append(Recording &rec, std::string_view line);
void Close(Recording &rec);

struct Loaded {
    std::string Text;
    std::string Error; // "path: reason"
};

// A replay the player names: a regular file of at most replay::MaxBytes.
Loaded Load(const std::string &path);
// The replay `name` of the folder.
Loaded LoadKept(const std::string &name);
// Where LoadKept reads `name` from.
std::string KeptPath(const std::string &name);

struct CutOff {
    std::string Name;
    std::int64_t Time = 0; // when it was last written, seconds since 1970
};

// The replay most recently written that has no end and that no game holds now.
std::optional<CutOff> LatestCutOff();

} // namespace replays
