// The Windows console as the PC's text screen: a screen buffer of our own, 80 x 25, with the VGA
// colours in its table and an underline cursor, shown in the console while the game runs; the
// shell's buffer, its colours, its cursor and the input mode given back on every way out.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/common/device.h"
#include "platform/common/frontend.h"
#include "platform/common/small_screen.h"
#include "platform/cp437.h"
#include "platform/vga/vga_palette.h"
#include "platform/vga/vga_timing.h"
#include "platform/windows/console.h"
#include "platform/windows/console_keys.h"

namespace wincon {
namespace {

// What the console was before the game took it, to give back.
struct Saved {
    DWORD InputMode = 0;
    CONSOLE_SCREEN_BUFFER_INFOEX Info{};
    bool HaveInfo = false;
    UINT InputCp = 0, OutputCp = 0;
};

struct ConsoleState {
    HANDLE In = INVALID_HANDLE_VALUE;
    HANDLE Shell = INVALID_HANDLE_VALUE;  // the buffer the console showed before
    HANDLE Screen = INVALID_HANDLE_VALUE; // the game's
    Saved Before;
    std::atomic<bool> Taken = false;
    bool Paused = false;                            // the console window is smaller than 80 x 25
    int Cols = MaxScreenCols, Rows = MaxScreenRows; // its window
    std::array<Cell, ScreenCells> Given{};          // the game's cells as last given
    std::array<CHAR_INFO, ScreenCells> Shown{};     // what the buffer holds
    bool ShownValid = false;
    bool Blinking = false; // a blinking cell is on the screen
    vga::Phases Phases;
    std::int64_t EpochNs = 0; // the blink's frame 0
};

ConsoleState C;
std::atomic<bool> CodePagesSet = false;

constexpr COLORREF ColourRef(std::uint32_t rgb) {
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// The window the console shows of the game's buffer.
void ReadWindow() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(C.Screen, &info)) return;
    C.Cols = info.srWindow.Right - info.srWindow.Left + 1;
    C.Rows = info.srWindow.Bottom - info.srWindow.Top + 1;
}

bool Fits() { return C.Cols >= MaxScreenCols && C.Rows >= MaxScreenRows; }

// The buffer and the window 80 x 25, where the console lets them be: the window first shrinks
// inside the buffer, then the buffer takes its size, then the window grows to it.
// The window is never made larger than the console says it can be (its font on this screen;
// Wine's terminal size), though some consoles let it be asked.
void SizeScreen() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(C.Screen, &info)) return;
    const COORD largest = GetLargestConsoleWindowSize(C.Screen);
    const int most = largest.X > 0 ? std::min<int>(largest.X, MaxScreenCols) : MaxScreenCols;
    const int mostRows = largest.Y > 0 ? std::min<int>(largest.Y, MaxScreenRows) : MaxScreenRows;
    const auto w = static_cast<SHORT>(std::min(info.srWindow.Right - info.srWindow.Left + 1, most));
    const auto h = static_cast<SHORT>(std::min(info.srWindow.Bottom - info.srWindow.Top + 1, mostRows));
    SMALL_RECT smaller{0, 0, static_cast<SHORT>(w - 1), static_cast<SHORT>(h - 1)};
    SetConsoleWindowInfo(C.Screen, TRUE, &smaller);
    SetConsoleScreenBufferSize(C.Screen, {MaxScreenCols, MaxScreenRows});
    SMALL_RECT whole{0, 0, static_cast<SHORT>(most - 1), static_cast<SHORT>(mostRows - 1)};
    SetConsoleWindowInfo(C.Screen, TRUE, &whole);
    ReadWindow();
}

// The VGA's sixteen colours in the game buffer's table.
void SetPalette(HANDLE buffer) {
    CONSOLE_SCREEN_BUFFER_INFOEX info{};
    info.cbSize = sizeof info;
    if (!GetConsoleScreenBufferInfoEx(buffer, &info)) return;
    for (std::size_t i = 0; i < vga::Palette.size(); ++i) info.ColorTable[i] = ColourRef(vga::Palette[i]);
    info.wAttributes = 0x07;
    const SMALL_RECT window = info.srWindow;
    SetConsoleScreenBufferInfoEx(buffer, &info);
    // Windows takes the window's corner as exclusive here though it gave it inclusive, Wine as
    // inclusive: the window as it was, either way.
    SetConsoleWindowInfo(buffer, TRUE, &window);
}

// The PC's cursor: two scan lines of sixteen, on the top left cell.
void ShowCursor(bool visible) {
    CONSOLE_CURSOR_INFO cursor{13, visible ? TRUE : FALSE};
    SetConsoleCursorInfo(C.Screen, &cursor);
    SetConsoleCursorPosition(C.Screen, {0, 0});
}

