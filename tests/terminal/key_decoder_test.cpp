// Terminal bytes to BIOS KeyCodes: every key of the BIOS's table that a terminal can send, one
// key a row, and how the bytes of keys are cut up, waited for and dropped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/terminal/capabilities.h"
#include "platform/terminal/key_decoder.h"

namespace {

#define ESC "\x1b"

using terminal::Decode;
using terminal::TermFlavour;

constexpr TermFlavour X = TermFlavour::Xterm, R = TermFlavour::Rxvt, L = TermFlavour::Linux;
constexpr TermFlavour St = TermFlavour::St, A = TermFlavour::Alacritty, M = TermFlavour::Mlterm;
constexpr KeyCode Silent = 0; // a key that the BIOS's service 00h discards, or no key at all

std::span<const std::uint8_t> BytesOf(const std::string &s) {
    return {reinterpret_cast<const std::uint8_t *>(s.data()), s.size()};
}

// The bytes as a failure shows them: ESC and the other controls spelled out.
std::string Shown(const std::string &bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02x", c);
        out += c == 0x1B                 ? std::string("ESC ")
               : (c < 0x20 || c >= 0x7F) ? std::string(hex)
                                         : std::string(1, char(c));
    }
    return out;
}

struct KeyRow {
    std::string Bytes; // what the terminal sends for the key
    TermFlavour Flavour;
    KeyCode Key;
};

