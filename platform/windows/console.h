// The Windows console: the check before the game and the code pages around the program. The
// device calls (platform/common/device.h) are in console.cpp.
#pragma once

#include <string>

namespace wincon {

// "" when standard input and output are a console, else what is wrong.
std::string CheckConsole();

// The console's output code page UTF-8 while the program runs, for the lines it writes; the
// one before given back at exit, on Ctrl-C and on the console's close.
void UseUtf8();
void RestoreCodePages();

} // namespace wincon
