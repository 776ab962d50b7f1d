// The web page's rig for the seam's contract: the suite runs as the wasm's main inside the page,
// its own script (glue.js) around it. Keys are typed as key events on the page, which its key
// handler takes as a player's; the pause is the page hidden, as a browser tells it. The seed is
// the page's ?seed=, the test to run its ?test=; the page is told the outcome (Module.contract).
#include <emscripten.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "tests/contract/seam_rig.h"

// clang-format off
// At once when afterMs is 0: the page's handler has taken the keys when this returns.
EM_JS(void, JsType, (const char *keys, int afterMs), {
    const text = UTF8ToString(keys);
    const type = () => {
        for (const key of text) {
            const code = (key >= "0" && key <= "9" ? "Digit" : "Key") + key.toUpperCase();
            dispatchEvent(new KeyboardEvent("keydown", { code, key, bubbles: true, cancelable: true }));
        }
    };
    if (afterMs === 0) type(); else setTimeout(type, afterMs);
});
EM_JS(void, JsSetHidden, (int hidden), {
    Object.defineProperty(document, "hidden", { configurable: true, get: () => hidden !== 0 });
    Object.defineProperty(document, "visibilityState", { configurable: true, get: () => (hidden ? "hidden" : "visible") });
    document.dispatchEvent(new Event("visibilitychange"));
});
EM_JS(int, JsTestAsked, (char *out, int size), {
    const name = new URLSearchParams(location.search).get("test") || "";
    stringToUTF8(name, out, size);
    return lengthBytesUTF8(name);
});
EM_JS(void, JsDone, (int status, int ran, int failed, int skipped), {
    Module.contract = { status, ran, failed, skipped };
});
// clang-format on

namespace rig {

void Start() { platform::SetTextMode(); }

void Type(std::string_view keys, int afterMs) { JsType(std::string(keys).c_str(), afterMs); }

// Back to the browser meanwhile, so that its events come as they would while the game waits.
void LetTimePass(int ms) { emscripten_sleep(static_cast<unsigned>(ms)); }

// A real clock, and timers that may fire a little late on a loaded machine.
std::uint64_t Slack() { return 1; }

bool Pause(bool on) {
    JsSetHidden(on ? 1 : 0);
    return true;
}

} // namespace rig

int main(int argc, char **argv) {
    testing::InitGoogleTest(&argc, argv);
    char asked[256];
    if (JsTestAsked(asked, sizeof asked) >= static_cast<int>(sizeof asked)) return 2;
    if (asked[0] != '\0') GTEST_FLAG_SET(filter, asked);
    const int status = RUN_ALL_TESTS();
    const testing::UnitTest &unit = *testing::UnitTest::GetInstance();
    JsDone(status, unit.test_to_run_count(), unit.failed_test_count(), unit.skipped_test_count());
    return status;
}
