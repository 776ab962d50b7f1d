#include "platform/common/ended_game.h"

#include <cstdio>
#if defined(_WIN32)
#include <windows.h>
#endif
#include <ctime>
#include <string>

#include "platform/common/score_file.h"

namespace scores {
namespace {

// A line of UTF-8 on standard output: the Windows console takes it as UTF-16 whatever its code
// page, as the console front end writes its own lines.
void PrintLine(const std::string &line) {
#if defined(_WIN32)
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (GetConsoleMode(out, &mode)) {
        const int size = static_cast<int>(line.size());
        std::wstring text(
            static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, line.data(), size, nullptr, 0)), L' ');
        MultiByteToWideChar(CP_UTF8, 0, line.data(), size, text.data(), static_cast<int>(text.size()));
        text += L'\n';
        std::fflush(stdout);
        DWORD written = 0;
        WriteConsoleW(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        return;
    }
#endif
    std::printf("%s\n", line.c_str());
}

} // namespace

std::string KeepEndedGame(const GameResult &result, const char *programName, const std::string &replayName) {
    Record record = RecordOf(result, static_cast<std::int64_t>(std::time(nullptr)), LoginName());
    record.Replay = replayName;
    KeptGame kept = KeepGame(record, programName, [programName](const std::string &line) {
        std::fprintf(stderr, "%s: %s\n", programName, line.c_str());
    });
    if (!kept.Error.empty()) std::fprintf(stderr, "%s\n", kept.Error.c_str());
    if (!kept.PlaceLine.empty()) PrintLine(ForOutput(kept.PlaceLine));
    std::fflush(stdout);
    return kept.PlaceLine;
}

} // namespace scores