// clang-format off
const std::vector<KeyRow> KeyTable = {
    // The US layout's characters.
    {"1", X, 0x3102}, {"!", X, 0x2102}, {"2", X, 0x3203}, {"@", X, 0x4003}, {"3", X, 0x3304}, {"#", X, 0x2304},
    {"4", X, 0x3405}, {"$", X, 0x2405}, {"5", X, 0x3506}, {"%", X, 0x2506}, {"6", X, 0x3607}, {"^", X, 0x5E07},
    {"7", X, 0x3708}, {"&", X, 0x2608}, {"8", X, 0x3809}, {"*", X, 0x2A09}, {"9", X, 0x390A}, {"(", X, 0x280A},
    {"0", X, 0x300B}, {")", X, 0x290B}, {"-", X, 0x2D0C}, {"_", X, 0x5F0C}, {"=", X, 0x3D0D}, {"+", X, 0x2B0D},
    {"q", X, 0x7110}, {"Q", X, 0x5110}, {"w", X, 0x7711}, {"W", X, 0x5711}, {"e", X, 0x6512}, {"E", X, 0x4512},
    {"r", X, 0x7213}, {"R", X, 0x5213}, {"t", X, 0x7414}, {"T", X, 0x5414}, {"y", X, 0x7915}, {"Y", X, 0x5915},
    {"u", X, 0x7516}, {"U", X, 0x5516}, {"i", X, 0x6917}, {"I", X, 0x4917}, {"o", X, 0x6F18}, {"O", X, 0x4F18},
    {"p", X, 0x7019}, {"P", X, 0x5019}, {"a", X, 0x611E}, {"A", X, 0x411E}, {"s", X, 0x731F}, {"S", X, 0x531F},
    {"d", X, 0x6420}, {"D", X, 0x4420}, {"f", X, 0x6621}, {"F", X, 0x4621}, {"g", X, 0x6722}, {"G", X, 0x4722},
    {"h", X, 0x6823}, {"H", X, 0x4823}, {"j", X, 0x6A24}, {"J", X, 0x4A24}, {"k", X, 0x6B25}, {"K", X, 0x4B25},
    {"l", X, 0x6C26}, {"L", X, 0x4C26}, {"z", X, 0x7A2C}, {"Z", X, 0x5A2C}, {"x", X, 0x782D}, {"X", X, 0x582D},
    {"c", X, 0x632E}, {"C", X, 0x432E}, {"v", X, 0x762F}, {"V", X, 0x562F}, {"b", X, 0x6230}, {"B", X, 0x4230},
    {"n", X, 0x6E31}, {"N", X, 0x4E31}, {"m", X, 0x6D32}, {"M", X, 0x4D32}, {"[", X, 0x5B1A}, {"{", X, 0x7B1A},
    {"]", X, 0x5D1B}, {"}", X, 0x7D1B}, {";", X, 0x3B27}, {":", X, 0x3A27}, {"'", X, 0x2728}, {"\"", X, 0x2228},
    {"`", X, 0x6029}, {"~", X, 0x7E29}, {"\\", X, 0x5C2B}, {"|", X, 0x7C2B}, {",", X, 0x2C33}, {"<", X, 0x3C33},
    {".", X, 0x2E34}, {">", X, 0x3E34}, {"/", X, 0x2F35}, {"?", X, 0x3F35},
    {" ", X, 0x2039},
    // Ctrl with the letters: Ctrl-H, I and M send what Backspace, Tab and Enter send. LF is
    // Ctrl-J, as the game reads with ICRNL off.
    {"\x01", X, 0x011E}, {"\x02", X, 0x0230}, {"\x03", X, 0x032E}, {"\x04", X, 0x0420}, {"\x05", X, 0x0512},
    {"\x06", X, 0x0621}, {"\x07", X, 0x0722}, {"\x0a", X, 0x0A24}, {"\x0b", X, 0x0B25}, {"\x0c", X, 0x0C26},
    {"\x0e", X, 0x0E31}, {"\x0f", X, 0x0F18}, {"\x10", X, 0x1019}, {"\x11", X, 0x1110}, {"\x12", X, 0x1213},
    {"\x13", X, 0x131F}, {"\x14", X, 0x1414}, {"\x15", X, 0x1516}, {"\x16", X, 0x162F}, {"\x17", X, 0x1711},
    {"\x18", X, 0x182D}, {"\x19", X, 0x1915}, {"\x1a", X, 0x1A2C},
    {"\x1c", X, 0x1C2B}, {"\x1d", X, 0x1D1B}, {"\x1e", X, 0x1E07}, {"\x1f", X, 0x1F0C},
    {std::string(1, '\0'), X, 0x0003}, // Ctrl-2, Ctrl-Space, Ctrl-@
    // Alt with the letters (meta sends escape), with Shift or Ctrl too.
    {ESC "a", X, 0x001E}, {ESC "b", X, 0x0030}, {ESC "c", X, 0x002E}, {ESC "d", X, 0x0020}, {ESC "e", X, 0x0012},
    {ESC "f", X, 0x0021}, {ESC "g", X, 0x0022}, {ESC "h", X, 0x0023}, {ESC "i", X, 0x0017}, {ESC "j", X, 0x0024},
    {ESC "k", X, 0x0025}, {ESC "l", X, 0x0026}, {ESC "m", X, 0x0032}, {ESC "n", X, 0x0031}, {ESC "o", X, 0x0018},
    {ESC "p", X, 0x0019}, {ESC "q", X, 0x0010}, {ESC "r", X, 0x0013}, {ESC "s", X, 0x001F}, {ESC "t", X, 0x0014},
    {ESC "u", X, 0x0016}, {ESC "v", X, 0x002F}, {ESC "w", X, 0x0011}, {ESC "x", X, 0x002D}, {ESC "y", X, 0x0015},
    {ESC "z", X, 0x002C},
    {ESC "A", X, 0x001E}, {ESC "\x01", X, 0x001E}, {ESC "O", X, 0x0018},
    // Alt with the main row's digits, minus and equals; Shift changes nothing under Alt.
    {ESC "1", X, 0x0078}, {ESC "2", X, 0x0079}, {ESC "3", X, 0x007A}, {ESC "4", X, 0x007B},
    {ESC "5", X, 0x007C}, {ESC "6", X, 0x007D}, {ESC "7", X, 0x007E}, {ESC "8", X, 0x007F},
    {ESC "9", X, 0x0080}, {ESC "0", X, 0x0081}, {ESC "-", X, 0x0082}, {ESC "=", X, 0x0083},
    {ESC "!", X, 0x0078}, {ESC "+", X, 0x0083},
    // Esc, Backspace (DEL or BS), Tab, Shift-Tab, Enter.
    {ESC, X, 0x1B01}, {"\x7f", X, 0x080E}, {"\b", X, 0x0823}, {"\t", X, 0x090F}, {ESC "[Z", X, 0x000F},
    {ESC "[Z", R, 0x000F}, {"\r", X, 0x0D1C},
    // F1 to F10, with Shift, Ctrl and Alt: xterm.
    {ESC "OP", X, 0x003B}, {ESC "OQ", X, 0x003C}, {ESC "OR", X, 0x003D}, {ESC "OS", X, 0x003E},
    {ESC "[15~", X, 0x003F}, {ESC "[17~", X, 0x0040}, {ESC "[18~", X, 0x0041}, {ESC "[19~", X, 0x0042},
    {ESC "[20~", X, 0x0043}, {ESC "[21~", X, 0x0044},
    {ESC "[1;2P", X, 0x0054}, {ESC "[1;2Q", X, 0x0055}, {ESC "[1;2R", X, 0x0056}, {ESC "[1;2S", X, 0x0057},
    {ESC "[15;2~", X, 0x0058}, {ESC "[17;2~", X, 0x0059}, {ESC "[18;2~", X, 0x005A}, {ESC "[19;2~", X, 0x005B},
    {ESC "[20;2~", X, 0x005C}, {ESC "[21;2~", X, 0x005D},
    {ESC "[1;5P", X, 0x005E}, {ESC "[1;5Q", X, 0x005F}, {ESC "[1;5R", X, 0x0060}, {ESC "[1;5S", X, 0x0061},
    {ESC "[15;5~", X, 0x0062}, {ESC "[17;5~", X, 0x0063}, {ESC "[18;5~", X, 0x0064}, {ESC "[19;5~", X, 0x0065},
    {ESC "[20;5~", X, 0x0066}, {ESC "[21;5~", X, 0x0067},
    {ESC "[1;3P", X, 0x0068}, {ESC "[1;3Q", X, 0x0069}, {ESC "[1;3R", X, 0x006A}, {ESC "[1;3S", X, 0x006B},
    {ESC "[15;3~", X, 0x006C}, {ESC "[17;3~", X, 0x006D}, {ESC "[18;3~", X, 0x006E}, {ESC "[19;3~", X, 0x006F},
    {ESC "[20;3~", X, 0x0070}, {ESC "[21;3~", X, 0x0071},
    {ESC "O2P", X, 0x0054}, {ESC "[1;6P", X, 0x005E}, {ESC "[1;7P", X, 0x0068}, {ESC "[1;9P", X, 0x0068},
    {ESC ESC "OP", X, 0x0068}, {ESC ESC "[21~", X, 0x0071},
    // rxvt: F1 to F4 as CSI 11~ to 14~; Shift adds ten to the number (Shift-F1 and F2 are F11
    // and F12), ^ is Ctrl, @ Ctrl-Shift, ESC before it Alt.
    {ESC "[11~", R, 0x003B}, {ESC "[12~", R, 0x003C}, {ESC "[13~", R, 0x003D}, {ESC "[14~", R, 0x003E},
    {ESC "[15~", R, 0x003F}, {ESC "[21~", R, 0x0044},
    {ESC "[25~", R, 0x0056}, {ESC "[26~", R, 0x0057}, {ESC "[28~", R, 0x0058}, {ESC "[29~", R, 0x0059},
    {ESC "[31~", R, 0x005A}, {ESC "[32~", R, 0x005B}, {ESC "[33~", R, 0x005C}, {ESC "[34~", R, 0x005D},
    {ESC "[11^", R, 0x005E}, {ESC "[12^", R, 0x005F}, {ESC "[13^", R, 0x0060}, {ESC "[14^", R, 0x0061},
    {ESC "[15^", R, 0x0062}, {ESC "[17^", R, 0x0063}, {ESC "[18^", R, 0x0064}, {ESC "[19^", R, 0x0065},
    {ESC "[20^", R, 0x0066}, {ESC "[21^", R, 0x0067}, {ESC "[25^", R, 0x0060}, {ESC "[34@", R, 0x0067},
    {ESC ESC "[11~", R, 0x0068}, {ESC ESC "[34~", R, 0x0071},
    // The Linux console: F1 to F5 as CSI [ A to E, Shift-F3 to F10 numbered as rxvt's.
    {ESC "[[A", L, 0x003B}, {ESC "[[B", L, 0x003C}, {ESC "[[C", L, 0x003D}, {ESC "[[D", L, 0x003E},
    {ESC "[[E", L, 0x003F}, {ESC "[17~", L, 0x0040}, {ESC "[21~", L, 0x0044},
    {ESC "[25~", L, 0x0056}, {ESC "[34~", L, 0x005D}, {ESC "[[A", X, 0x003B},
    // xterm's CSI 25~ to 34~ are F13 to F20: no PC keys.
    {ESC "[25~", X, Silent}, {ESC "[34~", X, Silent},
    // F11 and F12 stay silent, whatever holds them (and so do rxvt's Shift-F1 and F2).
    {ESC "[23~", X, Silent}, {ESC "[24~", X, Silent}, {ESC "[23;2~", X, Silent}, {ESC "[24;5~", X, Silent},
    {ESC "[23;3~", X, Silent}, {ESC "[23~", R, Silent}, {ESC "[24~", R, Silent}, {ESC "[23$", R, Silent},
    {ESC "[24^", R, Silent}, {ESC "[23@", R, Silent}, {ESC "[23~", L, Silent}, {ESC "[24~", L, Silent},
    // The grey keys: xterm's CSI and SS3 forms, rxvt's and the console's numbers.
    {ESC "[A", X, 0x0048}, {ESC "[B", X, 0x0050}, {ESC "[C", X, 0x004D}, {ESC "[D", X, 0x004B},
    {ESC "[H", X, 0x0047}, {ESC "[F", X, 0x004F}, {ESC "OA", X, 0x0048}, {ESC "OB", X, 0x0050},
    {ESC "OC", X, 0x004D}, {ESC "OD", X, 0x004B}, {ESC "OH", X, 0x0047}, {ESC "OF", X, 0x004F},
    {ESC "[2~", X, 0x0052}, {ESC "[3~", X, 0x0053}, {ESC "[5~", X, 0x0049}, {ESC "[6~", X, 0x0051},
    {ESC "[7~", R, 0x0047}, {ESC "[8~", R, 0x004F}, {ESC "[A", R, 0x0048}, {ESC "[1~", L, 0x0047},
    {ESC "[4~", L, 0x004F},
    // With Shift they are the plain keys; rxvt's Shift forms are CSI a to d and the $ suffix.
    {ESC "[1;2A", X, 0x0048}, {ESC "[1;2D", X, 0x004B}, {ESC "[1;2H", X, 0x0047}, {ESC "[3;2~", X, 0x0053},
    {ESC "[6;2~", X, 0x0051}, {ESC "[a", R, 0x0048}, {ESC "[b", R, 0x0050}, {ESC "[c", R, 0x004D},
    {ESC "[d", R, 0x004B}, {ESC "[7$", R, 0x0047}, {ESC "[8$", R, 0x004F}, {ESC "[2$", R, 0x0052},
    {ESC "[3$", R, 0x0053}, {ESC "[5$", R, 0x0049}, {ESC "[6$", R, 0x0051},
    // Ctrl with them: xterm's ;5, rxvt's SS3 a to d and the ^ suffix, @ for Ctrl-Shift.
    {ESC "[1;5D", X, 0x0073}, {ESC "[1;5C", X, 0x0074}, {ESC "[1;5F", X, 0x0075}, {ESC "[6;5~", X, 0x0076},
    {ESC "[1;5H", X, 0x0077}, {ESC "[5;5~", X, 0x0084}, {ESC "[1;6D", X, 0x0073}, {ESC "O5D", X, 0x0073},
    {ESC "Od", R, 0x0073}, {ESC "Oc", R, 0x0074}, {ESC "[8^", R, 0x0075}, {ESC "[6^", R, 0x0076},
    {ESC "[7^", R, 0x0077}, {ESC "[5^", R, 0x0084}, {ESC "[7@", R, 0x0077}, {ESC "[4^", L, 0x0075},
    // Ctrl-Up, Ctrl-Down, Ctrl-Insert, Ctrl-Delete and Alt with the grey keys are silent.
    {ESC "[1;5A", X, Silent}, {ESC "[1;5B", X, Silent}, {ESC "[2;5~", X, Silent}, {ESC "[3;5~", X, Silent},
    {ESC "Oa", R, Silent}, {ESC "Ob", R, Silent}, {ESC "[2^", R, Silent}, {ESC "[3^", R, Silent},
    {ESC "[1;3A", X, Silent}, {ESC "[1;3D", X, Silent}, {ESC "[1;3H", X, Silent}, {ESC "[5;3~", X, Silent},
    {ESC "[3;3~", X, Silent}, {ESC "[1;7D", X, Silent}, {ESC ESC "[A", X, Silent}, {ESC ESC "[7~", R, Silent},
    {ESC ESC "OD", X, Silent}, {ESC ESC "[Z", X, Silent},
    // Alt with the keys service 00h has no Alt forms for.
    {ESC "\r", X, Silent}, {ESC "\t", X, Silent}, {ESC "\x7f", X, Silent}, {ESC "[", X, Silent},
    {ESC "\xc3\xa4", X, Silent},
    // The keypad in application mode: the digits (as with Num Lock on), the point, the rest;
    // its 5 with Num Lock off is silent.
    {ESC "Op", X, 0x3052}, {ESC "Oq", X, 0x314F}, {ESC "Or", X, 0x3250}, {ESC "Os", X, 0x3351},
    {ESC "Ot", X, 0x344B}, {ESC "Ou", X, 0x354C}, {ESC "Ov", X, 0x364D}, {ESC "Ow", X, 0x3747},
    {ESC "Ox", X, 0x3848}, {ESC "Oy", X, 0x3949},
    {ESC "On", X, 0x2E53}, {ESC "Om", X, 0x2D4A}, {ESC "Ok", X, 0x2B4E}, {ESC "Oj", X, 0x2A37},
    {ESC "Oo", X, 0x2F35}, {ESC "OM", X, 0x0D1C}, {ESC "Ol", X, 0x2C33}, {ESC "OM", R, 0x0D1C},
    {ESC "[E", X, Silent}, {ESC "OE", X, Silent}, {ESC "[G", L, Silent}, {ESC "Ok", R, 0x2B4E},
    // rxvt sends SS3 p .. y only with Num Lock off: they are Ins, End, Down ..., its 5 silent.
    {ESC "Ow", R, 0x0047}, {ESC "Ox", R, 0x0048}, {ESC "Oy", R, 0x0049}, {ESC "Ot", R, 0x004B},
    {ESC "Ou", R, Silent}, {ESC "Ov", R, 0x004D}, {ESC "Oq", R, 0x004F}, {ESC "Or", R, 0x0050},
    {ESC "Os", R, 0x0051}, {ESC "Op", R, 0x0052}, {ESC "On", R, 0x0053},
    // The console's application keypad: digits with Num Lock on, and - * / + where xterm has
    // F4, F3, F2 and ','.
    {ESC "Oq", L, 0x314F}, {ESC "Ow", L, 0x3747}, {ESC "On", L, 0x2E53}, {ESC "OM", L, 0x0D1C},
    {ESC "OS", L, 0x2D4A}, {ESC "OR", L, 0x2A37}, {ESC "OQ", L, 0x2F35}, {ESC "Ol", L, 0x2B4E},
    {ESC "[[D", L, 0x003E},
    // mlterm's keypad as rxvt's: SS3 p .. y and SS3 n only with Num Lock off; its other keys as xterm's.
    {ESC "Oq", M, 0x004F}, {ESC "Ow", M, 0x0047}, {ESC "Ou", M, Silent}, {ESC "Op", M, 0x0052},
    {ESC "On", M, 0x0053}, {ESC "Ok", M, 0x2B4E}, {ESC "[1;2R", M, 0x0056}, {ESC "[25~", M, Silent},
    // st's keypad arrows with Num Lock off; its other keypad keys as xterm's.
    {ESC "Or", St, 0x0050}, {ESC "Ot", St, 0x004B}, {ESC "Ov", St, 0x004D}, {ESC "Ox", St, 0x0048},
    {ESC "Oq", St, 0x314F}, {ESC "Ou", St, 0x354C},
    // alacritty's keypad Enter is LF.
    {"\n", A, 0x0D1C}, {"\r", A, 0x0D1C},
    // qterminal's keypad 5 with Num Lock off: the E is the sequence's, not a key.
    {ESC "[OE", X, Silent}, {ESC "[OA", X, 0x0048},
    // The Finnish letters, as UTF-8.
    {"\xc3\xa4", X, 0x8428}, {"\xc3\x84", X, 0x8E28}, {"\xc3\xb6", X, 0x9427}, {"\xc3\x96", X, 0x9927},
    {"\xc3\xa5", X, 0x861A}, {"\xc3\x85", X, 0x8F1A}, {"\xc2\xa7", X, 0x1529}, {"\xc2\xbd", X, 0xAB29},
};
// clang-format on

