// The window's rig, under SDL's offscreen driver: keys come as the SDL events a keyboard gives
// (a key's press and its text), the pause is the window minimized.
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/common/frontend.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_window.h"
#include "tests/contract/seam_rig.h"

namespace rig {
namespace {

// Where the US layout has the test keys: the letters and the digits 1 to 9.
SDL_Scancode ScancodeOf(char c) {
    if (c >= 'a' && c <= 'z') return static_cast<SDL_Scancode>(SDL_SCANCODE_A + (c - 'a'));
    return static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (c - '1'));
}

// Each key's press and its text at once, so that the window never reads a press without its text
// (which would be a key that typed nothing).
void PushKeys(const std::string &keys) {
    std::vector<SDL_Event> events;
    for (char c : keys) {
        SDL_Event down{};
        down.type = SDL_KEYDOWN;
        down.key.keysym.scancode = ScancodeOf(c);
        down.key.keysym.sym = c;
        events.push_back(down);
        SDL_Event text{};
        text.type = SDL_TEXTINPUT;
        text.text.text[0] = c;
        events.push_back(text);
    }
    if (SDL_PeepEvents(events.data(), static_cast<int>(events.size()), SDL_ADDEVENT, 0, 0) !=
        static_cast<int>(events.size()))
        std::abort();
}

void PushWindowEvent(SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = static_cast<Uint8>(id);
    e.window.windowID = SDL_GetWindowID(sdlwin::Window());
    if (SDL_PushEvent(&e) != 1) std::abort();
}

} // namespace

void Start() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (!sdlwin::Open(sdlwin::WindowOptions{}).empty()) std::abort();
    frontend::SetSeed(42);
    platform::SetTextMode();
}

void Type(std::string_view keys, int afterMs) {
    std::string typed(keys);
    if (afterMs == 0) {
        PushKeys(typed);
        return;
    }
    std::thread([typed, afterMs] {
        std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
        PushKeys(typed);
    }).detach();
}

void LetTimePass(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// A real clock: a loaded machine may wake a wait a tick late.
std::uint64_t Slack() { return 1; }

bool Pause(bool on) {
    PushWindowEvent(on ? SDL_WINDOWEVENT_MINIMIZED : SDL_WINDOWEVENT_RESTORED);
    return true;
}

} // namespace rig
