// The choice between the character and the key's place that the web page makes for each key
// event; the words are the BIOS's (character high, scan code low).
#include <gtest/gtest.h>

#include <string_view>

#include "platform/web/web_keys.h"

namespace {

using namespace web;

struct Case {
    std::string_view code;
    char32_t key; // KeyboardEvent.key's one character, 0 for a named key
    int modifiers;
    KeyCode expected;
};

constexpr int AltGr = AltGraph | Ctrl | Alt; // as some systems report it

TEST(WebKeys, EventsGiveTheBiosWords) {
    const Case cases[] = {
        {"KeyA", U'a', 0, 0x611E},
        {"KeyA", U'A', Shift, 0x411E},
        {"Quote", U'ä', 0, 0x8428}, // the Finnish layout's letters on their own keys
        {"Semicolon", U'ö', 0, 0x9427},
        {"BracketLeft", U'å', 0, 0x861A},
        {"Quote", U'Ä', Shift, 0x8E28},
        {"Backquote", U'§', 0, 0x1529}, // the key left of 1
        {"Backquote", U'½', Shift, 0xAB29},
        {"Numpad1", U'1', NumLock, 0x314F}, // the keypad by its place: Num Lock decides
        {"Numpad1", 0, 0, 0x004F},          // End
        {"Numpad1", 0, NumLock | Shift, 0x004F},
        // Num Lock turns the keypad's keys into digits, never the grey keys beside them.
        {"Insert", 0, NumLock, 0x0052},
        {"Delete", 0, NumLock, 0x0053},
        {"Home", 0, NumLock, 0x0047},
        {"End", 0, NumLock, 0x004F},
        {"PageUp", 0, NumLock, 0x0049},
        {"PageDown", 0, NumLock, 0x0051},
        {"ArrowUp", 0, NumLock, 0x0048},
        {"ArrowDown", 0, NumLock, 0x0050},
        {"ArrowLeft", 0, NumLock, 0x004B},
        {"ArrowRight", 0, NumLock, 0x004D},
        // The keypad's decimal key is the PC's '.' whatever the layout's decimal sign.
        {"NumpadDecimal", U',', NumLock, 0x2E53},
        {"NumpadDecimal", U'.', NumLock, 0x2E53},
        {"Escape", 0, 0, 0x1B01},
        {"Enter", 0, 0, 0x0D1C},
        {"Tab", 0, Shift, 0x000F},
        {"F1", 0, 0, 0x003B},
        {"F11", 0, 0, 0},             // service 00h never reports it: the browser keeps it
        {"ShiftLeft", 0, Shift, 0},   // a shift key alone is no key
        {"KeyC", U'c', Ctrl, 0x032E}, // Ctrl goes by the key, not the character
        {"Digit2", U'@', AltGr, 0x4003},
        {"KeyE", U'€', AltGr, 0}, // a character the game cannot take is not the E under it
        {"", U'x', 0, 0x782D},    // a virtual keyboard's character without a place
        {"", 0, 0, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(KeyOfEvent(c.code, c.key, c.modifiers), c.expected)
            << "code " << c.code << " key U+" << std::hex << static_cast<unsigned>(c.key) << " modifiers "
            << c.modifiers;
    }
}

} // namespace
