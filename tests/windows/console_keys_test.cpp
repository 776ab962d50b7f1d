// The console's key records as the BIOS's words: every row of the BIOS's key table as a US
// layout's console reports the key (scan code, character, the shift keys' state), and the records
// a Finnish layout, AltGr, dead keys and Alt with the keypad make.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/windows/console_keys.h"

namespace {

using namespace wincon;

struct Case {
    std::string Name;
    std::uint16_t Scan;
    char16_t Char;
    unsigned State;
    KeyCode Word;
};

constexpr unsigned None = 0, Ctrl = LeftCtrl, Alt = LeftAlt, AltGr = RightAlt | LeftCtrl, Grey = Enhanced;

KeyCode Key(const Case &c, bool down = true) {
    return KeyOfRecord({.Down = down, .Scan = c.Scan, .Char = c.Char, .State = c.State, .VirtualKey = 0});
}

// The keys that type characters, each plain, with Shift, with Ctrl and with Alt: the console
// gives the character the layout types (the control character with Ctrl, the plain one with Alt).
std::vector<Case> TypingKeys() {
    struct Row {
        std::uint16_t Scan;
        char Plain, Shifted;
        KeyCode CtrlWord, AltWord;
    };
    // clang-format off
    const Row rows[] = {
        {0x02, '1', '!', 0, 0x0078}, {0x03, '2', '@', 0x0003, 0x0079}, {0x04, '3', '#', 0, 0x007A},
        {0x05, '4', '$', 0, 0x007B}, {0x06, '5', '%', 0, 0x007C}, {0x07, '6', '^', 0x1E07, 0x007D},
        {0x08, '7', '&', 0, 0x007E}, {0x09, '8', '*', 0, 0x007F}, {0x0A, '9', '(', 0, 0x0080},
        {0x0B, '0', ')', 0, 0x0081}, {0x0C, '-', '_', 0x1F0C, 0x0082}, {0x0D, '=', '+', 0, 0x0083},
        {0x1A, '[', '{', 0x1B1A, 0}, {0x1B, ']', '}', 0x1D1B, 0}, {0x27, ';', ':', 0, 0},
        {0x28, '\'', '"', 0, 0}, {0x29, '`', '~', 0, 0}, {0x2B, '\\', '|', 0x1C2B, 0},
        {0x33, ',', '<', 0, 0}, {0x34, '.', '>', 0, 0}, {0x35, '/', '?', 0, 0},
    };
    // clang-format on
    std::vector<Case> cases;
    auto word = [](char c, std::uint16_t scan) {
        return static_cast<KeyCode>(static_cast<unsigned char>(c) << 8 | scan);
    };
    for (const Row &r : rows) {
        cases.push_back(
            {std::string(1, r.Plain), r.Scan, static_cast<char16_t>(r.Plain), None, word(r.Plain, r.Scan)});
        cases.push_back({std::string(1, r.Shifted), r.Scan, static_cast<char16_t>(r.Shifted), Shift,
                         word(r.Shifted, r.Scan)});
        cases.push_back({std::string("Ctrl-") + r.Plain, r.Scan, 0, Ctrl, r.CtrlWord});
        cases.push_back(
            {std::string("Alt-") + r.Plain, r.Scan, static_cast<char16_t>(r.Plain), Alt, r.AltWord});
    }
    const std::string letters = "qwertyuiopasdfghjklzxcvbnm";
    const std::uint16_t scans[] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18,
                                   0x19, 0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25,
                                   0x26, 0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0x31, 0x32};
    for (std::size_t i = 0; i < letters.size(); ++i) {
        const char c = letters[i], upper = static_cast<char>(c - 'a' + 'A');
        const auto control = static_cast<char16_t>(c - 'a' + 1);
        cases.push_back({std::string(1, c), scans[i], static_cast<char16_t>(c), None, word(c, scans[i])});
        cases.push_back(
            {std::string(1, upper), scans[i], static_cast<char16_t>(upper), Shift, word(upper, scans[i])});
        cases.push_back({std::string(1, upper) + " (Caps Lock)", scans[i], static_cast<char16_t>(upper),
                         CapsLock, word(upper, scans[i])});
        cases.push_back({std::string("Ctrl-") + upper, scans[i], control, Ctrl,
                         word(static_cast<char>(control), scans[i])});
        cases.push_back({std::string("Alt-") + upper, scans[i], static_cast<char16_t>(c), Alt, scans[i]});
    }
    return cases;
}

