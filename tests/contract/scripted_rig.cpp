// The scripted platform's rig: keys at the virtual clock's ticks (a millisecond is rounded up
// to a tick).
#include "platform/scripted/scripted_platform.h"
#include "tests/contract/seam_rig.h"

namespace rig {

void Start() { scripted::Reset(42); }

void Type(std::string_view keys, int afterMs) {
    std::uint64_t at = scripted::Now() + static_cast<std::uint64_t>((afterMs + 54) / 55);
    for (char c : keys) scripted::PressKeyAt(KeyOf(c), at);
}

void LetTimePass(int) {}

std::uint64_t Slack() { return 0; }

bool Pause(bool) { return false; }

} // namespace rig
