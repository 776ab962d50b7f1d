// A replay played on the scripted clock, for the tests that hold a front end's replays to it:
//
//   zoltari_replay_scripted FILE
//
// Prints the result ("money ..., lamer", or "cut off") and then the last screen shown, a row a
// line in UTF-8 with its trailing blanks cut.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "game/lifecycle.h"
#include "platform/common/replay.h"
#include "platform/cp437.h"
#include "platform/scripted/scripted_platform.h"

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fputs("usage: zoltari_replay_scripted FILE\n", stderr);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const replay::Parsed parsed = replay::Parse(text);
    if (!parsed.Game) {
        std::fprintf(stderr, "%s: %s\n", argv[1], parsed.Error.c_str());
        return 2;
    }
    scripted::Reset(parsed.Game->Seed);
    for (const replay::Key &key : parsed.Game->Keys) scripted::PressKeyAt(key.Code, key.Tick);
    std::string result = "cut off";
    try {
        result = replay::ResultText(RunGameAfresh());
    } catch (const scripted::ScriptEnded &) {
    }
    std::printf("%s\n", result.c_str());
    const Cell *cells = scripted::ShownCells();
    for (int row = 0; row < MaxScreenRows; ++row) {
        std::string line;
        for (int col = 0; col < MaxScreenCols; ++col)
            line += static_cast<char>(cells[row * MaxScreenCols + col] & 0xFF);
        std::string utf8 = cp437::Utf8Of(line);
        while (!utf8.empty() && utf8.back() == ' ') utf8.pop_back();
        std::printf("%s\n", utf8.c_str());
    }
    return 0;
}