CHAR_INFO CharOf(Cell cell, bool blinkOn) {
    unsigned attr = CellAttr(cell);
    const bool hidden = (attr & 0x80) != 0 && !blinkOn;
    attr &= 0x7F; // the console's bit 7 is a bright background, not blink
    if (hidden) attr = (attr & 0x70) | (attr >> 4);
    CHAR_INFO out{};
    out.Char.UnicodeChar = static_cast<WCHAR>(cp437::Glyphs[CellChar(cell)].Unicode);
    out.Attributes = static_cast<WORD>(attr);
    return out;
}

bool Same(const CHAR_INFO &a, const CHAR_INFO &b) {
    return a.Char.UnicodeChar == b.Char.UnicodeChar && a.Attributes == b.Attributes;
}

// Writes the rows that changed, as one rectangle.
void Paint(const std::array<CHAR_INFO, ScreenCells> &cells) {
    int first = 0, last = MaxScreenRows - 1;
    if (C.ShownValid) {
        auto rowSame = [&](int row) {
            return std::equal(cells.begin() + row * MaxScreenCols, cells.begin() + (row + 1) * MaxScreenCols,
                              C.Shown.begin() + row * MaxScreenCols, Same);
        };
        while (first <= last && rowSame(first)) ++first;
        while (last >= first && rowSame(last)) --last;
        if (first > last) return;
    }
    SMALL_RECT region{0, static_cast<SHORT>(first), MaxScreenCols - 1, static_cast<SHORT>(last)};
    WriteConsoleOutputW(C.Screen, cells.data(), {MaxScreenCols, MaxScreenRows},
                        {0, static_cast<SHORT>(first)}, &region);
    C.Shown = cells;
    C.ShownValid = true;
}

void PaintGame() {
    std::array<CHAR_INFO, ScreenCells> cells{};
    C.Blinking = false;
    for (std::size_t i = 0; i < ScreenCells; ++i) {
        cells[i] = CharOf(C.Given[i], C.Phases.BlinkOn);
        C.Blinking = C.Blinking || (CellAttr(C.Given[i]) & 0x80) != 0;
    }
    Paint(cells);
}

// The notice in the window there is, light grey on black, the cursor hidden.
void PaintNotice() {
    std::array<CHAR_INFO, ScreenCells> cells{};
    for (CHAR_INFO &c : cells) c = {{L' '}, 0x07};
    const int cols = std::min(C.Cols, MaxScreenCols), rows = std::min(C.Rows, MaxScreenRows);
    const auto lines = frontend::SmallScreenNotice(frontend::SmallScreen::ConsoleWindow, frontend::Language(),
                                                   C.Cols, C.Rows, cols);
    frontend::PlaceNotice(lines, cols, rows, [&](int row, int col, unsigned char byte) {
        cells[static_cast<std::size_t>(row * MaxScreenCols + col)].Char.UnicodeChar =
            static_cast<WCHAR>(cp437::Glyphs[byte].Unicode);
    });
    Paint(cells);
    C.Blinking = false;
}

void Repaint() {
    if (C.Paused)
        PaintNotice();
    else
        PaintGame();
}

// Pauses the game while the window is too small; the way back forgets the keys typed meanwhile.
void UpdatePause() {
    ReadWindow();
    const bool fits = Fits();
    if (!fits && !C.Paused) {
        C.Paused = true;
        frontend::GameClock().Pause(frontend::NowNs());
        ShowCursor(false);
    } else if (fits && C.Paused) {
        C.Paused = false;
        frontend::GameClock().Resume(frontend::NowNs());
        FlushConsoleInputBuffer(C.In);
        frontend::DropKeys();
        ShowCursor(true);
    }
    Repaint();
}

// Gives the shell its buffer, colours and modes back; once, from whichever way out comes first.
void Restore() {
    if (!C.Taken.exchange(false)) return;
    SetConsoleMode(C.In, C.Before.InputMode);
    SetConsoleActiveScreenBuffer(C.Shell);
    if (C.Before.HaveInfo) {
        // The colour table may be the console's rather than the buffer's: the shell's, as it was.
        CONSOLE_SCREEN_BUFFER_INFOEX info = C.Before.Info;
        SetConsoleScreenBufferInfoEx(C.Shell, &info);
        SetConsoleWindowInfo(C.Shell, TRUE, &C.Before.Info.srWindow);
    }
}

