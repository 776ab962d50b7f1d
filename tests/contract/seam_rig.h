// What the seam's contract tests need of a platform beyond the seam itself: a way to make keys
// arrive, and how exact its clock is. One rig per implementation.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/pc_types.h"

namespace rig {

// The keys the tests type, as the terminal sends them and as the game must get them.
struct TestKey {
    char Byte;
    KeyCode Key;
};
inline constexpr TestKey TestKeys[] = {
    {'a', 0x611E}, {'b', 0x6230}, {'c', 0x632E}, {'1', 0x3102}, {'5', 0x3506}};

constexpr KeyCode KeyOf(char c) {
    for (TestKey k : TestKeys)
        if (k.Byte == c) return k.Key;
    return 0;
}

// Once, before the tests: the platform ready, its screen taken.
void Start();

// Makes these keys (of TestKeys) arrive as a player would type them, `afterMs` from now.
void Type(std::string_view keys, int afterMs = 0);

// Lets `ms` of the platform's own time go by outside the game's waits, the platform free to take
// in what comes meanwhile (a page's events); nothing on a virtual clock.
void LetTimePass(int ms);

// How many ticks late a wait may end: 0 on a virtual clock.
std::uint64_t Slack();

// Pauses the game's clock as the platform does (terminal: a screen too small); false when the
// platform has no pause.
bool Pause(bool on);

} // namespace rig