// The function keys, plain, with Shift, Ctrl and Alt: F1 to F10 only, as service 00h.
std::vector<Case> FunctionKeys() {
    std::vector<Case> cases;
    for (std::uint16_t f = 0; f < 10; ++f) {
        const auto scan = static_cast<std::uint16_t>(0x3B + f);
        const std::string name = std::string("F").append(std::to_string(f + 1));
        cases.push_back({name, scan, 0, None, scan});
        cases.push_back({std::string("Shift-") + name, scan, 0, Shift, static_cast<KeyCode>(0x54 + f)});
        cases.push_back({std::string("Ctrl-") + name, scan, 0, Ctrl, static_cast<KeyCode>(0x5E + f)});
        cases.push_back({std::string("Alt-") + name, scan, 0, Alt, static_cast<KeyCode>(0x68 + f)});
    }
    cases.push_back({"F11", 0x57, 0, None, 0});
    cases.push_back({"F12", 0x58, 0, None, 0});
    return cases;
}

// clang-format off
const std::vector<Case> OtherKeys = {
    {"Esc", 0x01, 0x1B, None, 0x1B01},          {"Alt-Esc", 0x01, 0x1B, Alt, 0},
    {"Backspace", 0x0E, 0x08, None, 0x080E},    {"Ctrl-Backspace", 0x0E, 0x7F, Ctrl, 0x7F0E},
    {"Tab", 0x0F, 0x09, None, 0x090F},          {"Shift-Tab", 0x0F, 0x09, Shift, 0x000F},
    {"Enter", 0x1C, 0x0D, None, 0x0D1C},        {"Ctrl-Enter", 0x1C, 0x0A, Ctrl, 0x0A1C},
    {"Space", 0x39, 0x20, None, 0x2039},        {"Ctrl-Space", 0x39, 0x20, Ctrl, 0x2039},
    // The grey keys: Num Lock changes nothing.
    {"grey Home", 0x47, 0, Grey | NumLock, 0x0047}, {"grey Up", 0x48, 0, Grey, 0x0048},
    {"grey PgUp", 0x49, 0, Grey, 0x0049},       {"grey Left", 0x4B, 0, Grey | NumLock, 0x004B},
    {"grey Right", 0x4D, 0, Grey, 0x004D},      {"grey End", 0x4F, 0, Grey, 0x004F},
    {"grey Down", 0x50, 0, Grey, 0x0050},       {"grey PgDn", 0x51, 0, Grey, 0x0051},
    {"grey Insert", 0x52, 0, Grey | NumLock, 0x0052}, {"grey Delete", 0x53, 0, Grey, 0x0053},
    {"Ctrl-grey Left", 0x4B, 0, Grey | Ctrl, 0x0073}, {"Ctrl-grey Right", 0x4D, 0, Grey | Ctrl, 0x0074},
    {"Ctrl-grey End", 0x4F, 0, Grey | Ctrl, 0x0075}, {"Ctrl-grey PgDn", 0x51, 0, Grey | Ctrl, 0x0076},
    {"Ctrl-grey Home", 0x47, 0, Grey | Ctrl, 0x0077}, {"Ctrl-grey PgUp", 0x49, 0, Grey | Ctrl, 0x0084},
    {"Ctrl-grey Up", 0x48, 0, Grey | Ctrl, 0},  {"Alt-grey Up", 0x48, 0, Grey | Alt, 0},
    {"keypad Enter", 0x1C, 0x0D, Grey, 0x0D1C}, {"keypad /", 0x35, '/', Grey, 0x2F35},
    // The keypad with Num Lock off: no character, the navigation words.
    {"keypad Home", 0x47, 0, None, 0x0047},     {"keypad Up", 0x48, 0, None, 0x0048},
    {"keypad PgUp", 0x49, 0, None, 0x0049},     {"keypad Left", 0x4B, 0, None, 0x004B},
    {"keypad 5, Num Lock off", 0x4C, 0, None, 0}, {"keypad Right", 0x4D, 0, None, 0x004D},
    {"keypad End", 0x4F, 0, None, 0x004F},      {"keypad Down", 0x50, 0, None, 0x0050},
    {"keypad PgDn", 0x51, 0, None, 0x0051},     {"keypad Ins", 0x52, 0, None, 0x0052},
    {"keypad Del", 0x53, 0, None, 0x0053},
    {"Ctrl-keypad Home", 0x47, 0, Ctrl, 0x0077}, {"Ctrl-keypad Left", 0x4B, 0, Ctrl | NumLock, 0x0073},
    // With Num Lock on: the digits; Shift held, Windows gives no digit and the key is its arrow.
    {"keypad 7", 0x47, '7', NumLock, 0x3747},   {"keypad 8", 0x48, '8', NumLock, 0x3848},
    {"keypad 9", 0x49, '9', NumLock, 0x3949},   {"keypad 4", 0x4B, '4', NumLock, 0x344B},
    {"keypad 5", 0x4C, '5', NumLock, 0x354C},   {"keypad 6", 0x4D, '6', NumLock, 0x364D},
    {"keypad 1", 0x4F, '1', NumLock, 0x314F},   {"keypad 2", 0x50, '2', NumLock, 0x3250},
    {"keypad 3", 0x51, '3', NumLock, 0x3351},   {"keypad 0", 0x52, '0', NumLock, 0x3052},
    {"keypad .", 0x53, '.', NumLock, 0x2E53},   {"keypad , (a decimal comma)", 0x53, ',', NumLock, 0x2E53},
    {"Shift-keypad 8", 0x48, 0, NumLock | Shift, 0x0048},
    {"keypad -", 0x4A, '-', None, 0x2D4A},      {"keypad +", 0x4E, '+', NumLock, 0x2B4E},
    {"keypad *", 0x37, '*', None, 0x2A37},
    // The Finnish layout: its letters by their characters, on the keys where they lie.
    {"ä", 0x28, u'ä', None, 0x8428},            {"Ä", 0x28, u'Ä', Shift, 0x8E28},
    {"ö", 0x27, u'ö', None, 0x9427},            {"Ö", 0x27, u'Ö', Shift, 0x9927},
    {"å", 0x1A, u'å', None, 0x861A},            {"Å", 0x1A, u'Å', Shift, 0x8F1A},
    {"§", 0x29, u'§', None, 0x1529},            {"½", 0x29, u'½', Shift, 0xAB29},
    {"ä as text with no key", 0, u'ä', None, 0x8428}, {"x as text with no key", 0, 'x', None, 0x782D},
    {"a control character with no key", 0, 0x01, None, 0},
    // AltGr types text: @ on the Finnish 2; a character the game cannot take is no key.
    {"AltGr-2", 0x03, '@', AltGr, 0x4003},      {"AltGr-E (euro)", 0x12, u'€', AltGr, 0},
    {"AltGr-7", 0x08, '{', AltGr, 0x7B08},
    // A dead key types nothing; what it composes with the next key comes with that key.
    {"dead ´", 0x0D, 0, None, 0},               {"dead ¨", 0x1B, 0, Shift, 0},
    {"é after a dead key", 0x12, u'é', None, 0},
    // The shift keys alone are no keys.
    {"left Shift", 0x2A, 0, Shift, 0},          {"left Ctrl", 0x1D, 0, Ctrl, 0},
    {"right Ctrl", 0x1D, 0, Grey | RightCtrl, 0}, {"left Alt", 0x38, 0, Alt, 0},
    {"right Alt", 0x38, 0, Grey | RightAlt, 0}, {"Caps Lock", 0x3A, 0, CapsLock, 0},
    {"Num Lock", 0x45, 0, NumLock | Grey, 0},   {"no key 0x59", 0x59, 0, None, 0},
};
// clang-format on