BOOL WINAPI OnControl(DWORD event) {
    UINT status = 0;
    switch (event) {
    case CTRL_C_EVENT:
        status = 128 + 2;
        break; // as SIGINT would
    case CTRL_BREAK_EVENT:
        status = 128 + 21;
        break; // SIGBREAK
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        status = 128 + 1;
        break; // as a hang-up
    default:
        return FALSE;
    }
    Restore();
    RestoreCodePages();
    ExitProcess(status);
}

// The rows of the final screen in the shell's buffer, in their colours, as text that scrolls
// with the rest, `above` in the shell's own colours on the line before them.
void WriteFinalRows(int rows, std::string_view above) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(C.Shell, &info)) return;
    if (!above.empty()) {
        std::wstring line;
        for (char c : above)
            line += static_cast<wchar_t>(cp437::Glyphs[static_cast<unsigned char>(c)].Unicode);
        line += L'\n';
        DWORD written = 0;
        WriteConsoleW(C.Shell, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    }
    if (rows <= 0) return;
    const int width = info.dwSize.X;
    for (int row = 0; row < std::min(rows, MaxScreenRows); ++row) {
        const Cell *cells = C.Given.data() + row * MaxScreenCols;
        int length = MaxScreenCols; // trailing black blanks are the shell's own background
        while (length > 0 && (CellChar(cells[length - 1]) == ' ' || CellChar(cells[length - 1]) == 0) &&
               (CellAttr(cells[length - 1]) & 0x70) == 0)
            --length;
        for (int col = 0; col < length;) {
            const WORD attr = static_cast<WORD>(CellAttr(cells[col]) & 0x7F);
            std::wstring run;
            for (; col < length && (CellAttr(cells[col]) & 0x7F) == attr; ++col)
                run += static_cast<wchar_t>(cp437::Glyphs[CellChar(cells[col])].Unicode);
            SetConsoleTextAttribute(C.Shell, attr);
            DWORD written = 0;
            WriteConsoleW(C.Shell, run.data(), static_cast<DWORD>(run.size()), &written, nullptr);
        }
        SetConsoleTextAttribute(C.Shell, info.wAttributes);
        DWORD written = 0;
        if (length < width) WriteConsoleW(C.Shell, L"\n", 1, &written, nullptr);
    }
}

} // namespace

std::string CheckConsole() {
    DWORD mode = 0;
    if (!GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode)) return "standard input is not a console";
    if (!GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode)) return "standard output is not a console";
    return {};
}

void UseUtf8() {
    if (CodePagesSet.exchange(true)) return;
    C.Before.InputCp = GetConsoleCP();
    C.Before.OutputCp = GetConsoleOutputCP();
    SetConsoleOutputCP(CP_UTF8); // the lines written are UTF-8
    std::atexit(RestoreCodePages);
}

void RestoreCodePages() {
    if (!CodePagesSet.exchange(false)) return;
    if (C.Before.OutputCp != 0) SetConsoleOutputCP(C.Before.OutputCp);
    if (C.Before.InputCp != 0) SetConsoleCP(C.Before.InputCp);
}

} // namespace wincon

namespace device {

using namespace wincon;

void TakeScreen() {
    if (std::string problem = CheckConsole(); !problem.empty()) {
        std::fprintf(stderr, "zoltari: %s\n", problem.c_str());
        std::exit(2);
    }
    std::fflush(stdout);
    C.In = GetStdHandle(STD_INPUT_HANDLE);
    C.Shell = GetStdHandle(STD_OUTPUT_HANDLE);
    GetConsoleMode(C.In, &C.Before.InputMode);
    C.Before.Info.cbSize = sizeof C.Before.Info;
    C.Before.HaveInfo = GetConsoleScreenBufferInfoEx(C.Shell, &C.Before.Info) != 0;
    C.Screen = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                         nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (C.Screen == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "zoltari: cannot make a console screen buffer (error %lu)\n", GetLastError());
        std::exit(2);
    }
    SetConsoleCtrlHandler(OnControl, TRUE);
    C.Taken = true;
    // Its colours and size before it is shown, and the size again once shown: a console may
    // size only the buffer it shows.
    SetPalette(C.Screen);
    SizeScreen();
    SetConsoleActiveScreenBuffer(C.Screen);
    SizeScreen();
    // Keys one by one as records; Ctrl-C and Ctrl-Break stay the console's signals; resizes come
    // as records; no quick edit, whose selection would freeze the game.
    SetConsoleMode(C.In, ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS);
    // Wine's terminal stops echoing once the input is first waited for: now, not after the title.
    WaitForSingleObject(C.In, 0);
    C.EpochNs = frontend::NowNs();
    C.Phases = vga::PhasesAt(0);
    ShowCursor(true);
    UpdatePause();
}

