// SDL's key events as BIOS words: a key's KEYDOWN and its TEXTINPUT make one key, keys with
// Ctrl or Alt and keys that type nothing go at once, the keypad is always its own key; and the
// screen's place in the window.
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/sdl_window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {

SDL_Event Down(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return e;
}

SDL_Event Text(const char *utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    return e;
}

SDL_Event Other() {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    return e;
}

struct Case {
    const char *name;
    std::vector<SDL_Event> events; // one batch
    std::vector<KeyCode> keys;
};

TEST(SdlKeys, EventsGiveTheBiosWords) {
    const std::vector<Case> cases = {
        {"letter", {Down(SDL_SCANCODE_A, 'a'), Text("a")}, {0x611E}},
        {"shifted letter", {Down(SDL_SCANCODE_A, 'a', KMOD_LSHIFT), Text("A")}, {0x411E}},
        {"caps lock letter", {Down(SDL_SCANCODE_A, 'a', KMOD_CAPS), Text("A")}, {0x411E}},
        {"digit", {Down(SDL_SCANCODE_1, '1'), Text("1")}, {0x3102}},
        {"space", {Down(SDL_SCANCODE_SPACE, ' '), Text(" ")}, {0x2039}},
        // A Finnish layout: the key right of L types ö, the next one ä, the one right of P å.
        {"o umlaut", {Down(SDL_SCANCODE_SEMICOLON, 0xF6), Text("ö")}, {0x9427}},
        {"a umlaut", {Down(SDL_SCANCODE_APOSTROPHE, 0xE4), Text("ä")}, {0x8428}},
        {"capital a ring", {Down(SDL_SCANCODE_LEFTBRACKET, 0xE5, KMOD_LSHIFT), Text("Å")}, {0x8F1A}},
        {"section sign", {Down(SDL_SCANCODE_GRAVE, 0xA7), Text("§")}, {0x1529}},
        {"one half", {Down(SDL_SCANCODE_GRAVE, 0xA7, KMOD_LSHIFT), Text("½")}, {0xAB29}},
        // The layout's character at the key's position: Finnish Shift-7 is '/'.
        {"layout character", {Down(SDL_SCANCODE_7, '7', KMOD_LSHIFT), Text("/")}, {0x2F08}},
        {"escape at once", {Down(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE)}, {0x1B01}},
        {"enter", {Down(SDL_SCANCODE_RETURN, SDLK_RETURN)}, {0x0D1C}},
        {"backspace", {Down(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE)}, {0x080E}},
        {"tab", {Down(SDL_SCANCODE_TAB, SDLK_TAB), Text("\t")}, {0x090F}},
        {"f1", {Down(SDL_SCANCODE_F1, SDLK_F1)}, {0x003B}},
        {"f10", {Down(SDL_SCANCODE_F10, SDLK_F10)}, {0x0044}},
        {"grey left", {Down(SDL_SCANCODE_LEFT, SDLK_LEFT)}, {0x004B}},
        {"grey home", {Down(SDL_SCANCODE_HOME, SDLK_HOME)}, {0x0047}},
        // Num Lock turns the keypad's keys into digits, never the grey keys beside them.
        {"grey insert, num lock on", {Down(SDL_SCANCODE_INSERT, SDLK_INSERT, KMOD_NUM)}, {0x0052}},
        {"grey delete, num lock on", {Down(SDL_SCANCODE_DELETE, SDLK_DELETE, KMOD_NUM)}, {0x0053}},
        {"grey home, num lock on", {Down(SDL_SCANCODE_HOME, SDLK_HOME, KMOD_NUM)}, {0x0047}},
        {"grey end, num lock on", {Down(SDL_SCANCODE_END, SDLK_END, KMOD_NUM)}, {0x004F}},
        {"grey page up, num lock on", {Down(SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, KMOD_NUM)}, {0x0049}},
        {"grey page down, num lock on", {Down(SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, KMOD_NUM)}, {0x0051}},
        {"grey up, num lock on", {Down(SDL_SCANCODE_UP, SDLK_UP, KMOD_NUM)}, {0x0048}},
        {"grey down, num lock on", {Down(SDL_SCANCODE_DOWN, SDLK_DOWN, KMOD_NUM)}, {0x0050}},
        {"grey left, num lock on", {Down(SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NUM)}, {0x004B}},
        {"grey right, num lock on", {Down(SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_NUM)}, {0x004D}},
        // AltGr is a character of the layout (Finnish AltGr-2 is @), not Alt with the key.
        {"altgr-2", {Down(SDL_SCANCODE_2, '2', KMOD_RALT), Text("@")}, {0x4003}},
        {"ctrl-a, its text not a second key", {Down(SDL_SCANCODE_A, 'a', KMOD_LCTRL), Text("a")}, {0x011E}},
        {"alt-x", {Down(SDL_SCANCODE_X, 'x', KMOD_LALT), Text("x")}, {0x002D}},
        {"keypad 7, num lock on", {Down(SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_NUM), Text("7")}, {0x3747}},
        {"keypad 7, num lock off", {Down(SDL_SCANCODE_KP_7, SDLK_KP_7)}, {0x0047}},
        {"alt-enter is the window's", {Down(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT)}, {}},
        {"dead key: no text, no key", {Down(SDL_SCANCODE_EQUALS, 0xB4)}, {}},
        {"composed letter takes the US key", {Text("a")}, {0x611E}},
        {"text the game cannot take", {Down(SDL_SCANCODE_E, 'e'), Text("é")}, {}},
        {"two keys in one batch",
         {Down(SDL_SCANCODE_A, 'a'), Text("a"), Down(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE)},
         {0x611E, 0x1B01}},
        // An event between a key and text that came later: the text is no longer the key's.
        {"text after another event", {Down(SDL_SCANCODE_A, 'a'), Other(), Text("b")}, {0x6230}},
        {"key repeat",
         {Down(SDL_SCANCODE_A, 'a'), Text("a"), Down(SDL_SCANCODE_A, 'a'), Text("a")},
         {0x611E, 0x611E}},
    };
    for (const Case &c : cases) {
        sdlwin::KeyPairer pairer;
        std::deque<KeyCode> out;
        for (const SDL_Event &e : c.events) sdlwin::FeedKeyEvent(pairer, e, out);
        sdlwin::EndKeyBatch(pairer);
        EXPECT_EQ(std::vector<KeyCode>(out.begin(), out.end()), c.keys) << c.name;
    }
}

TEST(SdlKeys, AKeyWithoutItsTextInTheBatchTypedNothing) {
    sdlwin::KeyPairer pairer;
    std::deque<KeyCode> out;
    sdlwin::FeedKeyEvent(pairer, Down(SDL_SCANCODE_A, 'a'), out);
    sdlwin::EndKeyBatch(pairer);
    sdlwin::FeedKeyEvent(pairer, Text("q"), out); // a later batch's text is its own
    EXPECT_EQ(std::vector<KeyCode>(out.begin(), out.end()), std::vector<KeyCode>{0x7110});
}

TEST(SdlWindow, ScreenRectIsTheLargestFourToThreeCentred) {
    struct Size {
        int w, h;
        SDL_Rect want;
    };
    // Full HD at full screen takes the whole height; 800 x 600 is filled, no longer 533 x 400; a
    // window too narrow for its height is letterboxed.
    const Size sizes[] = {
        {1067, 800, {0, 0, 1067, 800}},    {1920, 1080, {240, 0, 1440, 1080}}, {800, 600, {0, 0, 800, 600}},
        {1067, 1000, {0, 100, 1067, 800}}, {640, 400, {53, 0, 533, 400}},      {640, 300, {120, 0, 400, 300}},
        {300, 600, {0, 187, 300, 225}},
    };
    for (const Size &s : sizes) {
        SDL_Rect r = sdlwin::ScreenRect(s.w, s.h, 720, 400);
        EXPECT_TRUE(r.x == s.want.x && r.y == s.want.y && r.w == s.want.w && r.h == s.want.h)
            << s.w << "x" << s.h << ": " << r.x << "," << r.y << " " << r.w << "x" << r.h;
    }
}

// The usable area is what the display leaves once panels and the window's own frame are taken off.
TEST(SdlWindow, FirstSizeIsTheLargestFourToThreePreferringWholeRowMultiples) {
    struct Size {
        int w, h, wantW, wantH;
    };
    const Size sizes[] = {
        {1366, 745, 993, 745},   // a 1366 x 768 laptop less a frame's title: every row shows
        {1024, 745, 993, 745},   // 1024 x 768, the same
        {1024, 768, 1024, 768},  // no window manager: the whole screen
        {1920, 1053, 1067, 800}, // full HD: twice the rows
        {3840, 2133, 2667, 2000}, {2560, 1413, 1600, 1200},
        {800, 600, 800, 600}, // under twice the rows: the largest that fits
        {200, 100, 320, 240}, // the window's smallest
    };
    for (const Size &s : sizes) {
        SDL_Point p = sdlwin::FirstSize(s.w, s.h);
        EXPECT_TRUE(p.x == s.wantW && p.y == s.wantH) << s.w << "x" << s.h << ": " << p.x << "x" << p.y;
        if (s.w >= 320) {
            EXPECT_LE(p.x, s.w);
        }
        if (s.h >= 240) {
            EXPECT_LE(p.y, s.h);
        }
    }
}

} // namespace