// Each row is one key: its bytes give it whole (or are swallowed whole when it is silent),
// whether the escape delay has passed or not (unless they may still grow).
TEST(KeyDecoder, KeyTable) {
    for (const KeyRow &row : KeyTable) {
        std::span<const std::uint8_t> bytes = BytesOf(row.Bytes);
        terminal::Decoded d = terminal::DecodeKey(bytes, true, row.Flavour);
        EXPECT_EQ(d.Length, bytes.size()) << Shown(row.Bytes);
        if (row.Key == Silent) {
            EXPECT_EQ(d.Result, Decode::Nothing) << Shown(row.Bytes) << " gave " << std::hex << d.Key;
        } else {
            EXPECT_EQ(d.Result, Decode::Key) << Shown(row.Bytes);
            EXPECT_EQ(d.Key, row.Key)
                << Shown(row.Bytes) << std::hex << " gave " << d.Key << ", not " << row.Key;
        }
        terminal::Decoded early = terminal::DecodeKey(bytes, false, row.Flavour);
        if (early.Result == Decode::NeedMore) continue;
        EXPECT_EQ(early.Result, d.Result) << Shown(row.Bytes) << " before the delay";
        EXPECT_EQ(early.Length, d.Length) << Shown(row.Bytes) << " before the delay";
        EXPECT_EQ(early.Key, d.Key) << Shown(row.Bytes) << " before the delay";
    }
}

