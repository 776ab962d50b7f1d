// The PC keyboard's tables against the BIOS's own words, transcribed here as data.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "platform/common/pc_keyboard.h"

namespace {

using pc::Modifiers;

// Each constant sets the modifiers it names and leaves the others at their defaults. None is both
// the input for a bare key press and the expected result when a front end's word holds no
// modifier.
constexpr Modifiers None{}, Shift{.Shift = true}, Ctrl{.Ctrl = true}, Alt{.Alt = true};
constexpr Modifiers NumLock{.NumLock = true}, CapsLock{.CapsLock = true};
// Designators must follow the order in which Modifiers declares its fields, so Shift is set before
// Ctrl and Ctrl before Alt, whatever order the constant's own name uses. Another order does not
// compile.
constexpr Modifiers CtrlShift{.Shift = true, .Ctrl = true}, AltShift{.Shift = true, .Alt = true};
// ShiftNumLock is the pair that cancels out on the keypad: scan code 0x4F gives 0x314F with either
// one alone, but 0x004F, the End key's word, with both.
constexpr Modifiers CtrlAlt{.Ctrl = true, .Alt = true}, ShiftNumLock{.Shift = true, .NumLock = true};
// ShiftCapsLock cancels out in the same way on letters: scan code 0x1E gives 0x411E with either
// one, and 0x611E with both. CtrlNumLock shows that Ctrl wins over the lock: keypad 4 gives
// 0x0073, just as it does with Ctrl alone.
constexpr Modifiers ShiftCapsLock{.Shift = true, .CapsLock = true},
    CtrlNumLock{.Ctrl = true, .NumLock = true};

// Where the key is: the grey keys share their scan codes with the keypad's.
constexpr bool Main = false, Keypad = false, Grey = true;

// One key press and the word it must give. The rows of both tables are aggregates filled by
// position, so a change in the order of these fields has to be carried through every row.
struct BiosCase {
    // Used in failure messages, and for nothing else. Names may repeat: Home stands in the table
    // once as a grey key and once as a keypad key, and the message adds "(grey)" to tell the two
    // apart.
    const char *Name;
    std::uint8_t Scan; // the key pressed
    Modifiers Mods;
    // Needed because a scan code alone can mean two keys. With Shift, 0x35 on the main block is
    // the question mark, 0x3F35, while the grey 0x35 is the keypad's slash and stays 0x2F35.
    bool Grey;
    // The character is in the high byte and the scan code in the low byte, the reverse of how
    // service 00h returns them in AX: 0x3102 is the character 0x31 on key 0x02. A key without a
    // character has 0 in the high byte and its extended code in the low one. That code need not be
    // the scan code: F1 is 0x003B, but Shift-F1 is 0x0054 on the same key.
    KeyCode Word; // 0: service 00h reports nothing
};

// Every row of the BIOS's key table but the Finnish letters; the keys that are grey keys and
// keypad keys with Num Lock off alike are here twice.
// clang-format off
const std::vector<BiosCase> BiosTable = {
    {"1", 0x02, None, Main, 0x3102}, {"!", 0x02, Shift, Main, 0x2102},
    {"2", 0x03, None, Main, 0x3203}, {"@", 0x03, Shift, Main, 0x4003},
    {"3", 0x04, None, Main, 0x3304}, {"#", 0x04, Shift, Main, 0x2304},
    {"4", 0x05, None, Main, 0x3405}, {"$", 0x05, Shift, Main, 0x2405},
    {"5", 0x06, None, Main, 0x3506}, {"%", 0x06, Shift, Main, 0x2506},
    {"6", 0x07, None, Main, 0x3607}, {"^", 0x07, Shift, Main, 0x5E07},
    {"7", 0x08, None, Main, 0x3708}, {"&", 0x08, Shift, Main, 0x2608},
    {"8", 0x09, None, Main, 0x3809}, {"*", 0x09, Shift, Main, 0x2A09},
    {"9", 0x0A, None, Main, 0x390A}, {"(", 0x0A, Shift, Main, 0x280A},
    {"0", 0x0B, None, Main, 0x300B}, {")", 0x0B, Shift, Main, 0x290B},
    {"-", 0x0C, None, Main, 0x2D0C}, {"_", 0x0C, Shift, Main, 0x5F0C},
    {"=", 0x0D, None, Main, 0x3D0D}, {"+", 0x0D, Shift, Main, 0x2B0D},
    {"q", 0x10, None, Main, 0x7110}, {"Q", 0x10, Shift, Main, 0x5110},
    {"w", 0x11, None, Main, 0x7711}, {"W", 0x11, Shift, Main, 0x5711},
    {"e", 0x12, None, Main, 0x6512}, {"E", 0x12, Shift, Main, 0x4512},
    {"r", 0x13, None, Main, 0x7213}, {"R", 0x13, Shift, Main, 0x5213},
    {"t", 0x14, None, Main, 0x7414}, {"T", 0x14, Shift, Main, 0x5414},
    {"y", 0x15, None, Main, 0x7915}, {"Y", 0x15, Shift, Main, 0x5915},
    {"u", 0x16, None, Main, 0x7516}, {"U", 0x16, Shift, Main, 0x5516},
    {"i", 0x17, None, Main, 0x6917}, {"I", 0x17, Shift, Main, 0x4917},
    {"o", 0x18, None, Main, 0x6F18}, {"O", 0x18, Shift, Main, 0x4F18},
    {"p", 0x19, None, Main, 0x7019}, {"P", 0x19, Shift, Main, 0x5019},
    {"a", 0x1E, None, Main, 0x611E}, {"A", 0x1E, Shift, Main, 0x411E},
    {"s", 0x1F, None, Main, 0x731F}, {"S", 0x1F, Shift, Main, 0x531F},
    {"d", 0x20, None, Main, 0x6420}, {"D", 0x20, Shift, Main, 0x4420},
    {"f", 0x21, None, Main, 0x6621}, {"F", 0x21, Shift, Main, 0x4621},
    {"g", 0x22, None, Main, 0x6722}, {"G", 0x22, Shift, Main, 0x4722},
    {"h", 0x23, None, Main, 0x6823}, {"H", 0x23, Shift, Main, 0x4823},
    {"j", 0x24, None, Main, 0x6A24}, {"J", 0x24, Shift, Main, 0x4A24},
    {"k", 0x25, None, Main, 0x6B25}, {"K", 0x25, Shift, Main, 0x4B25},
    {"l", 0x26, None, Main, 0x6C26}, {"L", 0x26, Shift, Main, 0x4C26},
    {"z", 0x2C, None, Main, 0x7A2C}, {"Z", 0x2C, Shift, Main, 0x5A2C},
    {"x", 0x2D, None, Main, 0x782D}, {"X", 0x2D, Shift, Main, 0x582D},
    {"c", 0x2E, None, Main, 0x632E}, {"C", 0x2E, Shift, Main, 0x432E},
    {"v", 0x2F, None, Main, 0x762F}, {"V", 0x2F, Shift, Main, 0x562F},
    {"b", 0x30, None, Main, 0x6230}, {"B", 0x30, Shift, Main, 0x4230},
    {"n", 0x31, None, Main, 0x6E31}, {"N", 0x31, Shift, Main, 0x4E31},
    {"m", 0x32, None, Main, 0x6D32}, {"M", 0x32, Shift, Main, 0x4D32},
    {"Ctrl-A", 0x1E, Ctrl, Main, 0x011E}, {"Alt-A", 0x1E, Alt, Main, 0x001E},
    {"Ctrl-B", 0x30, Ctrl, Main, 0x0230}, {"Alt-B", 0x30, Alt, Main, 0x0030},
    {"Ctrl-C", 0x2E, Ctrl, Main, 0x032E}, {"Alt-C", 0x2E, Alt, Main, 0x002E},
    {"Ctrl-D", 0x20, Ctrl, Main, 0x0420}, {"Alt-D", 0x20, Alt, Main, 0x0020},
    {"Ctrl-E", 0x12, Ctrl, Main, 0x0512}, {"Alt-E", 0x12, Alt, Main, 0x0012},
    {"Ctrl-F", 0x21, Ctrl, Main, 0x0621}, {"Alt-F", 0x21, Alt, Main, 0x0021},
    {"Ctrl-G", 0x22, Ctrl, Main, 0x0722}, {"Alt-G", 0x22, Alt, Main, 0x0022},
    {"Ctrl-H", 0x23, Ctrl, Main, 0x0823}, {"Alt-H", 0x23, Alt, Main, 0x0023},
    {"Ctrl-I", 0x17, Ctrl, Main, 0x0917}, {"Alt-I", 0x17, Alt, Main, 0x0017},
    {"Ctrl-J", 0x24, Ctrl, Main, 0x0A24}, {"Alt-J", 0x24, Alt, Main, 0x0024},
    {"Ctrl-K", 0x25, Ctrl, Main, 0x0B25}, {"Alt-K", 0x25, Alt, Main, 0x0025},
    {"Ctrl-L", 0x26, Ctrl, Main, 0x0C26}, {"Alt-L", 0x26, Alt, Main, 0x0026},
    {"Ctrl-M", 0x32, Ctrl, Main, 0x0D32}, {"Alt-M", 0x32, Alt, Main, 0x0032},
    {"Ctrl-N", 0x31, Ctrl, Main, 0x0E31}, {"Alt-N", 0x31, Alt, Main, 0x0031},
    {"Ctrl-O", 0x18, Ctrl, Main, 0x0F18}, {"Alt-O", 0x18, Alt, Main, 0x0018},
    {"Ctrl-P", 0x19, Ctrl, Main, 0x1019}, {"Alt-P", 0x19, Alt, Main, 0x0019},
    {"Ctrl-Q", 0x10, Ctrl, Main, 0x1110}, {"Alt-Q", 0x10, Alt, Main, 0x0010},
    {"Ctrl-R", 0x13, Ctrl, Main, 0x1213}, {"Alt-R", 0x13, Alt, Main, 0x0013},
    {"Ctrl-S", 0x1F, Ctrl, Main, 0x131F}, {"Alt-S", 0x1F, Alt, Main, 0x001F},
    {"Ctrl-T", 0x14, Ctrl, Main, 0x1414}, {"Alt-T", 0x14, Alt, Main, 0x0014},
    {"Ctrl-U", 0x16, Ctrl, Main, 0x1516}, {"Alt-U", 0x16, Alt, Main, 0x0016},
    {"Ctrl-V", 0x2F, Ctrl, Main, 0x162F}, {"Alt-V", 0x2F, Alt, Main, 0x002F},
    {"Ctrl-W", 0x11, Ctrl, Main, 0x1711}, {"Alt-W", 0x11, Alt, Main, 0x0011},
    {"Ctrl-X", 0x2D, Ctrl, Main, 0x182D}, {"Alt-X", 0x2D, Alt, Main, 0x002D},
    {"Ctrl-Y", 0x15, Ctrl, Main, 0x1915}, {"Alt-Y", 0x15, Alt, Main, 0x0015},
    {"Ctrl-Z", 0x2C, Ctrl, Main, 0x1A2C}, {"Alt-Z", 0x2C, Alt, Main, 0x002C},
    {"[", 0x1A, None, Main, 0x5B1A}, {"{", 0x1A, Shift, Main, 0x7B1A},
    {"]", 0x1B, None, Main, 0x5D1B}, {"}", 0x1B, Shift, Main, 0x7D1B},
    {";", 0x27, None, Main, 0x3B27}, {":", 0x27, Shift, Main, 0x3A27},
    {"'", 0x28, None, Main, 0x2728}, {"\"", 0x28, Shift, Main, 0x2228},
    {"`", 0x29, None, Main, 0x6029}, {"~", 0x29, Shift, Main, 0x7E29},
    {"\\", 0x2B, None, Main, 0x5C2B}, {"|", 0x2B, Shift, Main, 0x7C2B},
    {",", 0x33, None, Main, 0x2C33}, {"<", 0x33, Shift, Main, 0x3C33},
    {".", 0x34, None, Main, 0x2E34}, {">", 0x34, Shift, Main, 0x3E34},
    {"/", 0x35, None, Main, 0x2F35}, {"?", 0x35, Shift, Main, 0x3F35},
    {"Esc", 0x01, None, Main, 0x1B01}, {"Backspace", 0x0E, None, Main, 0x080E},
    {"Ctrl-Backspace", 0x0E, Ctrl, Main, 0x7F0E}, {"Tab", 0x0F, None, Main, 0x090F},
    {"Shift-Tab", 0x0F, Shift, Main, 0x000F}, {"Enter", 0x1C, None, Main, 0x0D1C},
    {"Ctrl-Enter", 0x1C, Ctrl, Main, 0x0A1C}, {"Space", 0x39, None, Main, 0x2039},
    {"F1", 0x3B, None, Main, 0x003B}, {"Shift-F1", 0x3B, Shift, Main, 0x0054},
    {"Ctrl-F1", 0x3B, Ctrl, Main, 0x005E}, {"Alt-F1", 0x3B, Alt, Main, 0x0068},
    {"F2", 0x3C, None, Main, 0x003C}, {"Shift-F2", 0x3C, Shift, Main, 0x0055},
    {"Ctrl-F2", 0x3C, Ctrl, Main, 0x005F}, {"Alt-F2", 0x3C, Alt, Main, 0x0069},
    {"F3", 0x3D, None, Main, 0x003D}, {"Shift-F3", 0x3D, Shift, Main, 0x0056},
    {"Ctrl-F3", 0x3D, Ctrl, Main, 0x0060}, {"Alt-F3", 0x3D, Alt, Main, 0x006A},
    {"F4", 0x3E, None, Main, 0x003E}, {"Shift-F4", 0x3E, Shift, Main, 0x0057},
    {"Ctrl-F4", 0x3E, Ctrl, Main, 0x0061}, {"Alt-F4", 0x3E, Alt, Main, 0x006B},
    {"F5", 0x3F, None, Main, 0x003F}, {"Shift-F5", 0x3F, Shift, Main, 0x0058},
    {"Ctrl-F5", 0x3F, Ctrl, Main, 0x0062}, {"Alt-F5", 0x3F, Alt, Main, 0x006C},
    {"F6", 0x40, None, Main, 0x0040}, {"Shift-F6", 0x40, Shift, Main, 0x0059},
    {"Ctrl-F6", 0x40, Ctrl, Main, 0x0063}, {"Alt-F6", 0x40, Alt, Main, 0x006D},
    {"F7", 0x41, None, Main, 0x0041}, {"Shift-F7", 0x41, Shift, Main, 0x005A},
    {"Ctrl-F7", 0x41, Ctrl, Main, 0x0064}, {"Alt-F7", 0x41, Alt, Main, 0x006E},
    {"F8", 0x42, None, Main, 0x0042}, {"Shift-F8", 0x42, Shift, Main, 0x005B},
    {"Ctrl-F8", 0x42, Ctrl, Main, 0x0065}, {"Alt-F8", 0x42, Alt, Main, 0x006F},
    {"F9", 0x43, None, Main, 0x0043}, {"Shift-F9", 0x43, Shift, Main, 0x005C},
    {"Ctrl-F9", 0x43, Ctrl, Main, 0x0066}, {"Alt-F9", 0x43, Alt, Main, 0x0070},
    {"F10", 0x44, None, Main, 0x0044}, {"Shift-F10", 0x44, Shift, Main, 0x005D},
    {"Ctrl-F10", 0x44, Ctrl, Main, 0x0067}, {"Alt-F10", 0x44, Alt, Main, 0x0071},
    {"Home", 0x47, None, Grey, 0x0047}, {"Home", 0x47, None, Keypad, 0x0047},
    {"Up", 0x48, None, Grey, 0x0048}, {"Up", 0x48, None, Keypad, 0x0048},
    {"PgUp", 0x49, None, Grey, 0x0049}, {"PgUp", 0x49, None, Keypad, 0x0049},
    {"Left", 0x4B, None, Grey, 0x004B}, {"Left", 0x4B, None, Keypad, 0x004B},
    {"Right", 0x4D, None, Grey, 0x004D}, {"Right", 0x4D, None, Keypad, 0x004D},
    {"End", 0x4F, None, Grey, 0x004F}, {"End", 0x4F, None, Keypad, 0x004F},
    {"Down", 0x50, None, Grey, 0x0050}, {"Down", 0x50, None, Keypad, 0x0050},
    {"PgDn", 0x51, None, Grey, 0x0051}, {"PgDn", 0x51, None, Keypad, 0x0051},
    {"Insert", 0x52, None, Grey, 0x0052}, {"Insert", 0x52, None, Keypad, 0x0052},
    {"Delete", 0x53, None, Grey, 0x0053}, {"Delete", 0x53, None, Keypad, 0x0053},
    {"keypad 7", 0x47, NumLock, Keypad, 0x3747}, {"keypad 8", 0x48, NumLock, Keypad, 0x3848},
    {"keypad 9", 0x49, NumLock, Keypad, 0x3949}, {"keypad 4", 0x4B, NumLock, Keypad, 0x344B},
    {"keypad 5", 0x4C, NumLock, Keypad, 0x354C}, {"keypad 6", 0x4D, NumLock, Keypad, 0x364D},
    {"keypad 1", 0x4F, NumLock, Keypad, 0x314F}, {"keypad 2", 0x50, NumLock, Keypad, 0x3250},
    {"keypad 3", 0x51, NumLock, Keypad, 0x3351}, {"keypad 0", 0x52, NumLock, Keypad, 0x3052},
    {"keypad .", 0x53, NumLock, Keypad, 0x2E53}, {"keypad -", 0x4A, None, Keypad, 0x2D4A},
    {"keypad +", 0x4E, None, Keypad, 0x2B4E}, {"keypad *", 0x37, None, Keypad, 0x2A37},
    {"keypad /", 0x35, None, Grey, 0x2F35}, {"keypad Enter", 0x1C, None, Grey, 0x0D1C},
    {"Ctrl-Left", 0x4B, Ctrl, Grey, 0x0073}, {"Ctrl-Left", 0x4B, Ctrl, Keypad, 0x0073},
    {"Ctrl-Right", 0x4D, Ctrl, Grey, 0x0074}, {"Ctrl-Right", 0x4D, Ctrl, Keypad, 0x0074},
    {"Ctrl-End", 0x4F, Ctrl, Grey, 0x0075}, {"Ctrl-End", 0x4F, Ctrl, Keypad, 0x0075},
    {"Ctrl-PgDn", 0x51, Ctrl, Grey, 0x0076}, {"Ctrl-PgDn", 0x51, Ctrl, Keypad, 0x0076},
    {"Ctrl-Home", 0x47, Ctrl, Grey, 0x0077}, {"Ctrl-Home", 0x47, Ctrl, Keypad, 0x0077},
    {"Ctrl-PgUp", 0x49, Ctrl, Grey, 0x0084}, {"Ctrl-PgUp", 0x49, Ctrl, Keypad, 0x0084},
    {"Alt-1", 0x02, Alt, Main, 0x0078}, {"Alt-2", 0x03, Alt, Main, 0x0079},
    {"Alt-3", 0x04, Alt, Main, 0x007A}, {"Alt-4", 0x05, Alt, Main, 0x007B},
    {"Alt-5", 0x06, Alt, Main, 0x007C}, {"Alt-6", 0x07, Alt, Main, 0x007D},
    {"Alt-7", 0x08, Alt, Main, 0x007E}, {"Alt-8", 0x09, Alt, Main, 0x007F},
    {"Alt-9", 0x0A, Alt, Main, 0x0080}, {"Alt-0", 0x0B, Alt, Main, 0x0081},
    {"Alt--", 0x0C, Alt, Main, 0x0082}, {"Alt-=", 0x0D, Alt, Main, 0x0083},
    {"Ctrl-2", 0x03, Ctrl, Main, 0x0003},
};

// What the BIOS does beyond the table: the order of the modifiers, the locks, the grey keys,
// and the keys it discards.
const std::vector<BiosCase> BiosRules = {
    // Alt goes before Ctrl, Ctrl before Shift.
    {"Ctrl-Shift-A", 0x1E, CtrlShift, Main, 0x011E}, {"Alt-Shift-A", 0x1E, AltShift, Main, 0x001E},
    {"Ctrl-Alt-A", 0x1E, CtrlAlt, Main, 0x001E},     {"Ctrl-Shift-F1", 0x3B, CtrlShift, Main, 0x005E},
    {"Ctrl-Alt-F1", 0x3B, CtrlAlt, Main, 0x0068},    {"Alt-Shift-1", 0x02, AltShift, Main, 0x0078},
    // Caps Lock turns the letters only, and Shift turns them back.
    {"a, Caps Lock", 0x1E, CapsLock, Main, 0x411E},  {"Shift-a, Caps Lock", 0x1E, ShiftCapsLock, Main, 0x611E},
    {"1, Caps Lock", 0x02, CapsLock, Main, 0x3102},  {"[, Caps Lock", 0x1A, CapsLock, Main, 0x5B1A},
    // Num Lock turns the keypad's keys that have a digit, and Shift turns them back; Ctrl
    // goes before both; the grey keys do not care.
    {"Shift-keypad 1, Num Lock", 0x4F, ShiftNumLock, Keypad, 0x004F},
    {"Shift-keypad 1", 0x4F, Shift, Keypad, 0x314F},
    {"Shift-keypad 5", 0x4C, Shift, Keypad, 0x354C},
    {"keypad -, Num Lock", 0x4A, NumLock, Keypad, 0x2D4A},
    {"Ctrl-keypad 4, Num Lock", 0x4B, CtrlNumLock, Keypad, 0x0073},
    {"grey Left, Num Lock", 0x4B, NumLock, Grey, 0x004B},
    {"Shift-grey Left", 0x4B, Shift, Grey, 0x004B},  {"Shift-grey Home", 0x47, Shift, Grey, 0x0047},
    {"Shift-keypad /", 0x35, Shift, Grey, 0x2F35},   {"Ctrl-keypad Enter", 0x1C, Ctrl, Grey, 0x0A1C},
    // Ctrl with the keys that have a control character.
    {"Ctrl-[", 0x1A, Ctrl, Main, 0x1B1A}, {"Ctrl-]", 0x1B, Ctrl, Main, 0x1D1B},
    {"Ctrl-\\", 0x2B, Ctrl, Main, 0x1C2B}, {"Ctrl-6", 0x07, Ctrl, Main, 0x1E07},
    {"Ctrl--", 0x0C, Ctrl, Main, 0x1F0C}, {"Ctrl-Print Screen", 0x37, Ctrl, Grey, 0x0072},
    {"Shift-Esc", 0x01, Shift, Main, 0x1B01}, {"Ctrl-Esc", 0x01, Ctrl, Main, 0x1B01},
    {"Ctrl-Space", 0x39, Ctrl, Main, 0x2039}, {"Alt-Space", 0x39, Alt, Main, 0x2039},
    // Discarded: the enhanced keyboard's additions, which only service 10h reports.
    {"F11", 0x57, None, Main, 0},           {"F12", 0x58, None, Main, 0},
    {"Shift-F11", 0x57, Shift, Main, 0},    {"Ctrl-F12", 0x58, Ctrl, Main, 0},
    {"Ctrl-Up", 0x48, Ctrl, Grey, 0},       {"Ctrl-keypad 8", 0x48, Ctrl, Keypad, 0},
    {"Ctrl-Down", 0x50, Ctrl, Grey, 0},     {"Ctrl-keypad 2", 0x50, Ctrl, Keypad, 0},
    {"Ctrl-Insert", 0x52, Ctrl, Grey, 0},   {"Ctrl-Delete", 0x53, Ctrl, Grey, 0},
    {"Alt-Home", 0x47, Alt, Grey, 0},       {"Alt-Left", 0x4B, Alt, Grey, 0},
    {"Alt-PgDn", 0x51, Alt, Grey, 0},       {"Alt-keypad Enter", 0x1C, Alt, Grey, 0},
    {"Alt-Enter", 0x1C, Alt, Main, 0},      {"Alt-Esc", 0x01, Alt, Main, 0},
    {"Alt-Backspace", 0x0E, Alt, Main, 0},  {"Alt-Tab", 0x0F, Alt, Main, 0},
    {"Ctrl-Tab", 0x0F, Ctrl, Main, 0},      {"Alt-[", 0x1A, Alt, Main, 0},
    {"Ctrl-keypad +", 0x4E, Ctrl, Keypad, 0}, {"Ctrl-keypad /", 0x35, Ctrl, Grey, 0},
    {"keypad 5, Num Lock off", 0x4C, None, Keypad, 0},
    // Discarded as well: Alt with the keypad's digits makes a character of its own, the
    // shift keys and the Ctrl and digit keys without a control character give nothing.
    {"Alt-keypad 1", 0x4F, Alt, Keypad, 0}, {"Ctrl-1", 0x02, Ctrl, Main, 0},
    {"Ctrl-;", 0x27, Ctrl, Main, 0},        {"left Shift", 0x2A, Shift, Main, 0},
    {"right Ctrl", 0x1D, Ctrl, Grey, 0},    {"Print Screen", 0x37, None, Grey, 0},
    {"no key 0", 0x00, None, Main, 0},      {"no key 0x59", 0x59, None, Main, 0},
    {"no grey 1", 0x02, None, Grey, 0},
};
// clang-format on

TEST(BiosKey, GivesTheBiosTablesWords) {
    // The list holds pointers because a list of vectors would copy both tables. EXPECT_EQ lets the
    // loop go on after a mismatch, so one run reports every wrong row of both tables.
    for (const std::vector<BiosCase> *table : {&BiosTable, &BiosRules})
        for (const BiosCase &c : *table)
            EXPECT_EQ(pc::BiosKey(c.Scan, c.Mods, c.Grey), c.Word) << c.Name << (c.Grey ? " (grey)" : "");
}

// A front end's modifier word, here with SDL's masks: a modifier of two bits (either Shift) is
// held by either, and a bit no modifier names holds none.
TEST(ModifiersOf, ReadsAFrontEndsModifierWord) {
    // Each member is a mask, not a bit number. Shift and Ctrl have two bits each, one for either
    // side of the keyboard, while Alt has the single bit 0x100, which leaves 0x200 outside every
    // mask.
    constexpr pc::ModifierBits Bits{
        .Shift = 0x3, .Ctrl = 0xC0, .Alt = 0x100, .NumLock = 0x1000, .CapsLock = 0x2000};
    // Held is the raw word as a front end would pass it, and Want is what must come out once the
    // masks have been applied.
    struct Case {
        unsigned Held;
        Modifiers Want;
    };
    // The rows 0x2 and 0x1 | 0x2 both want plain Shift, so one bit of the mask is enough and two
    // make no difference. In 0x80 | 0x100 half of the Ctrl mask is set, and Ctrl still has to be
    // reported beside Alt. The rows with 0x1000 and 0x2000 show that the locks travel in the same
    // word as the held keys.
    for (const Case &c : std::vector<Case>{{0, None},
                                           {0x2, Shift},
                                           {0x1 | 0x2, Shift},
                                           {0x80 | 0x100, CtrlAlt},
                                           {0x200, None}, // the right Alt, AltGr: not the PC's Alt
                                           {0x1 | 0x1000, ShiftNumLock},
                                           {0x2000, CapsLock}}) {
        Modifiers m = pc::ModifiersOf(c.Held, Bits);
        // The five checks below print only their own two values. The trace adds the held word to
        // any failure among them, in hexadecimal like the masks, so that the row can be found.
        SCOPED_TRACE(testing::Message() << "held 0x" << std::hex << c.Held);
        // The fields are compared one by one, so a failure names the modifier that is wrong, and
        // several wrong modifiers in one row are all reported.
        EXPECT_EQ(m.Shift, c.Want.Shift);
        EXPECT_EQ(m.Ctrl, c.Want.Ctrl);
        EXPECT_EQ(m.Alt, c.Want.Alt);
        EXPECT_EQ(m.NumLock, c.Want.NumLock);
        EXPECT_EQ(m.CapsLock, c.Want.CapsLock);
    }
}

// The US layout's characters are where the BIOS table has them: every printable character once.
TEST(UsLayout, EveryPrintableCharacterIsOnItsKey) {
    // Indexed by character code. The codes used below run from 0x20 to 0x7E, so 0x80 entries hold
    // them all.
    std::vector<bool> seen(0x80, false);
    // Only BiosTable serves as the source here. BiosRules has rows in which the locks change the
    // character, such as 0x411E for A with Caps Lock and no Shift, and these would contradict the
    // Shift state that the US layout must give.
    for (const BiosCase &c : BiosTable) {
        // The high byte of the word is the character: 0x5110 >> 8 is 0x51, a capital Q.
        auto ch = static_cast<char32_t>(c.Word >> 8);
        // Keypad has the same value as Main, so the keypad's keys have to be known by their scan
        // codes. Left in, the row of keypad 7, 0x3747, would demand scan code 0x47 for the
        // character 7, while the main row's entry demands 0x08.
        bool keypad = c.Scan == 0x37 || (c.Scan >= 0x47 && c.Scan <= 0x53);
        // What remains is the plain and shifted characters of the main block. The range test drops
        // words with no character, such as F1 with its high byte 0, and control characters such as
        // Enter's 0x0D and the 0x7F of Ctrl-Backspace. The grey test drops the keypad's slash,
        // which would otherwise be checked a second time against the main key.
        if (ch < 0x20 || ch >= 0x7F || c.Grey || keypad || c.Mods.Ctrl || c.Mods.Alt) continue;
        pc::UsKey k = pc::UsKeyOfChar(ch);
        // The table is read backwards here: BiosKey goes from key to character, and UsKeyOfChar
        // has to find the way back. For the exclamation mark, word 0x2102, that is scan code 0x02
        // with Shift.
        EXPECT_EQ(k.Scan, c.Scan) << c.Name;
        // Characters that share a key differ in Shift alone: 1 and the exclamation mark are both
        // on 0x02, so the scan code check would not notice if they were swapped.
        EXPECT_EQ(k.Shift, c.Mods.Shift) << c.Name;
        // Marked whether or not the two checks held: seen records that the table has a row for the
        // character, not that its key was right.
        seen[ch] = true;
    }
    // Guards the loop above, which can only check characters it meets. If a row were removed from
    // the table, or the filter dropped too much, the test would otherwise still pass. The range is
    // the 95 printable ASCII characters, from the space to the tilde.
    for (char32_t ch = 0x20; ch < 0x7F; ++ch) EXPECT_TRUE(seen[ch]) << "no row for " << static_cast<char>(ch);
    // Scan code 0 means that the US layout has no key for the character. That must hold for
    // control characters too, although Enter and Esc are keys, and for the Finnish ä, which
    // FinnishLetter handles instead.
    for (char32_t ch : {U'\0', U'\n', U'\x1b', U'\x7f', U'ä', U'€'})
        EXPECT_EQ(pc::UsKeyOfChar(ch).Scan, 0) << static_cast<unsigned>(ch);
}

// The high byte is the character's code in code page 437 and the low byte is the key's scan code.
// Small and capital letters share a key and differ in the high byte only: ä is 0x84 and Ä is 0x8E,
// both on 0x28, where the US layout has the apostrophe.
TEST(FinnishLetter, AreTheFinnishLayoutsWords) {
    struct Case {
        // A Unicode code point, not a code page 437 byte. The row with 0x84 checks the difference:
        // 0x84 is the byte that stands for ä in the word, but as a code point it is a control
        // character and must give 0.
        char32_t CodePoint;
        // 0 when the character is not one of the Finnish additions. Plain a gives 0 too, since it
        // belongs to the US layout, and so does é, although code page 437 has that letter.
        KeyCode Word;
    };
    for (Case c : std::vector<Case>{{U'ä', 0x8428},
                                    {U'Ä', 0x8E28},
                                    {U'ö', 0x9427},
                                    {U'Ö', 0x9927},
                                    {U'å', 0x861A},
                                    {U'Å', 0x8F1A},
                                    {U'§', 0x1529}, // code page 437's 0x15 and 0xAB, left of 1
                                    {U'½', 0xAB29},
                                    {U'a', 0},
                                    {U'é', 0},
                                    {U'ø', 0},
                                    {0x84, 0}})
        EXPECT_EQ(pc::FinnishLetter(c.CodePoint), c.Word) << std::hex << static_cast<unsigned>(c.CodePoint);
}

// The character path: the text's character on the key's position, the US (or Finnish) key when
// the position is not known.
TEST(TextKey, TakesTheTextsCharacterAndTheKeysPosition) {
    // CodePoint is the text that arrived, and Scan is where the key was pressed. The two may
    // disagree with the US layout, which is why both are passed.
    struct Case {
        char32_t CodePoint;
        // 0 when the position is not known; the low byte of the word then comes from the layout
        // that has the character.
        std::uint8_t Scan;
        KeyCode Word;
    };
    // With a position given, the word joins the character and that scan code: the slash on 0x08
    // gives 0x2F08, although its US key is 0x35. The same rule keeps a keypad 1 on 0x4F apart from
    // the 1 of the main row. A known position does not rescue a character that cannot be used: the
    // euro sign on 0x12 gives 0. The carriage return on 0x1C gives 0 as well, while BiosKey
    // answers that key with 0x0D1C.
    for (Case c : std::vector<Case>{{U'a', 0, 0x611E},
                                    {U'A', 0, 0x411E},
                                    {U' ', 0, 0x2039},
                                    {U'ö', 0, 0x9427},
                                    {U'Å', 0, 0x8F1A},
                                    {U'ö', 0x27, 0x9427},
                                    {U'/', 0x08, 0x2F08}, // Shift-7 on a Finnish keyboard
                                    {U'1', 0x4F, 0x314F},
                                    {U'*', 0x37, 0x2A37}, // the keypad's
                                    {U'é', 0, 0},
                                    {U'€', 0x12, 0},
                                    {U'\r', 0x1C, 0},
                                    {U'\x7f', 0, 0}})
        EXPECT_EQ(pc::TextKey(c.CodePoint, c.Scan), c.Word)
            << std::hex << static_cast<unsigned>(c.CodePoint) << " on " << static_cast<unsigned>(c.Scan);
}

// Checks the two halves of the mapping from a USB HID keyboard usage to a PC key: the scan code,
// and whether the key is a grey one. Both are needed, since BiosKey takes them as separate
// arguments.
TEST(HidUsage, LiesWhereThePcKeyboardHasTheKey) {
    struct Case {
        // HID numbers the letters in alphabetical order, while scan codes follow the rows of the
        // keyboard, so no fixed offset connects the two: a is 0x04 and lies on 0x1E, z is 0x1D and
        // lies on 0x2C. The field is wider than a byte, and the row with 0x1000 checks a usage
        // beyond 0xFF.
        std::uint16_t Usage;
        // 0 for a usage that has no key here, as in the last row of the list; such a usage must
        // not be reported as grey either.
        std::uint8_t Scan;
        bool Grey;
    };
    // clang-format off
    for (Case c : std::vector<Case>{
             {0x04, 0x1E, Main}, {0x10, 0x32, Main}, {0x1D, 0x2C, Main},     // a m z
             {0x1E, 0x02, Main}, {0x27, 0x0B, Main},                         // 1 0
             {0x59, 0x4F, Keypad}, {0x62, 0x52, Keypad}, {0x63, 0x53, Keypad}, // keypad 1 0 .
             {0x50, 0x4B, Grey}, {0x5C, 0x4B, Keypad},                       // Left, keypad 4
             {0x4A, 0x47, Grey}, {0x4C, 0x53, Grey},                         // Home, Delete
             {0x28, 0x1C, Main}, {0x58, 0x1C, Grey},                         // Enter, keypad Enter
             {0x38, 0x35, Main}, {0x54, 0x35, Grey}, {0x55, 0x37, Keypad},   // /, keypad / *
             {0x3A, 0x3B, Main}, {0x43, 0x44, Main}, {0x44, 0x57, Main}, {0x45, 0x58, Main}, // F1 F10 F11 F12
             {0x32, 0x2B, Main}, {0x64, 0x56, Main},                         // the ISO keyboard's extra keys
             {0xE0, 0x1D, Main}, {0xE4, 0x1D, Grey}, {0xE6, 0x38, Grey},     // left Ctrl, right Ctrl, AltGr
             {0x00, 0, Main}, {0x48, 0, Main}, {0x65, 0, Main}, {0xE3, 0, Main}, {0x1000, 0, Main}})
    // clang-format on
    {
        // Several usages may lead to one scan code. Left is 0x50 and keypad 4 is 0x5C, and both
        // must give 0x4B, so this check cannot tell them apart.
        EXPECT_EQ(pc::ScanOfHidUsage(c.Usage), c.Scan) << std::hex << c.Usage;
        // This check separates the keys that share a scan code: 0x50 is grey and 0x5C is not. Not
        // every key of the keypad is on the same side: its slash and Enter count as grey, its
        // asterisk does not.
        EXPECT_EQ(pc::IsGreyHidUsage(c.Usage), c.Grey) << std::hex << c.Usage;
    }
}

// What an SDL or web front end does with a key: its usage through BiosKey.
TEST(HidUsage, GivesTheBiosWordThroughBiosKey) {
    // Code is a key name in the style of the web's KeyboardEvent.code. It names the position of
    // the key, not the character, so the modifiers have to come separately.
    struct Case {
        std::string_view Code;
        Modifiers Mods;
        KeyCode Word;
    };
    // Numpad4 appears three times to show the keypad's order of choice: the digit 0x344B with Num
    // Lock, the arrow 0x004B without it, and 0x0073 with Ctrl. Digit1 and Numpad1 differ under
    // Alt: the main key has the word 0x0078, the keypad's digit gives nothing.
    for (Case c : std::vector<Case>{{"KeyA", Ctrl, 0x011E},
                                    {"Digit1", Alt, 0x0078},
                                    {"Numpad1", Alt, 0},
                                    {"Numpad4", NumLock, 0x344B},
                                    {"Numpad4", None, 0x004B},
                                    {"Numpad4", Ctrl, 0x0073},
                                    {"ArrowLeft", NumLock, 0x004B},
                                    {"ArrowUp", Ctrl, 0},
                                    {"NumpadEnter", Ctrl, 0x0A1C},
                                    {"NumpadDivide", None, 0x2F35},
                                    {"NumpadMultiply", None, 0x2A37},
                                    {"NumpadDecimal", NumLock, 0x2E53},
                                    {"F10", Shift, 0x005D},
                                    {"F11", None, 0},
                                    {"Backquote", Shift, 0x7E29}}) {
        // The usage is kept because it is needed twice, for the scan code and for the grey flag.
        // The scan code alone could not replace it, as ArrowLeft and Numpad4 both end at 0x4B.
        std::uint16_t u = pc::HidUsageOfCode(c.Code);
        // For ArrowLeft with Num Lock, usage 0x50 becomes scan code 0x4B and grey, so the lock is
        // ignored and the word is 0x004B. Numpad4 with the same modifiers reaches BiosKey as 0x4B
        // and not grey, and becomes 0x344B. A grey flag lost on the way would turn the arrow into
        // a digit.
        EXPECT_EQ(pc::BiosKey(pc::ScanOfHidUsage(u), c.Mods, pc::IsGreyHidUsage(u)), c.Word) << c.Code;
    }
    // Names are matched exactly: a small first letter or a trailing space makes a name unknown.
    // The result 0 fits the rest of the chain, since ScanOfHidUsage gives 0 for usage 0 and
    // BiosKey gives 0 for scan code 0 with no modifiers, so an unknown key ends as no key press.
    for (std::string_view unknown : {"", "keya", "Fn", "NumpadEqual", "KeyA "})
        EXPECT_EQ(pc::HidUsageOfCode(unknown), 0) << unknown;
}

} // namespace
