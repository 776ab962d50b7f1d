// zoltari_wine_floor.exe: the least a console program under Wine costs idle, for the Windows
// figures (bench/windows_bench.cpp): it says READY and waits on its input handle, reading what
// comes, until Ctrl-C.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

int main() {
    const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    SetConsoleMode(in, ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS);
    DWORD written = 0;
    WriteConsoleW(GetStdHandle(STD_OUTPUT_HANDLE), L"READY\n", 6, &written, nullptr);
    for (;;) {
        WaitForSingleObject(in, INFINITE);
        INPUT_RECORD record{};
        DWORD read = 0;
        ReadConsoleInputW(in, &record, 1, &read);
    }
}