struct Outcome {
    std::vector<KeyCode> Keys;
    bool Waits; // the bytes end in an unfinished sequence
};

Outcome DecodeAll(const std::string &bytes, bool settled, TermFlavour flavour = X) {
    Outcome out{{}, false};
    std::span<const std::uint8_t> rest = BytesOf(bytes);
    while (!rest.empty()) {
        terminal::Decoded d = terminal::DecodeKey(rest, settled, flavour);
        if (d.Result == Decode::NeedMore) {
            out.Waits = true;
            break;
        }
        EXPECT_GE(d.Length, 1u);
        EXPECT_LE(d.Length, rest.size());
        if (d.Length == 0 || d.Length > rest.size()) break;
        if (d.Result == Decode::Key) out.Keys.push_back(d.Key);
        rest = rest.subspan(d.Length);
    }
    return out;
}

// A key's bytes arriving in pieces: every piece before the last waits, and gives no key.
TEST(KeyDecoder, KeyTablePrefixesWait) {
    for (const KeyRow &row : KeyTable)
        for (std::size_t n = 1; n < row.Bytes.size(); ++n) {
            Outcome out = DecodeAll(row.Bytes.substr(0, n), false, row.Flavour);
            EXPECT_TRUE(out.Keys.empty() && out.Waits) << Shown(row.Bytes) << " cut at " << n;
        }
}