void Show(const Cell *cells) {
    std::copy(cells, cells + ScreenCells, C.Given.begin());
    if (C.Taken && !C.Paused) PaintGame();
}

void GiveScreenBack(int row, std::string_view above) {
    if (!C.Taken) return;
    Restore();
    SetConsoleCtrlHandler(OnControl, FALSE);
    WriteFinalRows(row, above);
    CloseHandle(C.Screen);
    C.Screen = INVALID_HANDLE_VALUE;
}

// The console window's title says that a replay plays; "" puts the title it had back.
void Caption(std::string_view line) {
    static std::wstring before;
    static bool saved = false;
    if (!saved) {
        wchar_t title[1024] = L"";
        GetConsoleTitleW(title, 1024);
        before = title;
        saved = true;
    }
    if (line.empty()) {
        SetConsoleTitleW(before.c_str());
        return;
    }
    std::wstring text = L"zoltari: ";
    for (char c : line) text += static_cast<wchar_t>(cp437::Glyphs[static_cast<unsigned char>(c)].Unicode);
    SetConsoleTitleW(text.c_str());
}

// In the console as UTF-16, whatever its code page; elsewhere (a file, a pipe) as UTF-8.
void WriteLine(std::string_view line) {
    std::fflush(stdout);
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (GetConsoleMode(out, &mode)) {
        std::wstring text;
        for (char c : line)
            text += static_cast<wchar_t>(cp437::Glyphs[static_cast<unsigned char>(c)].Unicode);
        text += L'\n';
        DWORD written = 0;
        WriteConsoleW(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        return;
    }
    const std::string text = cp437::Utf8Of(line) + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

// The records that have come: keys into the shell's queue while it has room, resizes into the
// pause; a blink phase that has turned meanwhile is drawn.
void ReadInput() {
    if (!C.Taken) return;
    for (;;) {
        // The handle is signalled while records wait: a wait of no time asks the system, where
        // counting them asks the console (a round trip to conhost).
        if (WaitForSingleObject(C.In, 0) != WAIT_OBJECT_0) break;
        DWORD count = 0;
        if (!GetNumberOfConsoleInputEvents(C.In, &count) || count == 0) break;
        if (!C.Paused && !frontend::KeyRoom()) break;
        INPUT_RECORD record{};
        DWORD read = 0;
        if (!ReadConsoleInputW(C.In, &record, 1, &read) || read == 0) break;
        if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
            UpdatePause();
        } else if (record.EventType == KEY_EVENT && !C.Paused) {
            const KEY_EVENT_RECORD &k = record.Event.KeyEvent;
            const KeyCode key = KeyOfRecord({.Down = k.bKeyDown != 0,
                                             .Scan = k.wVirtualScanCode,
                                             .Char = static_cast<char16_t>(k.uChar.UnicodeChar),
                                             .State = k.dwControlKeyState,
                                             .VirtualKey = k.wVirtualKeyCode});
            // A held key's repeats may come as one record; those beyond the room are dropped.
            for (WORD i = 0; key != 0 && i < std::max<WORD>(k.wRepeatCount, 1); ++i) frontend::PostKey(key);
        }
    }
    if (!C.Paused && C.Blinking) {
        const vga::Phases now = vga::PhasesAt(frontend::NowNs() - C.EpochNs);
        if (now.BlinkOn != C.Phases.BlinkOn) {
            C.Phases = now;
            PaintGame();
        }
    }
}

// Waits on the input handle, which is signalled while records wait, for at most the time to the
// deadline or to the next blink phase.
void Block(std::int64_t untilNs, bool watchKeys) {
    const std::int64_t now = frontend::NowNs();
    if (C.Taken && !C.Paused && C.Blinking) {
        // The blink's own phase only: the console blinks its cursor itself.
        const std::int64_t frame = vga::FrameAt(now - C.EpochNs);
        const std::int64_t toggle =
            C.EpochNs + vga::FrameStart((frame / vga::BlinkFrames + 1) * vga::BlinkFrames);
        untilNs = untilNs < 0 ? toggle : std::min(untilNs, toggle);
    }
    DWORD ms = INFINITE;
    if (untilNs >= 0) // rounded up, so that the wait does not end just before its deadline
        ms = static_cast<DWORD>(std::min<std::int64_t>(
            (std::max<std::int64_t>(untilNs - now, 0) + 999'999) / 1'000'000, INFINITE - 1));
    if (watchKeys || C.Paused)
        WaitForSingleObject(C.In, ms);
    else
        Sleep(ms);
}

} // namespace device