TEST(ConsoleKeys, EveryBiosRowFromItsRecord) {
    for (const std::vector<Case> &table : {TypingKeys(), FunctionKeys(), OtherKeys})
        for (const Case &c : table)
            EXPECT_EQ(Key(c), c.Word) << c.Name << ": scan 0x" << std::hex << c.Scan << " char 0x"
                                      << static_cast<unsigned>(c.Char) << " state 0x" << c.State;
}

TEST(ConsoleKeys, ReleasesAreNoKeysButAltsOwnCarriesTheKeypadsCharacter) {
    EXPECT_EQ(Key({"a up", 0x1E, 'a', None, 0}, false), 0);
    EXPECT_EQ(Key({"Esc up", 0x01, 0x1B, None, 0}, false), 0);
    // Alt-0228 on the keypad: the character comes with the Alt key's release.
    const KeyRecord altUp{.Down = false, .Scan = 0x38, .Char = u'ä', .State = NumLock, .VirtualKey = 0x12};
    EXPECT_EQ(KeyOfRecord(altUp), 0x8428);
    const KeyRecord altUpA{.Down = false, .Scan = 0x38, .Char = 'a', .State = 0, .VirtualKey = 0x12};
    EXPECT_EQ(KeyOfRecord(altUpA), 0x611E);
    const KeyRecord altUpNothing{.Down = false, .Scan = 0x38, .Char = 0, .State = 0, .VirtualKey = 0x12};
    EXPECT_EQ(KeyOfRecord(altUpNothing), 0);
}

} // namespace