// The key forms by TERM, and xterm's key modes for xterm and mlterm alone.
TEST(KeyDecoder, KindOfTerm) {
    struct Case {
        const char *Term;
        TermFlavour Flavour;
        bool KeyModes;
    };
    for (Case c : std::vector<Case>{{"xterm", X, true},
                                    {"xterm-256color", X, true},
                                    {"xterm-kitty", X, true},
                                    {"screen.xterm-256color", X, false},
                                    {"tmux-256color", X, false},
                                    {"st-256color", St, false},
                                    {"st", St, false},
                                    {"stterm", X, false},
                                    {"alacritty", A, false},
                                    {"mlterm", M, true},
                                    {"mlterm-256color", M, true},
                                    {"vt220", X, false},
                                    {"", X, false},
                                    {"rxvt", R, false},
                                    {"rxvt-unicode", R, false},
                                    {"rxvt-unicode-256color", R, false},
                                    {"screen.rxvt", X, false}, // screen speaks for the terminal inside it
                                    {"linux", L, false},
                                    {"linux-16color", L, false}}) {
        terminal::TermKind kind = terminal::KindOfTerm(c.Term);
        EXPECT_EQ(kind.Flavour, c.Flavour) << c.Term;
        EXPECT_EQ(kind.XtermKeyModes, c.KeyModes) << c.Term;
    }
}

