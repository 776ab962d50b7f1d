// zoltari_lock_holder.exe: another program holding the hall of fame's lock, for the tests under
// Wine: it locks %LOCALAPPDATA%\zoltari\scores whole, says LOCKED and keeps the lock until a
// key comes or it is ended.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <string>

int main() {
    wchar_t *folder = nullptr;
    if (SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &folder) != S_OK) return 1;
    const std::wstring dir = std::wstring(folder) + L"\\zoltari";
    CoTaskMemFree(folder);
    CreateDirectoryW(dir.c_str(), nullptr);
    const HANDLE file =
        CreateFileW((dir + L"\\scores").c_str(), GENERIC_READ | GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    OVERLAPPED whole{};
    if (file == INVALID_HANDLE_VALUE ||
        !LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole))
        return 1;
    DWORD written = 0;
    WriteConsoleW(GetStdHandle(STD_OUTPUT_HANDLE), L"LOCKED\n", 7, &written, nullptr);
    WaitForSingleObject(GetStdHandle(STD_INPUT_HANDLE), INFINITE);
    return 0;
}