struct Case {
    const char *Name;
    std::string Bytes;
    bool Settled; // the escape delay has passed after the last byte
    std::vector<KeyCode> Keys;
    bool Waits;
};

// clang-format off
const std::vector<Case> Cases = {
    {"keys back to back", "a" ESC "[1;5D" ESC "1\n" ESC "OP\xc3\xa4" ESC "[A\x7f" ESC "[23~b", false,
     {0x611E, 0x0073, 0x0078, 0x0A24, 0x003B, 0x8428, 0x0048, 0x080E, 0x6230}, false},
    // Esc: alone only once the delay has passed.
    {"lone esc waits", ESC, false, {}, true},
    {"lone esc after the delay", ESC, true, {0x1B01}, false},
    {"alt-esc is no key", ESC ESC, true, {}, false},
    {"esc esc waits for a sequence", ESC ESC, false, {}, true},
    {"alt-esc, then 1", ESC ESC "1", false, {0x3102}, false},
    {"alt-esc, then esc", ESC ESC ESC, true, {0x1B01}, false},
    {"alt-O waits for a sequence", ESC "O", false, {}, true},
    {"alt with a cut letter waits", ESC "\xc3", false, {}, true},
    {"alt with a cut letter is dropped", ESC "\xc3", true, {}, false},
    // UTF-8: the Finnish letters only.
    {"other characters", "é€😀x", false, {0x782D}, false},
    {"invalid utf-8", "\xc3" "a\x80\xff\xc0\xaf\xed\xa0\x80\xf4\x90\x80\x80" "b", false,
     {0x611E, 0x6230}, false},
    {"utf-8 cut short waits", "\xe2\x82", false, {}, true},
    {"utf-8 cut short is dropped", "\xe2\x82", true, {}, false},
    // Unfinished sequences wait, and are dropped whole once the delay has passed.
    {"csi waits", ESC "[", false, {}, true},
    {"csi with parameters waits", "a" ESC "[1;5", false, {0x611E}, true},
    {"ss3 waits", ESC "O", false, {}, true},
    {"linux console waits", ESC "[[", false, {}, true},
    {"alt with csi waits", ESC ESC "[1;", false, {}, true},
    {"unfinished csi dropped", ESC "[1;5", true, {}, false},
    {"unfinished alt with csi dropped", ESC ESC "[1;", true, {}, false},
    // Unknown sequences are consumed whole, however they look.
    {"unknown csi",
     ESC "[200~" ESC "[?1;2c" ESC "[<0;10;5M" ESC "[I" ESC "[5A" ESC "[1;2;3~" ESC "[2 q" ESC "[99~" ESC "[3a" "a",
     false, {0x611E}, false},
    {"unknown ss3", ESC "OX" ESC "Oz" "b", false, {0x6230}, false},
    {"unknown linux console key", ESC "[[F" "c", false, {0x632E}, false},
    {"broken csi gives way to the next", ESC "[1" ESC "[A", false, {0x0048}, false},
};
// clang-format on

TEST(KeyDecoder, CutsBytesIntoKeys) {
    for (const Case &c : Cases) {
        Outcome out = DecodeAll(c.Bytes, c.Settled);
        EXPECT_EQ(out.Keys, c.Keys) << c.Name;
        EXPECT_EQ(out.Waits, c.Waits) << c.Name;
    }
}

// Bytes arrive in any split: a prefix may wait or give fewer keys, never a different one.
TEST(KeyDecoder, PrefixesNeverGiveAWrongKey) {
    for (const Case &c : Cases) {
        if (c.Settled) continue;
        for (std::size_t n = 1; n < c.Bytes.size(); ++n) {
            Outcome out = DecodeAll(c.Bytes.substr(0, n), false);
            ASSERT_LE(out.Keys.size(), c.Keys.size()) << c.Name << " cut at " << n;
            EXPECT_TRUE(std::equal(out.Keys.begin(), out.Keys.end(), c.Keys.begin()))
                << c.Name << " cut at " << n;
        }
    }
}

// Once settled, nothing is left waiting, so a lone Esc can always be told apart.
TEST(KeyDecoder, SettledInputNeverWaits) {
    for (const Case &c : Cases)
        for (std::size_t n = 1; n <= c.Bytes.size(); ++n)
            EXPECT_FALSE(DecodeAll(c.Bytes.substr(0, n), true).Waits) << c.Name << " cut at " << n;
}

// The byte that the terminal's erase character names is Backspace, else the one kbs names; the
// other is Ctrl-H (BS) or Ctrl-Backspace (DEL).
TEST(KeyDecoder, EraseOrKbsNamesBackspace) {
    struct BsCase {
        const char *Kbs;
        int Erase; // VERASE; -1 unknown, 0 disabled
        std::string Byte;
        KeyCode Key;
    };
    for (const BsCase &c : std::vector<BsCase>{{"\x7f", -1, "\x7f", 0x080E},
                                               {"\x7f", -1, "\b", 0x0823},
                                               {"\b", -1, "\b", 0x080E},
                                               {"\b", -1, "\x7f", 0x7F0E},
                                               {"", -1, "\b", 0x0823},
                                               {"\x7f", 0x08, "\b", 0x080E}, // qterminal
                                               {"\x7f", 0x08, "\x7f", 0x7F0E},
                                               {"\b", 0x7F, "\x7f", 0x080E},
                                               {"\b", 0x7F, "\b", 0x0823},
                                               {"\b", 0, "\b", 0x080E},
                                               {"\x7f", 0x15, "\x7f", 0x080E}}) {
        terminal::Decoded d =
            terminal::DecodeKey(BytesOf(c.Byte), true, X, terminal::BackspaceOf(c.Kbs, c.Erase));
        EXPECT_EQ(d.Result, Decode::Key) << Shown(c.Kbs) << " " << Shown(c.Byte);
        EXPECT_EQ(d.Key, c.Key) << "kbs " << Shown(c.Kbs) << ", erase " << c.Erase << ", byte "
                                << Shown(c.Byte) << std::hex << " gave " << d.Key;
    }
}

// The console's keypad sequences come only once its application keypad is on.
TEST(KeyDecoder, LinuxConsoleGetsItsApplicationKeypad) {
    terminal::Capabilities linux, withOwn, xterm;
    withOwn.smkx = ESC "[?1h" ESC "=";
    withOwn.rmkx = ESC "[?1l" ESC ">";
    terminal::AddConsoleKeypad(linux, "linux");
    terminal::AddConsoleKeypad(withOwn, "linux-16color");
    terminal::AddConsoleKeypad(xterm, "xterm");
    EXPECT_EQ(linux.smkx, ESC "=");
    EXPECT_EQ(linux.rmkx, ESC ">");
    EXPECT_EQ(withOwn.smkx, ESC "[?1h" ESC "=");
    EXPECT_EQ(withOwn.rmkx, ESC "[?1l" ESC ">");
    EXPECT_EQ(xterm.smkx, "");
}

TEST(KeyDecoder, OverlongSequenceIsNotWaitedFor) {
    for (std::string lead : {ESC "[", ESC ESC "["}) {
        std::string bytes = lead + std::string(terminal::MaxSequence, '1');
        EXPECT_FALSE(DecodeAll(bytes, false).Waits) << Shown(lead);
    }
}

} // namespace
